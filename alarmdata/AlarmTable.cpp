// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AlarmTable.h"

#include "RecordReader.h"

#include <type_traits>

namespace kanetoki {

namespace {

constexpr qsizetype timeKeyLength = 5;
constexpr qsizetype messageStart = 9; // the 10th character: the last of the five spaces after a key

bool isBlank(char16_t c)
{
    // ASCII blanks and every Unicode space, the ideographic space U+3000 among them: none of them
    // can be seen on the message screen or heard, so none belongs to the message.
    return QChar::isSpace(c);
}

// The minute of the day of five units "HH:MM" (characters or ASCII bytes), or -1.
template<typename Unit> int minuteOf(const Unit* k)
{
    auto digit = [k](int i) { return k[i] >= Unit('0') && k[i] <= Unit('9') ? int(k[i] - Unit('0')) : -100; };
    if (k[2] != Unit(':'))
        return -1;
    const int h = digit(0) * 10 + digit(1);
    const int m = digit(3) * 10 + digit(4);
    return (h >= 0 && h < 24 && m >= 0 && m < 60) ? h * 60 + m : -1;
}

// Where the records of bytes in this encoding begin, when they can be kept as bytes: each ASCII
// byte is then a character of its own, so the reading rule finds the same records in the bytes as
// in the decoded text, and each record's bytes decode to the record. -1 when they cannot.
qsizetype byteRecordsStart(const QByteArray& bytes, const TextFile::Decoded& decoded)
{
    if (decoded.hadInvalidBytes)
        return -1;
    switch (decoded.encoding) {
    case TextFile::Encoding::Cp932:
        return 0;
    case TextFile::Encoding::Utf8: {
        // Qt's UTF-8 decoder drops a byte-order mark at the start of what it is given, so a mark
        // within the text would come and go depending on where a record begins.
        const QByteArrayView bom("\xEF\xBB\xBF");
        const qsizetype start = bytes.startsWith(bom) ? bom.size() : 0;
        return QByteArrayView(bytes).sliced(start).contains(bom) ? -1 : start;
    }
    case TextFile::Encoding::Utf16LE:
    case TextFile::Encoding::Utf16BE:
        return -1;
    }
    return -1;
}

const char* units(QByteArrayView v)
{
    return v.data();
}

const char16_t* units(QStringView v)
{
    return v.utf16();
}

} // namespace

int AlarmTable::minuteOfKey(QStringView key)
{
    return key.size() == timeKeyLength ? minuteOf(key.utf16()) : -1;
}

AlarmRow AlarmTable::splitRecord(const QString& record)
{
    AlarmRow row;
    const QStringView v(record);
    row.timeKey = v.size() <= timeKeyLength ? record : v.first(timeKeyLength).toString();
    if (v.size() > messageStart) {
        const char16_t* s = v.utf16();
        qsizetype b = messageStart;
        qsizetype e = v.size();
        while (b < e && isBlank(s[b]))
            ++b;
        while (e > b && isBlank(s[e - 1]))
            --e;
        if (e - b > maxMessageLength) {
            e = b + maxMessageLength;
            if (QChar::isHighSurrogate(s[e - 1]))
                --e;
            while (e > b && isBlank(s[e - 1]))
                --e;
        }
        row.message = v.sliced(b, e - b).toString();
    }
    return row;
}

MaybeError AlarmTable::DataLoad(const QString& alarmFile)
{
    TextFile::RawResult raw = TextFile::readRaw(alarmFile);
    if (raw.error)
        return raw.error;
    loadBytes(raw.bytes);
    return std::nullopt;
}

// Records the spans of the records of text (which starts at offset in the buffer) and indexes them
// by minute.
template<typename View> void AlarmTable::index(View text, qsizetype offset)
{
    // Two passes over the text, the first only counting, so every vector is made at its size at
    // once: a million records leave no grown and shrunk buffers behind in the heap.
    const auto* const s = units(text);
    auto minuteAt = [s](qsizetype start, qsizetype len) { return len >= timeKeyLength ? minuteOf(s + start) : -1; };
    std::array<quint32, minutesPerDay + 1> count {};
    size_t total = 0;
    forEachRecordIn(text, [&](qsizetype start, qsizetype len, qsizetype) {
        const int m = minuteAt(start, len);
        ++count[m < 0 ? minutesPerDay : size_t(m)];
        ++total;
    });

    std::array<quint32, minutesPerDay + 1> first {};
    quint32 at = 0;
    for (int m = 0; m < minutesPerDay; ++m) {
        first[size_t(m)] = at;
        at += count[size_t(m)];
    }
    first[minutesPerDay] = at;
    constexpr bool inBytes = std::is_same_v<View, QByteArrayView>;
    std::vector<quint32> starts;
    std::vector<quint32> lengths;
    starts.reserve(total);
    if (!inBytes)
        lengths.reserve(total);
    std::vector<quint32> byMinute(at);
    std::vector<quint32> other;
    other.reserve(count[minutesPerDay]);
    std::array<quint32, minutesPerDay> filled {};
    forEachRecordIn(text, [&](qsizetype start, qsizetype len, qsizetype) {
        const quint32 i = quint32(starts.size());
        starts.push_back(quint32(offset + start));
        if (!inBytes)
            lengths.push_back(quint32(len));
        const int m = minuteAt(start, len);
        if (m < 0)
            other.push_back(i);
        else
            byMinute[first[size_t(m)] + filled[size_t(m)]++] = i;
    });
    m_starts = std::move(starts);
    m_lengths = std::move(lengths);
    m_bytesEnd = inBytes ? offset + text.size() - (text.endsWith(char(0x1A)) ? 1 : 0) : 0;
    m_byMinute = std::move(byMinute);
    m_minuteStart = first;
    m_otherKeys = std::move(other);
}

void AlarmTable::loadBytes(const QByteArray& bytes)
{
    TextFile::Decoded decoded = TextFile::decode(bytes);
    const qsizetype start = byteRecordsStart(bytes, decoded);
    if (start >= 0) {
        // The decoded text was only needed to tell the encoding; the bytes are half its size or
        // less for Japanese and ASCII alike.
        decoded.text = QString();
        m_text = QString();
        m_bytes = bytes;
        m_encoding = decoded.encoding;
        index(QByteArrayView(bytes).sliced(start), start);
    } else {
        m_bytes = QByteArray();
        m_text = std::move(decoded.text);
        index(QStringView(m_text), 0);
    }
}

void AlarmTable::DataSplit(const QStringList& records)
{
    QString text;
    qsizetype total = 0;
    for (const QString& record : records)
        total += record.size() + 1;
    text.reserve(total);
    std::vector<quint32> starts;
    std::vector<quint32> lengths;
    std::vector<quint32> byMinute;
    std::vector<quint32> other;
    starts.reserve(size_t(records.size()));
    lengths.reserve(size_t(records.size()));
    std::array<std::vector<quint32>, minutesPerDay> perMinute;
    for (const QString& record : records) {
        const quint32 i = quint32(starts.size());
        starts.push_back(quint32(text.size()));
        lengths.push_back(quint32(record.size()));
        text += record;
        const int m = record.size() >= timeKeyLength ? minuteOf(record.utf16()) : -1;
        if (m < 0)
            other.push_back(i);
        else
            perMinute[size_t(m)].push_back(i);
    }
    std::array<quint32, minutesPerDay + 1> start {};
    for (int m = 0; m < minutesPerDay; ++m) {
        start[size_t(m)] = quint32(byMinute.size());
        byMinute.insert(byMinute.end(), perMinute[size_t(m)].begin(), perMinute[size_t(m)].end());
    }
    start[minutesPerDay] = quint32(byMinute.size());
    m_bytes = QByteArray();
    m_text = std::move(text);
    m_starts = std::move(starts);
    m_lengths = std::move(lengths);
    m_bytesEnd = 0;
    m_byMinute = std::move(byMinute);
    m_minuteStart = start;
    m_otherKeys = std::move(other);
}

MaybeError AlarmTable::reload(const QString& alarmFile)
{
    // DataLoad replaces every record at once, so no record of a longer earlier list survives; a
    // file that cannot be read leaves the alarms in force as they were.
    return DataLoad(alarmFile);
}

void AlarmTable::clear()
{
    m_bytes = QByteArray();
    m_text = QString();
    m_starts.clear();
    m_lengths.clear();
    m_bytesEnd = 0;
    m_byMinute.clear();
    m_minuteStart = {};
    m_otherKeys.clear();
}

QString AlarmTable::DataLine(int i) const
{
    const qsizetype start = m_starts[size_t(i)];
    if (!m_bytes.isNull()) {
        const char* const b = m_bytes.constData();
        qsizetype end = start;
        while (end < m_bytesEnd && b[end] != '\r' && b[end] != '\n')
            ++end;
        return TextFile::decodeAs(QByteArrayView(b + start, end - start), m_encoding);
    }
    return QStringView(m_text).sliced(start, m_lengths[size_t(i)]).toString();
}

QStringList AlarmTable::DataLines() const
{
    QStringList lines;
    lines.reserve(DataCount());
    for (int i = 0; i < DataCount(); ++i)
        lines.append(DataLine(i));
    return lines;
}

AlarmRow AlarmTable::row(int i) const
{
    return splitRecord(DataLine(i));
}

std::span<const quint32> AlarmTable::recordsAt(int minuteOfDay) const
{
    if (minuteOfDay < 0 || minuteOfDay >= minutesPerDay || m_byMinute.empty())
        return {};
    const quint32 from = m_minuteStart[size_t(minuteOfDay)];
    return std::span<const quint32>(m_byMinute).subspan(from, m_minuteStart[size_t(minuteOfDay) + 1] - from);
}

std::vector<quint32> AlarmTable::recordsWithKey(QStringView key) const
{
    const int m = minuteOfKey(key);
    if (m >= 0) {
        const std::span<const quint32> at = recordsAt(m);
        return std::vector<quint32>(at.begin(), at.end());
    }
    // Only a clock text that is no proper time gets here; it may still meet a record that begins
    // with it.
    std::vector<quint32> found;
    for (const quint32 i : m_otherKeys) {
        if (row(int(i)).timeKey == key)
            found.push_back(i);
    }
    return found;
}

} // namespace kanetoki
