// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScheduleSettings.h"

#include "Quoted.h"
#include "Settings.h"
#include "TextFile.h"

namespace kanetoki {

namespace {

// Converts schedule options between the text of a settings file and a struct of minutes and flags.
// Loading starts from the struct's defaults and overwrites a field only once its text has passed
// every check, so a bad value costs that one setting and not the rest. Saving goes the other way
// on raw bytes: each changed key is spliced into the result of the previous splice, and the file
// is written once at the end. Times of day are held as minutes since midnight, with -1 standing
// for none.
constexpr int maxMinutes = 720;

const QString snoozeKey = QStringLiteral("SnoozeMinutes");
const QString graceKey = QStringLiteral("GraceMinutes");
const QString quietKey = QStringLiteral("QuietHours");
const QString monitorsKey = QStringLiteral("Monitors");

// "H:MM" or "HH:MM" to a minute of the day, -1 when it is none.
int minuteOf(QStringView t)
{
    // Trimming here lets a range have blanks around its separator, as in "23:00 - 06:59".
    t = t.trimmed();
    const qsizetype colon = t.indexOf(u':');
    // One or two characters before the colon and exactly two after it: "7:05" has its colon at 1
    // and size 4, while "7:5" fails.
    if (colon < 1 || colon > 2 || t.size() != colon + 3)
        return -1;
    bool okH = false, okM = false;
    const int h = t.first(colon).toInt(&okH);
    const int m = t.sliced(colon + 1).toInt(&okM);
    // toInt takes a sign, so the digit test is what turns away "7:+5". "24:00" fails on the hour.
    if (!okH || !okM || h < 0 || h > 23 || m < 0 || m > 59 || !t[colon + 1].isDigit())
        return -1;
    return h * 60 + m;
}

QString hhmm(int minute)
{
    // Both parts are padded to two digits, so 425 gives "07:05", which minuteOf reads back as 425.
    return QStringLiteral("%1:%2").arg(minute / 60, 2, 10, QChar(u'0')).arg(minute % 60, 2, 10, QChar(u'0'));
}

} // namespace

bool ScheduleSettings::isQuiet(int minuteOfDay) const
{
    if (!hasQuietHours())
        return false;
    if (quietFrom <= quietTo)
        return minuteOfDay >= quietFrom && minuteOfDay <= quietTo;
    // The range crosses midnight, so either side is enough. With 23:00-06:59 (1380 to 419), minute
    // 1400 passes the first test, 100 the second, and 720 neither.
    return minuteOfDay >= quietFrom || minuteOfDay <= quietTo;
}

QString ScheduleSettings::quietHoursText() const
{
    return hasQuietHours() ? hhmm(quietFrom) + u'-' + hhmm(quietTo) : QString();
}

ScheduleSettings ScheduleSettings::fromText(const QString& content, QStringList* problems)
{
    ScheduleSettings s;
    auto tell = [&](const QString& key, const QString& value, const char* what) {
        if (problems)
            *problems << QStringLiteral("%1=%2: %3").arg(key, quoted(value), QString::fromUtf8(what));
    };
    auto minutes = [&](const QString& key, int& into, int least) {
        const QString v = Profile::lookup(content, section, key, QString());
        // A missing key and an empty value look the same here; both keep the default and report
        // nothing.
        if (v.isEmpty())
            return;
        bool ok = false;
        const int n = v.toInt(&ok);
        // An out-of-range number is reported, not clamped: SnoozeMinutes=721 leaves 5, not 720.
        if (ok && n >= least && n <= maxMinutes)
            into = n;
        else
            tell(key, v,
                 least == 0 ? "not a number of minutes from 0 to 720" : "not a number of minutes from 1 to 720");
    };
    minutes(snoozeKey, s.snoozeMinutes, 1);
    minutes(graceKey, s.graceMinutes, 0);

    const QString quiet = Profile::lookup(content, section, quietKey, QString());
    if (!quiet.isEmpty()) {
        // "23:00-06:59"; a full-width or wave-dash separator as a Japanese hand edit may have it.
        qsizetype sep = -1;
        // Separators are tried in this order, not by their place in the text; the first kind found
        // decides the split.
        for (QChar c : {QChar(u'-'), QChar(u'\u2013'), QChar(u'\u301C'), QChar(u'\uFF5E'), QChar(u'~')}) {
            sep = quiet.indexOf(c);
            if (sep >= 0)
                break;
        }
        // sep > 0 covers both no separator (-1) and nothing before it (0).
        const int from = sep > 0 ? minuteOf(QStringView(quiet).first(sep)) : -1;
        const int to = sep > 0 ? minuteOf(QStringView(quiet).sliced(sep + 1)) : -1;
        // Both ends must parse before either is stored, so a half-read range never takes effect.
        if (from >= 0 && to >= 0) {
            s.quietFrom = from;
            s.quietTo = to;
        } else {
            tell(quietKey, quiet, "not two times such as 23:00-06:59");
        }
    }

    const QString monitors = Profile::lookup(content, section, monitorsKey, QString());
    if (monitors.compare(u"primary", Qt::CaseInsensitive) == 0)
        s.everyMonitor = false;
    else if (!monitors.isEmpty() && monitors.compare(u"every", Qt::CaseInsensitive) != 0)
        tell(monitorsKey, monitors, "neither \"every\" nor \"primary\"");
    return s;
}

ScheduleSettings ScheduleSettings::read(const QString& settingsFile, QStringList* problems)
{
    const TextFile::ReadResult file = TextFile::readFile(settingsFile);
    // The defaults come back without an entry in problems, which holds only unusable values.
    if (file.error)
        return {};
    return fromText(file.decoded.text, problems);
}

MaybeError ScheduleSettings::write(const QString& settingsFile, const ScheduleSettings* before) const
{
    const TextFile::RawResult old = TextFile::readRaw(settingsFile);
    // A file that exists but cannot be read is never replaced: its other lines would be lost.
    if (old.error && !old.missing)
        return old.error;
    QByteArray bytes = old.bytes;
    if (!before || before->snoozeMinutes != snoozeMinutes)
        bytes = Profile::setValue(bytes, section, snoozeKey, QString::number(snoozeMinutes));
    if (!before || before->graceMinutes != graceMinutes)
        bytes = Profile::setValue(bytes, section, graceKey, QString::number(graceMinutes));
    // Comparing the text makes two settings without quiet hours equal whatever quietTo holds.
    // Turning them off writes an empty value, which fromText reads as none.
    if (!before || before->quietHoursText() != quietHoursText())
        bytes = Profile::setValue(bytes, section, quietKey, quietHoursText());
    if (!before || before->everyMonitor != everyMonitor)
        bytes = Profile::setValue(bytes, section, monitorsKey,
                                  everyMonitor ? QStringLiteral("every") : QStringLiteral("primary"));
    return TextFile::writeBytes(settingsFile, bytes);
}

} // namespace kanetoki
