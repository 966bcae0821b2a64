// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileError.h"
#include "TextFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <span>
#include <vector>

namespace kanetoki {

struct AlarmRow
{
    QString timeKey; // the record's first five characters, untrimmed
    QString message; // the record from its 10th character on, white space (U+3000 too) trimmed at both ends,
                     // at most AlarmTable::maxMessageLength characters
};

// Kotodoke's alarm table: the records of the last load in file order, each split into its row when
// asked for, and an index of the records by the minute of the day their time key names.
//
// The records are kept once, as the file's own bytes where it was read whole in one byte encoding
// (CP932 or UTF-8, where every line end is a character boundary, so a record's bytes decode to
// exactly the record the whole text holds); otherwise as one decoded text. Each record is a span
// of that buffer; rows are made from it on demand, so a million alarms cost little more than
// their file.
class AlarmTable
{
public:
    // A longer message (only a hand edit makes one) is cut here; the record itself stays whole. A
    // few screens of text can still be shown and spoken; a line of megabytes, laid out and
    // synthesised whole, held the message screen back by seconds and took gigabytes.
    static constexpr qsizetype maxMessageLength = 4096;
    static constexpr int minutesPerDay = 1440;

    // Splits one record into a row.
    static AlarmRow splitRecord(const QString& record);

    // The minute of the day (0..1439) a time key "HH:MM" names, or -1 for any other key.
    static int minuteOfKey(QStringView key);

    // Reads the file and replaces the table with its records. On an error the table is left as it
    // was and the error is returned.
    MaybeError DataLoad(const QString& alarmFile);

    // Replaces the table with the records of these bytes of an alarm file, read by the file's
    // reading rule.
    void loadBytes(const QByteArray& bytes);

    // Replaces the table with these records.
    void DataSplit(const QStringList& records);

    // Empties the table, then loads it again from the file, so no row of an earlier, longer list
    // survives. A file that cannot be read leaves the alarms in force as they were, and the error is
    // returned.
    MaybeError reload(const QString& alarmFile);

    void clear();

    int DataCount() const { return static_cast<int>(m_starts.size()); }
    // Record i, as the file holds it.
    QString DataLine(int i) const;
    // Every record in file order: the list the editor shows.
    QStringList DataLines() const;
    // Record i split into its row.
    AlarmRow row(int i) const;

    // The records whose time key names this minute of the day, in file order.
    std::span<const quint32> recordsAt(int minuteOfDay) const;
    bool hasAlarmAt(int minuteOfDay) const { return !recordsAt(minuteOfDay).empty(); }
    // The records whose time key is this key, in file order, whatever the key (a clock text that
    // is no proper time still meets a record that begins with it).
    std::vector<quint32> recordsWithKey(QStringView key) const;

private:
    template<typename View> void index(View text, qsizetype offset);

    // Exactly one of the two buffers holds the records.
    QByteArray m_bytes; // the file's bytes in m_encoding (CP932 or UTF-8)
    QString m_text; // the decoded records, where the bytes could not be kept
    TextFile::Encoding m_encoding = TextFile::Encoding::Cp932;
    // Where each record begins in the buffer. A record of the bytes ends at the next line end (or
    // at m_bytesEnd), so only the decoded text needs its lengths kept.
    std::vector<quint32> m_starts;
    std::vector<quint32> m_lengths; // for m_text only
    qsizetype m_bytesEnd = 0; // where the records of m_bytes end: its size, less a closing Ctrl-Z
    // Record numbers by minute: those of minute m are m_byMinute[m_minuteStart[m] .. m_minuteStart[m + 1]).
    std::vector<quint32> m_byMinute;
    std::array<quint32, minutesPerDay + 1> m_minuteStart {};
    std::vector<quint32> m_otherKeys; // records with no proper time key, in file order
};

} // namespace kanetoki
