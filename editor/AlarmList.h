// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmRule.h"

#include <QAbstractListModel>
#include <QCollator>
#include <QDate>
#include <QStringList>

#include <vector>

namespace kanetoki {

// The editor's list of alarm lines, always sorted by its text. The order is the same on every
// machine: a Japanese collator, case-insensitive, numeric mode off, whatever the user's locale is.
// Every well-formed line ("HH:MM     message") therefore stands in time-of-day order. Equal entries
// keep the order in which they came: a new one goes after those equal to it.
//
// Each entry carries its rule (the days it rings), which moves with it. The list has two columns:
// the entry, and the rule's short mark ("平日", "12/31"); a one-date alarm whose day is over is
// shown greyed, marked "済".
class AlarmList : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit AlarmList(QObject* parent = nullptr);

    // Adds the records at their sorted places, as if inserted one by one; the list is not emptied
    // first. rules, when given, holds the records' rules in the same order.
    void fill(const QStringList& records, const std::vector<AlarmRule>& rules = {});
    // Inserts one entry at its sorted place and returns its row.
    int insert(const QString& entry, const AlarmRule& rule = {});
    // Removes the entry at row; false when there is no such row.
    bool removeAt(int row);
    void clear();

    const QStringList& entries() const { return m_entries; }
    const std::vector<AlarmRule>& rules() const { return m_rules; }
    int count() const { return static_cast<int>(m_entries.size()); }
    QString at(int row) const { return m_entries.value(row); }
    AlarmRule ruleAt(int row) const { return row >= 0 && row < count() ? m_rules[size_t(row)] : AlarmRule(); }
    // Gives the entry at row a new rule; false when there is no such row.
    bool setRule(int row, const AlarmRule& rule);

    // The day a one-date alarm is past after (today unless set, for the tests).
    void setToday(QDate today);
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

    enum Column
    {
        EntryColumn,
        MarkColumn
    };
    // True for a one-date alarm whose day is over (the window greys it).
    static constexpr int PastRole = Qt::UserRole + 1;

    // The list's order: negative when a sorts before b.
    static int compare(const QString& a, const QString& b);

    // Longer entries are shown (and read out by a screen reader) cut to this, with an ellipsis; the
    // entry itself is kept whole and saved whole.
    static constexpr qsizetype maxShownLength = 1000;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_entries;
    std::vector<AlarmRule> m_rules; // one per entry
    QDate m_today;
};

} // namespace kanetoki
