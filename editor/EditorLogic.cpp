// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorLogic.h"

#include "AlarmFile.h"
#include "AlarmTable.h"
#include "DataDir.h"
#include "RulesFile.h"
#include "TextFile.h"

#include <QFileInfo>

namespace kanetoki {

const QString EditorLogic::timeFormatMessage = QStringLiteral("時：分(24時間制) で入力してください");
// Five spaces after a five-character time put the message at column 10, which select() counts on
// when it splits an entry; the two must change together.
const QString EditorLogic::separator = QStringLiteral("     ");

EditorLogic::EditorLogic(EditorVariant variant)
    : m_variant(variant)
{ }

// Folds full-width digits and colon to ASCII, so ７：３０ gives 07:30. The hour may have one or two
// digits but the minute needs both: 7:5 is refused, as are 24:00 and 7:30:00.
std::optional<QString> EditorLogic::normaliseTime(const QString& typed)
{
    // trimmed() also drops the ideographic space a Japanese input method types.
    const QString text = typed.trimmed();
    int hour = 0;
    int minute = 0;
    int hourDigits = 0;
    int minuteDigits = 0;
    bool colon = false;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        if (c >= u'０' && c <= u'９')
            c = u'0' + (c - u'０');
        else if (c == u'：')
            c = u':';
        if (c == u':') {
            if (colon)
                return std::nullopt;
            colon = true;
        } else if (c >= u'0' && c <= u'9') {
            if (colon) {
                minute = minute * 10 + (c - u'0');
                ++minuteDigits;
            } else {
                hour = hour * 10 + (c - u'0');
                ++hourDigits;
            }
        } else {
            return std::nullopt;
        }
    }
    if (!colon || hourDigits < 1 || hourDigits > 2 || minuteDigits != 2 || hour > 23 || minute > 59)
        return std::nullopt;
    // The padding matters to the list, which sorts by text: 07:30 must come before 10:00.
    return QString::asprintf("%02d:%02d", hour, minute);
}

std::optional<char32_t> EditorLogic::firstUnstorable(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        // A tab is harmless in a line; any other control character either ends the line in the file
        // (CR, LF) or is nothing anyone meant to type.
        if ((c < 0x20 && c != u'\t') || c == 0x7F)
            return c;
    }
    return TextFile::firstUnencodable(text);
}

QString EditorLogic::describeCharacter(char32_t c)
{
    const QString code = QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
    // An unprintable character would show as nothing between the brackets, so a line feed is named
    // only by its code, (U+000A).
    if (!QChar::isPrint(c))
        return QStringLiteral("(") + code + QStringLiteral(")");
    return QStringLiteral("「") + QString::fromUcs4(&c, 1) + QStringLiteral("」(") + code + QStringLiteral(")");
}

// Nothing is changed until both checks pass, so a refused entry leaves the list and the time
// history as they were.
EditorLogic::AddResult EditorLogic::add(const QString& timeText, const QString& messageText, const AlarmRule& rule)
{
    AddResult result;
    const std::optional<QString> time = normaliseTime(timeText);
    if (!time) {
        result.status = AddResult::Status::BadTime;
        result.prompt = timeFormatMessage;
        return result;
    }
    const QString entry = *time + separator + messageText;
    if (const std::optional<char32_t> bad = firstUnstorable(entry)) {
        result.status = AddResult::Status::Unstorable;
        result.prompt = QStringLiteral("文字 %1 はアラームファイルに保存できません。別の文字に置き換えてください。")
                            .arg(describeCharacter(*bad));
        return result;
    }
    result.status = AddResult::Status::Added;
    result.time = *time;
    result.row = m_list.insert(entry, rule);
    m_timeHistory.append(*time);
    return result;
}

EditorLogic::DeleteResult EditorLogic::remove(int row)
{
    DeleteResult result;
    // Entry and rule are read before the removal, since afterwards the row no longer holds them.
    // For a row that does not exist they are mere defaults and are not kept for undo.
    const QString entry = m_list.at(row);
    const AlarmRule rule = m_list.ruleAt(row);
    result.removed = m_list.removeAt(row);
    if (result.removed)
        m_removed.emplace_back(entry, rule);
    result.clearBoxes = result.removed && m_variant == EditorVariant::Kotodoke;
    return result;
}

int EditorLogic::undoRemove()
{
    if (m_removed.empty())
        return -1;
    // The last removal comes back first. It goes in by sort order and after its equals, so the row
    // returned can differ from the one it was removed from.
    auto [entry, rule] = std::move(m_removed.back());
    m_removed.pop_back();
    return m_list.insert(entry, rule);
}

std::optional<EditorLogic::SelectResult> EditorLogic::select(int row) const
{
    if (row < 0 || row >= m_list.count())
        return std::nullopt;
    const QString entry = m_list.at(row);
    SelectResult result;
    // A hand-edited entry of megabytes is spoken as far as an alarm of it would be, not for hours.
    result.speak = entry.left(10 + AlarmTable::maxMessageLength);
    if (m_variant == EditorVariant::Kotodoke) {
        result.fillBoxes = true;
        // Cut by fixed columns: 07:30 fills the first five, and the message starts at index 10. A
        // hand-edited line too short for that gives an empty message.
        result.time = entry.left(5);
        result.message = entry.mid(10);
    }
    return result;
}

QString EditorLogic::pick(int historyIndex) const
{
    return m_timeHistory.value(historyIndex);
}

// A failure to read the alarms returns before any member changes. A failure to read the rules does
// not stop the fill: the alarms load and the problem is only noted.
MaybeError EditorLogic::fill(const QString& dataDir)
{
    if (!DataExists(dataDir)) {
        if (MaybeError error = DataDefault(dataDir))
            return error;
    }
    RecordsResult read = readAlarmFile(alarmFilePath(dataDir));
    if (read.error)
        return read.error;
    const QString rulesPath = RulesFile::path(dataDir);
    const RulesFile::ReadResult rules = RulesFile::read(rulesPath);
    const RulesFile::Matched matched = RulesFile::match(read.records, rules.parsed);
    // save() must not replace a rules file whose contents never got here, so it tries to read it
    // again first.
    m_rulesUnread = bool(rules.error);
    if (rules.error)
        m_rulesProblem = rules.error->message() + QStringLiteral("; every alarm rings every day");
    else
        m_rulesProblem = RulesFile::problemSummary(rulesPath, rules.parsed.problems + matched.problems);
    m_list.fill(read.records, matched.rules);
    m_undecodable = read.undecodable;
    // Sorted in plain string order, so that save() can compare it with the file on disk whatever
    // order the lines stand in.
    m_readRecords = read.records;
    m_readRecords.sort();
    m_hasRead = true;
    m_savedEntries = m_list.entries();
    m_savedRules = m_list.rules();
    m_keepUtf8 = read.encoding == TextFile::Encoding::Utf8 && alarmFileKeptInUtf8(dataDir);
    return std::nullopt;
}

QString EditorLogic::keptCopyPath(const QString& alarmFile, const QDateTime& when)
{
    const QString base = alarmFile + QLatin1Char('.') + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = base + QStringLiteral(".bak");
    // exists() follows links and is false for a dangling one, so links are tested too. When the
    // name is taken, the next tries end in -2.bak, -3.bak and so on.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".bak");
    return path;
}

// Contents are compared, so adding an entry and removing it again counts as no change. Before a
// successful fill() the answer is true, and save() writes.
bool EditorLogic::isChanged() const
{
    return !m_hasRead || m_list.entries() != m_savedEntries || m_list.rules() != m_savedRules;
}

// Gathers what a save in code page 932 could not hold, each character once. Lines in m_undecodable
// are passed over; save() hands that collection to the writer.
QList<char32_t> EditorLogic::unstorableCharacters() const
{
    QList<char32_t> found;
    if (m_keepUtf8 || !isChanged())
        return found;
    for (const QString& entry : m_list.entries()) {
        if (!TextFile::firstUnencodable(entry) || m_undecodable.contains(entry))
            continue;
        for (const char32_t c : entry.toUcs4()) {
            if (!found.contains(c) && TextFile::firstUnencodable(QString::fromUcs4(&c, 1)))
                found.append(c);
        }
    }
    return found;
}

// The order matters: another program's version is put aside, then the alarms are written, then the
// rules. The saved snapshots change only at the end, so if the rules fail, isChanged() stays true
// and the next save tries again.
MaybeError EditorLogic::save(const QString& dataDir, QString* keptCopy, Unstorable unstorable)
{
    if (!isChanged())
        return std::nullopt;
    const QString path = alarmFilePath(dataDir);
    const bool utf8 = m_keepUtf8 || unstorable == Unstorable::KeepUtf8;
    QStringList entries = m_list.entries();
    // Works on a copy: the list keeps the characters and only the file loses them. Each entry
    // keeps its index, so the rules still line up.
    if (!utf8 && unstorable == Unstorable::LeaveOut) {
        for (QString& entry : entries) {
            if (!TextFile::firstUnencodable(entry) || m_undecodable.contains(entry))
                continue;
            QString kept;
            for (const char32_t c : entry.toUcs4()) {
                if (!TextFile::firstUnencodable(QString::fromUcs4(&c, 1)))
                    kept += QString::fromUcs4(&c, 1);
            }
            entry = kept;
        }
    }
    if (m_hasRead) {
        const TextFile::RawResult now = TextFile::readRaw(path);
        if (!now.error) {
            QStringList current = splitRecords(TextFile::decode(now.bytes).text);
            current.sort();
            QStringList mine = entries;
            mine.sort();
            // A copy is made only when the file differs both from what was last read or written
            // and from what is about to be written; sorting both sides keeps a mere change of line
            // order from counting.
            if (current != m_readRecords && current != mine) {
                const QString copy = keptCopyPath(path, QDateTime::currentDateTime());
                if (MaybeError e = TextFile::writeBytes(copy, now.bytes)) {
                    // Without the copy the save would lose the other program's alarms.
                    return FileError {path,
                                      QStringLiteral("another program changed the file, and its version could not be "
                                                     "kept in %1 (%2); the file was not changed")
                                          .arg(copy, e->reason)};
                }
                if (keptCopy)
                    *keptCopy = copy;
            }
        }
    }
    if (MaybeError error
        = writeAlarmFile(path, entries, m_undecodable, utf8 ? TextFile::Encoding::Utf8 : TextFile::Encoding::Cp932))
        return error;
    // The choice made once holds for the saves after it; a file saved in code page 932 again needs
    // no record. A record that cannot be written only means the question comes again next time.
    if (!utf8 || !m_keepUtf8)
        (void)keepAlarmFileInUtf8(dataDir, utf8);
    m_keepUtf8 = utf8;
    // Updated right after the write, before the rules can fail, so the next save does not mistake
    // this one for another program's change.
    m_readRecords = entries;
    m_readRecords.sort();
    const QString rulesPath = RulesFile::path(dataDir);
    if (m_rulesUnread) {
        const RulesFile::ReadResult rules = RulesFile::read(rulesPath);
        if (rules.error)
            return FileError {rulesPath,
                              rules.error->reason
                                  + QStringLiteral("; the rules in it were never read, so it was not replaced "
                                                   "(the alarm list was saved)")};
        const RulesFile::Matched matched = RulesFile::match(entries, rules.parsed);
        for (int row = 0; row < m_list.count(); ++row) {
            // A rule set in the editor wins over the file; only rows still at every day take
            // theirs from it. setRule() moves no row, so the indexes of matched.rules hold
            // throughout.
            if (m_list.ruleAt(row).isEveryDay())
                m_list.setRule(row, matched.rules[size_t(row)]);
        }
        m_rulesUnread = false;
    }
    // The rules go with the entries as written, not as listed, since fill() matches them against
    // the file's records.
    if (MaybeError error = RulesFile::write(rulesPath, entries, m_list.rules()))
        return error;
    m_savedEntries = m_list.entries();
    m_savedRules = m_list.rules();
    return std::nullopt;
}

} // namespace kanetoki
