#pragma once

#include <QAbstractListModel>
#include <QCollator>
#include <QStringList>

namespace kanetoki {

// The editor's list of alarm lines, always sorted by its text. The order is the same on every
// machine: a Japanese collator, case-insensitive, numeric mode off, whatever the user's locale is.
// Every well-formed line ("HH:MM     message") therefore stands in time-of-day order. Equal entries
// keep the order in which they came: a new one goes after those equal to it.
class AlarmList : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit AlarmList(QObject* parent = nullptr);

    // Adds the records at their sorted places, as if inserted one by one; the list is not emptied first.
    void fill(const QStringList& records);
    // Inserts one entry at its sorted place and returns its row.
    int insert(const QString& entry);
    // Removes the entry at row; false when there is no such row.
    bool removeAt(int row);
    void clear();

    const QStringList& entries() const { return m_entries; }
    int count() const { return static_cast<int>(m_entries.size()); }
    QString at(int row) const { return m_entries.value(row); }

    // The list's order: negative when a sorts before b.
    static int compare(const QString& a, const QString& b);

    // Longer entries are shown (and read out by a screen reader) cut to this, with an ellipsis; the
    // entry itself is kept whole and saved whole.
    static constexpr qsizetype maxShownLength = 1000;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QStringList m_entries;
};

} // namespace kanetoki
