#pragma once

#include "FileError.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace kanetoki {

struct AlarmRow
{
    QString timeKey; // the record's first five characters, untrimmed
    QString message; // the record from its 10th character on, white space (U+3000 too) trimmed at both ends,
                     // at most AlarmTable::maxMessageLength characters
};

// Kotodoke's alarm table: the records of the last load in file order, and their split rows.
class AlarmTable
{
public:
    // A longer message (only a hand edit makes one) is cut here; the record itself stays whole. A
    // few screens of text can still be shown and spoken; a line of megabytes, laid out and
    // synthesised whole, held the message screen back by seconds and took gigabytes.
    static constexpr qsizetype maxMessageLength = 4096;

    // Splits one record into a row.
    static AlarmRow splitRecord(const QString& record);

    // Reads the file and replaces the table with its records. On an error the table is left as it
    // was and the error is returned.
    MaybeError DataLoad(const QString& alarmFile);

    // Replaces the table with these records and splits them.
    void DataSplit(const QStringList& records);

    // Empties the table, then loads it again from the file, so no row of an earlier, longer list
    // survives. A file that cannot be read leaves the alarms in force as they were, and the error is
    // returned.
    MaybeError reload(const QString& alarmFile);

    void clear();

    int DataCount() const { return static_cast<int>(m_rows.size()); }
    const QStringList& DataLines() const { return m_lines; }
    const std::vector<AlarmRow>& rows() const { return m_rows; }

private:
    QStringList m_lines;
    std::vector<AlarmRow> m_rows;
};

} // namespace kanetoki
