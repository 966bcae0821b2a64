#include "AlarmFile.h"

#include "DataDir.h"
#include "RecordReader.h"
#include "Settings.h"
#include "TextFile.h"

#include <QFileInfo>

namespace kanetoki {

QStringList splitRecords(QStringView text)
{
    QStringList records;
    // Room for lines of 16 characters or more, so large files need no regrowth.
    records.reserve(text.size() / 16 + 1);
    forEachRecord(
        text, [&](qsizetype start, qsizetype len, qsizetype) { records.append(text.sliced(start, len).toString()); });
    return records;
}

bool DataExists(const QString& dataDir)
{
    return QFileInfo(alarmFilePath(dataDir)).isFile();
}

MaybeError DataDefault(const QString& dataDir)
{
    return TextFile::writeLines(alarmFilePath(dataDir), {defaultAlarmLine});
}

RecordsResult readAlarmFile(const QString& path)
{
    RecordsResult r;
    TextFile::ReadResult file = TextFile::readFile(path);
    if (file.error) {
        r.error = file.error;
        return r;
    }
    r.records = splitRecords(file.decoded.text);
    return r;
}

MaybeError writeAlarmFile(const QString& path, const QStringList& entries)
{
    return TextFile::writeLines(path, entries);
}

MaybeError FileCheck(const QString& dataDir)
{
    if (!DataExists(dataDir)) {
        if (MaybeError e = DataDefault(dataDir))
            return e;
    }
    if (!QFileInfo(settingsFilePath(dataDir)).isFile()) {
        if (MaybeError e = IniDefault(dataDir))
            return e;
    }
    return std::nullopt;
}

} // namespace kanetoki
