// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RulesFile.h"

#include "Quoted.h"
#include "TextFile.h"

#include <QFileInfo>
#include <QHash>

namespace kanetoki::RulesFile {

namespace {

// Time key and message as one hash key, looked at where they are (no copies).
struct MatchKey
{
    QStringView timeKey;
    QStringView message;
    bool operator==(const MatchKey& o) const { return timeKey == o.timeKey && message == o.message; }
};

size_t qHash(const MatchKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.timeKey, k.message);
}

MatchKey matchKey(const QString& timeKey, const QString& message)
{
    return {timeKey, message};
}

template<typename RowAt> Matched matchRows(qsizetype count, RowAt rowAt, const Parsed& parsed)
{
    Matched result;
    result.rules.resize(size_t(count));
    const int lines = int(parsed.lines.size());
    if (lines == 0)
        return result;
    // For each time and message, its first line not yet taken; the lines of one time and message
    // are chained in file order.
    QHash<MatchKey, int> first;
    first.reserve(lines);
    std::vector<int> next(size_t(lines), -1);
    std::vector<bool> taken(size_t(lines), false);
    for (int i = lines - 1; i >= 0; --i) {
        int& head = first[matchKey(parsed.lines[size_t(i)].timeKey, parsed.lines[size_t(i)].message)];
        next[size_t(i)] = head - 1;
        head = i + 1; // 0 stands for none
    }
    for (qsizetype r = 0; r < count; ++r) {
        const AlarmRow& row = rowAt(r);
        auto it = first.find(matchKey(row.timeKey, row.message));
        if (it == first.end() || it.value() == 0)
            continue;
        const int line = it.value() - 1;
        result.rules[size_t(r)] = parsed.lines[size_t(line)].rule;
        taken[size_t(line)] = true;
        it.value() = next[size_t(line)] + 1;
    }
    for (int i = 0; i < lines; ++i) {
        if (taken[size_t(i)])
            continue;
        const Line& l = parsed.lines[size_t(i)];
        result.problems << QStringLiteral("line %1 matches no alarm (%2 %3)")
                               .arg(l.lineNumber)
                               .arg(quoted(l.timeKey), quoted(l.message));
    }
    return result;
}

} // namespace

QString path(const QString& dataDir)
{
    return dataDir + QStringLiteral("/Kanetoki.rules");
}

Parsed parse(QStringView text)
{
    Parsed parsed;
    parsed.lines.reserve(size_t(text.size() / 32));
    int lineNumber = 0;
    TextFile::forEachLine(text, [&](QStringView line) {
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith(u'#') || (lineNumber == 1 && line.startsWith(u"\uFEFF#")))
            return true;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab < 0) {
            parsed.problems << QStringLiteral("line %1: no tab between the rule and the alarm").arg(lineNumber);
            return true;
        }
        QString why;
        const std::optional<AlarmRule> rule = AlarmRule::fromWords(line.first(tab), &why);
        if (!rule) {
            parsed.problems << QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
            return true;
        }
        // The alarm's line as the alarm file's reading rule takes it: leading blanks skipped.
        QStringView record = line.sliced(tab + 1);
        while (!record.isEmpty() && (record.front() == u' ' || record.front() == u'\t'))
            record = record.sliced(1);
        AlarmRow row = AlarmTable::splitRecord(record.toString());
        parsed.lines.push_back({*rule, std::move(row.timeKey), std::move(row.message), lineNumber});
        return true;
    });
    return parsed;
}

ReadResult read(const QString& path)
{
    return fromRaw(TextFile::readRaw(path));
}

ReadResult fromRaw(const TextFile::RawResult& raw)
{
    ReadResult result;
    if (raw.missing)
        return result;
    if (raw.error) {
        result.error = raw.error;
        return result;
    }
    // The file's own encoding is UTF-8; anything else is a hand edit, read as the other files are.
    QByteArrayView bytes(raw.bytes);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    result.parsed = parse(bytes.isValidUtf8() ? QString::fromUtf8(bytes) : TextFile::decode(raw.bytes).text);
    return result;
}

Matched match(const std::vector<AlarmRow>& rows, const Parsed& parsed)
{
    return matchRows(
        qsizetype(rows.size()), [&rows](qsizetype i) -> const AlarmRow& { return rows[size_t(i)]; }, parsed);
}

Matched match(const AlarmTable& table, const Parsed& parsed)
{
    return matchRows(
        table.DataCount(), [&table](qsizetype i) { return table.row(int(i)); }, parsed);
}

Matched match(const QStringList& records, const Parsed& parsed)
{
    std::vector<AlarmRow> rows;
    rows.reserve(size_t(records.size()));
    for (const QString& r : records)
        rows.push_back(AlarmTable::splitRecord(r));
    return match(rows, parsed);
}

QByteArray format(const QStringList& records, const std::vector<AlarmRule>& rules)
{
    QByteArray bytes
        = QByteArrayLiteral("# Kanetoki.rules: the days the alarms of Kanetoki.dat ring (man kotodoke).\n"
                            "# The rule (毎日, 平日, 土日, days such as 月水金, or a date 2026-12-31; 祝休 "
                            "skips holidays), a tab, the alarm.\n");
    const qsizetype n = qMin(records.size(), qsizetype(rules.size()));
    // Alarms of one time and message take the lines of it in order, so an every-day alarm before
    // one with a rule of the same time and message needs a line too ("毎日"), or the rule would
    // move to it when read back.
    std::vector<AlarmRow> rows;
    rows.reserve(size_t(n));
    QHash<MatchKey, qsizetype> lastRuled;
    for (qsizetype i = 0; i < n; ++i) {
        rows.push_back(AlarmTable::splitRecord(records[i]));
        if (!rules[size_t(i)].isEveryDay())
            lastRuled.insert(matchKey(rows.back().timeKey, rows.back().message), i);
    }
    for (qsizetype i = 0; i < n; ++i) {
        const AlarmRule& rule = rules[size_t(i)];
        // A lone surrogate (only a broken UTF-16 list has one) has no UTF-8: its line could never
        // match again, so that alarm keeps no rule.
        if (!QStringView(records[i]).isValidUtf16())
            continue;
        if (rule.isEveryDay() && lastRuled.value(matchKey(rows[size_t(i)].timeKey, rows[size_t(i)].message), -1) < i)
            continue;
        bytes += rule.words().toUtf8();
        bytes += '\t';
        bytes += records[i].toUtf8();
        bytes += '\n';
    }
    return bytes;
}

MaybeError write(const QString& path, const QStringList& records, const std::vector<AlarmRule>& rules)
{
    const bool anyRule = std::any_of(rules.begin(), rules.end(), [](const AlarmRule& r) { return !r.isEveryDay(); });
    if (!anyRule && !QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return std::nullopt;
    return TextFile::writeBytes(path, format(records, rules));
}

QString problemSummary(const QString& path, const QStringList& problems)
{
    if (problems.isEmpty())
        return {};
    QString line = path + QStringLiteral(": ") + problems.first();
    if (problems.size() > 1)
        line += QStringLiteral(" (and %1 more)").arg(problems.size() - 1);
    return line + QStringLiteral("; alarms without a readable rule ring every day");
}

} // namespace kanetoki::RulesFile
