#include "GivenMinutes.h"

namespace kanetoki {

bool GivenMinutes::contains(QDate date, QStringView timeKey) const
{
    return date == m_date && m_keys.contains(timeKey.toString());
}

void GivenMinutes::insert(QDate date, QStringView timeKey)
{
    if (date != m_date) {
        m_keys.clear();
        m_date = date;
    }
    m_keys.insert(timeKey.toString());
}

} // namespace kanetoki
