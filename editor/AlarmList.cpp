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

void AlarmList::fill(const QStringList& records)
{
    if (records.isEmpty())
        return;
    beginResetModel();
    m_entries.reserve(m_entries.size() + records.size());
    m_entries.append(records);
    // A stable sort of the old (sorted) entries followed by the new records gives exactly what
    // inserting each record after its equals would, in one pass instead of n shifting inserts.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const QString& a, const QString& b) { return compare(a, b) < 0; });
    endResetModel();
}

int AlarmList::insert(const QString& entry)
{
    const auto place = std::upper_bound(m_entries.cbegin(), m_entries.cend(), entry,
                                        [](const QString& a, const QString& b) { return compare(a, b) < 0; });
    const int row = static_cast<int>(place - m_entries.cbegin());
    beginInsertRows({}, row, row);
    m_entries.insert(row, entry);
    endInsertRows();
    return row;
}

bool AlarmList::removeAt(int row)
{
    if (row < 0 || row >= count())
        return false;
    beginRemoveRows({}, row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    return true;
}

void AlarmList::clear()
{
    beginResetModel();
    m_entries.clear();
    endResetModel();
}

int AlarmList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant AlarmList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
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
