#include "AlarmTable.h"

#include "RecordReader.h"
#include "TextFile.h"

#include <QHash>

#include <array>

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

// A QString for characters [from, from + len) of whole that shares whole's buffer instead of copying
// it. Only for a range that ends where a NUL follows in the buffer (the end of whole, or a line end
// overwritten with NUL), so utf16() of the slice still sees a terminated string. Writing to a slice
// detaches it as for any shared QString.
QString sharedSlice(const QString& whole, qsizetype from, qsizetype len)
{
    if (len == 0)
        return QString();
    if (from == 0 && len == whole.size())
        return whole;
    QString::DataPointer d = whole.data_ptr();
    if (!d.d_ptr()) // raw data: nothing to share
        return QStringView(whole).sliced(from, len).toString();
    d.setBegin(d.data() + from);
    d.size = len;
    return QString(std::move(d));
}

// Time keys repeat (there are 1440 proper ones), so equal keys share one string. Proper keys are
// looked up by their minute of the day, anything else by hash.
class KeyPool
{
public:
    QString get(QStringView key)
    {
        if (const int m = minuteOfDay(key); m >= 0) {
            QString& slot = m_proper[size_t(m)];
            if (slot.isNull())
                slot = key.toString();
            return slot;
        }
        auto it = m_other.constFind(key);
        if (it != m_other.constEnd())
            return it.value();
        QString s = key.toString();
        m_other.insert(QStringView(s), s);
        return s;
    }

private:
    static int minuteOfDay(QStringView k)
    {
        auto digit = [&k](int i) { return k[i] >= u'0' && k[i] <= u'9' ? k[i].unicode() - u'0' : -100; };
        if (k.size() != timeKeyLength || k[2] != u':')
            return -1;
        const int h = digit(0) * 10 + digit(1);
        const int m = digit(3) * 10 + digit(4);
        return (h >= 0 && h < 24 && m >= 0 && m < 60) ? h * 60 + m : -1;
    }

    std::array<QString, 1440> m_proper;
    QHash<QStringView, QString> m_other;
};

// Splits a record that is NUL-terminated at its end (line) into its row.
AlarmRow splitShared(const QString& line, KeyPool* keys)
{
    AlarmRow row;
    const QStringView v(line);
    if (v.size() <= timeKeyLength)
        row.timeKey = line;
    else
        row.timeKey = keys ? keys->get(v.first(timeKeyLength)) : v.first(timeKeyLength).toString();
    if (v.size() > messageStart) {
        const char16_t* s = v.utf16();
        qsizetype b = messageStart;
        qsizetype e = v.size();
        while (b < e && isBlank(s[b]))
            ++b;
        while (e > b && isBlank(s[e - 1]))
            --e;
        if (e - b > AlarmTable::maxMessageLength) {
            e = b + AlarmTable::maxMessageLength;
            if (QChar::isHighSurrogate(s[e - 1]))
                --e;
            while (e > b && isBlank(s[e - 1]))
                --e;
        }
        if (e == v.size())
            row.message = sharedSlice(line, b, e - b);
        else
            row.message = v.sliced(b, e - b).toString();
    }
    return row;
}

} // namespace

AlarmRow AlarmTable::splitRecord(const QString& record)
{
    return splitShared(record, nullptr);
}

MaybeError AlarmTable::DataLoad(const QString& alarmFile)
{
    TextFile::ReadResult file = TextFile::readFile(alarmFile);
    if (file.error)
        return file.error;

    // Every record, time key and message is a slice of this one decoded buffer, so a million
    // records cost little more than the file's text. Each line end is overwritten with NUL first,
    // which keeps every slice a terminated string.
    QString text = std::move(file.decoded.text);
    // Room for lines of 16 characters or more; the unused part of the room is never touched, so
    // it costs address space, not memory. Files of shorter lines grow it.
    const qsizetype expected = text.size() / 16 + 16;
    QStringList lines;
    std::vector<AlarmRow> rows;
    lines.reserve(expected);
    rows.reserve(size_t(expected));
    KeyPool keys;
    char16_t* const buf = reinterpret_cast<char16_t*>(text.data());
    const qsizetype n = text.size();
    forEachRecord(text, [&](qsizetype start, qsizetype len, qsizetype lineEnd) {
        if (lineEnd < n)
            buf[lineEnd] = u'\0';
        lines.append(sharedSlice(text, start, len));
        rows.push_back(splitShared(lines.constLast(), &keys));
    });
    m_lines = std::move(lines);
    m_rows = std::move(rows);
    return std::nullopt;
}

void AlarmTable::DataSplit(const QStringList& records)
{
    std::vector<AlarmRow> rows;
    rows.reserve(size_t(records.size()));
    KeyPool keys;
    for (const QString& record : records)
        rows.push_back(splitShared(record, &keys));
    m_lines = records;
    m_rows = std::move(rows);
}

MaybeError AlarmTable::reload(const QString& alarmFile)
{
    // DataLoad replaces every line and row at once, so no record of a longer earlier list survives;
    // a file that cannot be read leaves the alarms in force as they were.
    return DataLoad(alarmFile);
}

void AlarmTable::clear()
{
    m_lines.clear();
    m_rows.clear();
}

} // namespace kanetoki
