// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The rules file on arbitrary bytes: reading never crashes; every rule read writes back as words
// that read as the same rule; the rules matched to a list, written and read again, match the same
// alarms the same way; and a rule never makes an alarm ring on a day its words exclude.
#include "AlarmRule.h"
#include "FuzzCheck.h"
#include "RulesFile.h"
#include "TextFile.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>

using namespace kanetoki;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = TextFile::decode(bytes).text;
    const RulesFile::Parsed parsed = RulesFile::parse(text);

    QStringList records;
    for (const RulesFile::Line& line : parsed.lines) {
        const AlarmRule& rule = line.rule;
        const std::optional<AlarmRule> again = AlarmRule::fromWords(rule.words());
        FUZZ_CHECK(again && *again == rule, "words", rule.words());
        FUZZ_CHECK(rule.date.isValid() || rule.days != 0, "words", rule.words());
        // The days the words name are the days it rings (holidays aside, on a day that is none).
        const QDate monday(2026, 12, 21);
        for (int d = 0; d < 7; ++d) {
            const QDate day = monday.addDays(d);
            if (!rule.date.isValid() && !(rule.days & AlarmRule::dayBit(day.dayOfWeek())))
                FUZZ_CHECK(!rule.ringsOn(day), "words", rule.words());
        }
        records << line.timeKey + QStringLiteral("     ") + line.message;
    }

    const RulesFile::Matched matched = RulesFile::match(records, parsed);
    FUZZ_CHECK(matched.rules.size() == size_t(records.size()));
    const QString written = QString::fromUtf8(RulesFile::format(records, matched.rules));
    const RulesFile::Matched back = RulesFile::match(records, RulesFile::parse(written));
    for (size_t i = 0; i < matched.rules.size(); ++i) {
        const bool writable = QStringView(records[qsizetype(i)]).isValidUtf16();
        FUZZ_CHECK(back.rules[i] == (writable ? matched.rules[i] : AlarmRule()), "record", records[qsizetype(i)],
                   "matched", matched.rules[i].words(), "back", back.rules[i].words(), "written", written);
    }
    return 0;
}
