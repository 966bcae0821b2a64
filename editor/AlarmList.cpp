// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmList.h"

#include <QLocale>

#include <algorithm>

namespace kanetoki {

namespace {

const QCollator& listCollator()
{
    // QCollator is not safe to share between threads; the editor lives on the GUI thread, but a
    // thread-local copy costs nothing and keeps the benchmark and tests honest.
    thread_local const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Japanese, QLocale::Japan));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(false);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

} // namespace

AlarmList::AlarmList(QObject* parent)
    : QAbstractListModel(parent)
{ }

int AlarmList::compare(const QString& a, const QString& b)
{
    return listCollator().compare(a, b);
}

void AlarmList::fill(const QStringList& records, const std::vector<AlarmRule>& rules)
{
    if (records.isEmpty())
        return;
    beginResetModel();
    const qsizetype old = m_entries.size();
    m_entries.reserve(old + records.size());
    m_entries.append(records);
    m_rules.resize(size_t(m_entries.size()));
    for (size_t i = 0; i < rules.size() && i < size_t(records.size()); ++i)
        m_rules[size_t(old) + i] = rules[i];
    // A stable sort of the old (sorted) entries followed by the new records gives exactly what
    // inserting each record after its equals would, in one pass instead of n shifting inserts. The
    // rows are sorted by index, so each rule goes with its entry.
    std::vector<int> order(size_t(m_entries.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return compare(m_entries[a], m_entries[b]) < 0; });
    QStringList entries;
    entries.reserve(m_entries.size());
    std::vector<AlarmRule> sortedRules;
    sortedRules.reserve(order.size());
    for (int i : order) {
        entries.append(m_entries[i]);
        sortedRules.push_back(m_rules[size_t(i)]);
    }
    m_entries = std::move(entries);
    m_rules = std::move(sortedRules);
    endResetModel();
}

int AlarmList::insert(const QString& entry, const AlarmRule& rule)
{
    const auto place = std::upper_bound(m_entries.cbegin(), m_entries.cend(), entry,
                                        [](const QString& a, const QString& b) { return compare(a, b) < 0; });
    const int row = static_cast<int>(place - m_entries.cbegin());
    beginInsertRows({}, row, row);
    m_entries.insert(row, entry);
    m_rules.insert(m_rules.begin() + row, rule);
    endInsertRows();
    return row;
}

bool AlarmList::removeAt(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    m_rules.erase(m_rules.begin() + row);
    endRemoveRows();
    return true;
}

bool AlarmList::setRule(int row, const AlarmRule& rule)
{
    if (row < 0 || row >= count())
        return false;
    if (m_rules[size_t(row)] == rule)
        return true;
    m_rules[size_t(row)] = rule;
    Q_EMIT dataChanged(index(row, EntryColumn), index(row, MarkColumn));
    return true;
}

void AlarmList::setToday(QDate today)
{
    m_today = today;
    if (count() > 0)
        Q_EMIT dataChanged(index(0, EntryColumn), index(count() - 1, MarkColumn));
}

void AlarmList::clear()
{
    beginResetModel();
    m_entries.clear();
    m_rules.clear();
    endResetModel();
}

int AlarmList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

int AlarmList::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant AlarmList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const AlarmRule& rule = m_rules[size_t(index.row())];
    if (role == PastRole)
        return rule.isPast(today());
    if (index.column() == MarkColumn) {
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
            QString mark = rule.mark();
            if (rule.isPast(today()))
                mark += QStringLiteral(" 済");
            return mark;
        }
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    const QString& entry = m_entries.at(index.row());
    if (role == Qt::EditRole)
        return entry;
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole) {
        // A hand-edited file may hold a line of megabytes; laid out whole for a row a few dozen
        // characters wide, it froze the window for seconds at every paint.
        if (entry.size() > maxShownLength)
            return QString(QStringView(entry).first(maxShownLength) + QChar(0x2026));
        return entry;
    }
    return {};
}

} // namespace kanetoki
