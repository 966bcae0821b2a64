// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmFile.h"
#include "AlarmList.h"
#include "EditorVariant.h"

#include "FileError.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kanetoki {

// The rules of the alarm list editor, free of widgets: the sorted list, the time box's record of
// added times, and what Add, Delete, a selection and a pick in the drop-down list do. The window
// forwards its events here and applies the results to its controls.
class EditorLogic
{
public:
    // The prompt shown when the time box does not hold a time.
    static const QString timeFormatMessage;
    // Five spaces between the time and the message of an entry.
    static const QString separator;

    explicit EditorLogic(EditorVariant variant);

    EditorVariant variant() const { return m_variant; }
    AlarmList& list() { return m_list; }
    const AlarmList& list() const { return m_list; }
    // Times added while the window is open, in the order added, duplicates included.
    const QStringList& timeHistory() const { return m_timeHistory; }

    // "7:30", " ７：３０ ", "07:30" -> "07:30": H:MM or HH:MM, hour 0-23, minute 00-59, half- or
    // full-width digits and colon, blanks around the text ignored. Anything else -> nullopt.
    static std::optional<QString> normaliseTime(const QString& typed);

    // The first character of text that cannot be kept in the alarm file (not in code page 932, or a
    // line break or other control character that would break the line), if any.
    static std::optional<char32_t> firstUnstorable(const QString& text);
    // "「😀」(U+1F600)" for a message box.
    static QString describeCharacter(char32_t c);

    struct AddResult
    {
        enum class Status
        {
            Added,
            BadTime,
            Unstorable
        };
        Status status = Status::BadTime;
        int row = -1; // Added: where the entry went
        QString time; // Added: the time as stored, HH:MM
        QString prompt; // BadTime, Unstorable: the text of the message box
    };
    // Added: the entry is in the list, its time at the end of the history; the window then empties
    // the time box and the message box. BadTime: the window shows the prompt and empties the time
    // box. Unstorable: the window shows the prompt and keeps both boxes, so the text can be mended.
    // The new entry gets rule (every day unless given).
    AddResult add(const QString& timeText, const QString& messageText, const AlarmRule& rule = {});

    // Gives the entry at row a new rule (the days it rings); false when there is no such row.
    bool setRule(int row, const AlarmRule& rule) { return m_list.setRule(row, rule); }

    struct DeleteResult
    {
        bool removed = false;
        bool clearBoxes = false; // Kotodoke's copy empties the message box, then the time box
    };
    // row is the selected row, -1 when nothing is selected (then nothing happens). A removed
    // entry, with its rule, can be brought back by undoRemove().
    DeleteResult remove(int row);

    // Whether a removed entry is waiting to be brought back.
    bool canUndoRemove() const { return !m_removed.empty(); }
    // Puts the entry removed last back at its sorted place, with its rule, and returns its row;
    // -1 when nothing was removed. Several removals come back one by one, the last first.
    int undoRemove();

    struct SelectResult
    {
        QString speak; // the whole entry, time and spaces included
        bool fillBoxes = false; // Kotodoke's copy only
        QString time; // the entry's first 5 characters
        QString message; // the entry from its 11th character on
    };
    std::optional<SelectResult> select(int row) const;

    // The text the time box keeps after the user picks from its drop-down list: the picked time,
    // ready for the next Add.
    QString pick(int historyIndex) const;

    // Fills the list from the data directory's alarm file, creating the default file when none is
    // there, and gives each entry its rule from the rules file beside it. On an error the list is
    // left as it was. A rules file that cannot be read or has lines that match no alarm is no
    // error: its alarms ring every day, and rulesProblem() says why in one line.
    MaybeError fill(const QString& dataDir);
    const QString& rulesProblem() const { return m_rulesProblem; }
    // Writes the list to the alarm file (atomic replace). The copy closed last decides the file, but
    // when another program (a second Yoteicho, Kotodoke's dialog, a hand edit) changed the alarms in
    // the file since fill(), what it wrote is first kept byte for byte in a file beside it, whose
    // path goes into keptCopy, so the save overwrites nobody's work unseen. A list that differs
    // only in order or encoding is no change. The rules of the entries are then written to the
    // rules file (the rules of alarms no longer in the list are dropped). A rules file that could
    // not be read when the list was filled is never replaced unread: when it can be read now, the
    // entries without a rule take theirs from it; when it still cannot, the error is returned
    // (the alarm file is saved).
    //
    // A list just as fill() read it (the same entries and rules, whatever was done and undone in
    // between) is not written at all: the file keeps its bytes, its order and its encoding.
    //
    // An entry holding characters code page 932 cannot store (a hand edit in UTF-8) is saved as
    // the user chose: Refuse returns the error and writes nothing; KeepUtf8 writes the file in UTF-8
    // and records that choice, so later saves keep it so without asking; LeaveOut writes the
    // entries without those characters, in code page 932.
    enum class Unstorable
    {
        Refuse,
        KeepUtf8,
        LeaveOut
    };
    MaybeError save(const QString& dataDir, QString* keptCopy = nullptr, Unstorable unstorable = Unstorable::Refuse);

    // The list differs from what fill() read (or the last save wrote).
    bool isChanged() const;
    // The characters of the list a save must ask about: those code page 932 cannot store, each
    // once, in the order they first come; none when the file is kept in UTF-8 by an earlier choice
    // or the list is unchanged (it is not written then).
    QList<char32_t> unstorableCharacters() const;
    // The user chose UTF-8 for this file before, and it is still UTF-8.
    bool keepsUtf8() const { return m_keepUtf8; }

    // Where a save keeps the other program's list: <alarm file>.<yyyyMMdd-HHmmss>.bak beside it.
    static QString keptCopyPath(const QString& alarmFile, const QDateTime& when);

private:
    EditorVariant m_variant;
    AlarmList m_list;
    QStringList m_timeHistory;
    // Removed entries with their rules, the last removed at the end.
    std::vector<std::pair<QString, AlarmRule>> m_removed;
    // The records fill() read, sorted: what the file held when the window opened.
    QStringList m_readRecords;
    // The list and its rules as fill() left them (or the last save wrote them).
    QStringList m_savedEntries;
    std::vector<AlarmRule> m_savedRules;
    bool m_keepUtf8 = false;
    bool m_hasRead = false;
    // Lines of the file with bytes no codec took, to be saved back as they were.
    UndecodableLines m_undecodable;
    QString m_rulesProblem;
    bool m_rulesUnread = false; // the rules file was there but could not be read at fill()
};

} // namespace kanetoki
