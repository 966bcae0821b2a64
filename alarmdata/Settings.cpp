// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include "DataDir.h"
#include "TextFile.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

#include <vector>

namespace kanetoki {

namespace Profile {

namespace {

// U+FEFF counts as a blank: a byte-order mark left in the middle of a file (two UTF-8 files put
// together) must not hide the header or key that follows it.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\uFEFF';
}

QStringView trimBlanks(QStringView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

// The name of a section header line ("[name]", blanks allowed around the name and the line), or
// nothing when the line is no header. As in Windows, the name runs to the last ']' of the line.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(u']');
    if (close < 1)
        return std::nullopt;
    return trimBlanks(t.sliced(1, close - 1));
}

// The key name of a key=value line; a line without '=' is no key.
std::optional<QStringView> keyName(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return trimBlanks(line.first(eq));
}

bool sameName(QStringView a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// One line of a file's bytes: [start, contentEnd) is its text, [contentEnd, end) its line end.
struct ByteLine
{
    qsizetype start;
    qsizetype contentEnd;
    qsizetype end;
};

std::vector<ByteLine> byteLines(const QByteArray& bytes)
{
    std::vector<ByteLine> lines;
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    while (i < n) {
        ByteLine l {i, i, i};
        while (i < n && bytes[i] != '\r' && bytes[i] != '\n')
            ++i;
        l.contentEnd = i;
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        if (i < n)
            ++i;
        l.end = i;
        lines.push_back(l);
    }
    return lines;
}

QString oneLine(const QString& s)
{
    QString out = s;
    out.replace(u'\r', u' ');
    out.replace(u'\n', u' ');
    return out;
}

QByteArray cp932Bytes(const QString& s)
{
    return TextFile::encode(s).bytes;
}

} // namespace

QString lookup(const QString& content, const QString& section, const QString& key, const QString& defaultValue,
               int maxLength)
{
    std::optional<QString> found;
    bool inSection = false;
    bool sectionSeen = false;
    TextFile::forEachLine(content, [&](QStringView line) {
        if (const auto name = sectionName(line)) {
            if (inSection) // only the first section of that name counts
                return false;
            inSection = !sectionSeen && sameName(*name, section);
            sectionSeen = sectionSeen || inSection;
            return true;
        }
        if (!inSection)
            return true;
        const auto name = keyName(line);
        if (!name || !sameName(*name, key))
            return true;
        QStringView value = trimBlanks(line.sliced(line.indexOf(u'=') + 1));
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.sliced(1, value.size() - 2);
        found = value.toString();
        return false;
    });
    QString value = found ? *found : defaultValue;
    if (maxLength >= 0 && value.size() > maxLength)
        value.truncate(maxLength);
    return value;
}

QByteArray setValue(const QByteArray& fileBytes, const QString& section, const QString& key, const QString& value)
{
    const TextFile::Decoded decoded = TextFile::decode(fileBytes);
    const TextFile::Encoding encoding = decoded.encoding;
    if (encoding == TextFile::Encoding::Utf16LE || encoding == TextFile::Encoding::Utf16BE) {
        // Line by line in UTF-16 would need a second byte splicer. The file goes back in code page
        // 932 like every file written here, each line kept; text CP932 cannot hold keeps it UTF-8.
        const TextFile::Encoded e = TextFile::encode(decoded.text);
        return setValue(e.unencodable ? QByteArray("\xEF\xBB\xBF") + decoded.text.toUtf8() : e.bytes, section, key,
                        value);
    }
    const std::vector<ByteLine> lines = byteLines(fileBytes);
    const QByteArray crlf("\r\n");
    const QByteArray keyLine = cp932Bytes(oneLine(key)) + '=' + cp932Bytes(oneLine(value));

    // The first section of that name: its header line, its last non-empty line, and the key's line.
    qsizetype header = -1, lastFilled = -1, keyAt = -1;
    for (qsizetype i = 0; i < qsizetype(lines.size()); ++i) {
        const ByteLine& l = lines[size_t(i)];
        // A UTF-8 byte order mark belongs to no line; it stays in the bytes.
        const qsizetype from = (i == 0 && fileBytes.startsWith("\xEF\xBB\xBF")) ? qMin<qsizetype>(3, l.contentEnd) : 0;
        const QString text = TextFile::decodeAs(
            QByteArrayView(fileBytes).sliced(l.start + from, l.contentEnd - l.start - from), encoding);
        const auto name = sectionName(text);
        if (header < 0) {
            if (name && sameName(*name, section))
                header = lastFilled = i;
            continue;
        }
        if (name)
            break;
        if (!trimBlanks(text).isEmpty())
            lastFilled = i;
        const auto k = keyName(text);
        if (k && sameName(*k, key)) {
            keyAt = i;
            break;
        }
    }

    QByteArray out;
    out.reserve(fileBytes.size() + keyLine.size() + section.size() + 8);
    if (keyAt >= 0) {
        // Only the value changes; what stands before it (the key as spelled, blanks, '=') stays.
        const ByteLine& l = lines[size_t(keyAt)];
        qsizetype valueStart = fileBytes.indexOf('=', l.start) + 1;
        while (valueStart < l.contentEnd && (fileBytes[valueStart] == ' ' || fileBytes[valueStart] == '\t'))
            ++valueStart;
        out += QByteArrayView(fileBytes).first(valueStart);
        out += cp932Bytes(oneLine(value));
        out += QByteArrayView(fileBytes).sliced(l.contentEnd);
        return out;
    }
    if (header >= 0) {
        const ByteLine& l = lines[size_t(lastFilled)];
        out += QByteArrayView(fileBytes).first(l.end);
        if (l.end == l.contentEnd) // the file's last line had no line end
            out += crlf;
        out += keyLine + crlf;
        out += QByteArrayView(fileBytes).sliced(l.end);
        return out;
    }
    out = fileBytes;
    if (!lines.empty() && lines.back().end == lines.back().contentEnd)
        out += crlf;
    out += '[' + cp932Bytes(oneLine(section)) + ']' + crlf;
    out += keyLine + crlf;
    return out;
}

QString read(const QString& path, const QString& section, const QString& key, const QString& defaultValue)
{
    const TextFile::ReadResult file = TextFile::readFile(path);
    if (file.error)
        return defaultValue.left(127);
    return lookup(file.decoded.text, section, key, defaultValue);
}

MaybeError write(const QString& path, const QString& section, const QString& key, const QString& value)
{
    for (const QString* s : {&section, &key, &value}) {
        if (s->contains(u'\r') || s->contains(u'\n'))
            return FileError {path, QStringLiteral("a line break cannot be stored in a settings value")};
        if (const auto c = TextFile::firstUnencodable(*s))
            return FileError {path, TextFile::unencodableReason(*c)};
    }
    if (section.contains(u']') || key.contains(u'='))
        return FileError {path, QStringLiteral("the name cannot hold \u201C]\u201D or \u201C=\u201D")};
    const TextFile::RawResult old = TextFile::readRaw(path);
    // A file that exists but cannot be read is never replaced: its other lines would be lost.
    if (old.error && !old.missing)
        return old.error;
    return TextFile::writeBytes(path, setValue(old.bytes, section, key, value));
}

} // namespace Profile

QStringList defaultSettingsLines()
{
    return {
        QStringLiteral("// コトドケ・ホシドケイ初期設定ファイル //"),
        QString(),
        QStringLiteral("[Sound Effect]"),
        QStringLiteral("Effect=ON"),
        QStringLiteral("Sound=C:\\WINDOWS\\Profiles\\owner01\\My Documents\\gift7.wav"),
        QString(),
        QStringLiteral("TimeSignal=ON"),
        QStringLiteral("TimeSignalRepeat=ON"),
        QStringLiteral("TimeSignalSound=c:\\windows\\media\\chimes.wav"),
    };
}

MaybeError IniDefault(const QString& dataDir)
{
    return TextFile::writeLines(settingsFilePath(dataDir), defaultSettingsLines());
}

QString IniRead(const QString& dataDir)
{
    return Profile::read(settingsFilePath(dataDir), settingsSection, timeSignalKey, QStringLiteral("OFF"));
}

MaybeError writeTimeSignal(const QString& dataDir, bool on)
{
    return Profile::write(settingsFilePath(dataDir), settingsSection, timeSignalKey,
                          on ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

namespace {

QString engineName(VoiceSettings::Engine engine)
{
    return engine == VoiceSettings::Engine::Espeak ? QStringLiteral("espeak") : QStringLiteral("hts");
}

QString speedText(double speed)
{
    return QLocale::c().toString(speed, 'f', 2);
}

} // namespace

VoiceSettings voiceSettingsFrom(const QString& content)
{
    VoiceSettings voice;
    const QString engine = Profile::lookup(content, voiceSection, voiceEngineKey, QString());
    if (engine.compare(QLatin1String("espeak"), Qt::CaseInsensitive) == 0)
        voice.engine = VoiceSettings::Engine::Espeak;

    bool ok = false;
    const double speed = QLocale::c().toDouble(Profile::lookup(content, voiceSection, voiceSpeedKey, QString()), &ok);
    if (ok && std::isfinite(speed) && speed >= VoiceSettings::minSpeed && speed <= VoiceSettings::maxSpeed)
        voice.speed = speed;

    const int volume = Profile::lookup(content, voiceSection, voiceVolumeKey, QString()).toInt(&ok);
    if (ok && volume >= 0 && volume <= 100)
        voice.volume = volume;
    return voice;
}

VoiceSettings readVoiceSettings(const QString& dataDir)
{
    const TextFile::ReadResult file = TextFile::readFile(settingsFilePath(dataDir));
    return file.error ? VoiceSettings {} : voiceSettingsFrom(file.decoded.text);
}

MaybeError writeVoiceSettings(const QString& dataDir, const VoiceSettings& voice)
{
    const QString path = settingsFilePath(dataDir);
    const TextFile::RawResult old = TextFile::readRaw(path);
    // A file that exists but cannot be read is never replaced: its other lines would be lost.
    if (old.error && !old.missing)
        return old.error;
    QByteArray bytes = Profile::setValue(old.bytes, voiceSection, voiceEngineKey, engineName(voice.engine));
    bytes = Profile::setValue(bytes, voiceSection, voiceSpeedKey, speedText(voice.speed));
    bytes = Profile::setValue(bytes, voiceSection, voiceVolumeKey, QString::number(voice.volume));
    return TextFile::writeBytes(path, bytes);
}

} // namespace kanetoki
