// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The alarm file's reader on arbitrary bytes: decode, split into records, split the records into
// rows; and, where every record can be stored, the writer's lines read back as the same records.
#include "AlarmFile.h"
#include "AlarmTable.h"
#include "FuzzCheck.h"
#include "TextFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

using namespace kanetoki;

namespace {

bool isLineEnd(QChar c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = TextFile::decode(bytes).text;
    const QStringList records = splitRecords(text);

    // A Ctrl-Z at the very end is the DOS end-of-file mark, not text.
    const QStringView body = text.endsWith(QChar(0x1A)) ? QStringView(text).chopped(1) : QStringView(text);
    qsizetype lineEnds = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body[i] == u'\n' || (body[i] == u'\r' && (i + 1 == body.size() || body[i + 1] != u'\n')))
            ++lineEnds;
    }
    FUZZ_CHECK(records.size() <= lineEnds + 1, "text", text);
    if (!body.isEmpty() && !isLineEnd(body.back()))
        FUZZ_CHECK(records.size() == lineEnds + 1, "text", text);
    else
        FUZZ_CHECK(records.size() == lineEnds, "text", text);

    qsizetype kept = 0;
    for (const QString& r : records) {
        FUZZ_CHECK(!r.contains(u'\r') && !r.contains(u'\n'), "text", text, "record", r);
        FUZZ_CHECK(!r.startsWith(u' '), "text", text, "record", r);
        FUZZ_CHECK(text.contains(r), "text", text, "record", r);
        kept += r.size();
    }
    FUZZ_CHECK(kept <= text.size(), "text", text);

    AlarmTable table;
    table.DataSplit(records);
    FUZZ_CHECK(table.DataCount() == records.size(), "text", text);
    FUZZ_CHECK(table.DataLines() == records, "text", text);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const AlarmRow& row = table.row(int(i));
        const AlarmRow single = AlarmTable::splitRecord(records[i]);
        FUZZ_CHECK(row.timeKey == single.timeKey && row.message == single.message, "record", records[i]);
        FUZZ_CHECK(row.timeKey == records[i].left(5), "record", records[i], "timeKey", row.timeKey);
        const QString rest = records[i].mid(9);
        FUZZ_CHECK(rest.contains(row.message), "record", records[i], "message", row.message);
        FUZZ_CHECK(!row.message.startsWith(u' ') && !row.message.endsWith(u' '), "record", records[i], "message",
                   row.message);
        if (!rest.trimmed().isEmpty())
            FUZZ_CHECK(!row.message.isEmpty(), "record", records[i]);
    }

    // Loaded from the bytes, as Kotodoke loads its file: the same records, and each minute's index
    // finds the records of that minute.
    AlarmTable loaded;
    loaded.loadBytes(bytes);
    FUZZ_CHECK(loaded.DataLines() == records, "text", text);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString key = AlarmTable::splitRecord(records[i]).timeKey;
        const std::vector<quint32> found = loaded.recordsWithKey(key);
        FUZZ_CHECK(std::find(found.begin(), found.end(), quint32(i)) != found.end(), "record", records[i]);
    }

    // The writer puts each record on a line of its own in CP932 with CR LF; reading that back must
    // give the same records, whatever they hold.
    QByteArray written;
    for (const QString& r : records) {
        const TextFile::Encoded e = TextFile::encode(r);
        if (e.unencodable)
            return 0;
        written += e.bytes + "\r\n";
    }
    const TextFile::Decoded back = TextFile::decode(written);
    // Known: CP932 that happens to be valid UTF-8 is read as UTF-8 (kept in tst_fuzzfindings).
    if (back.encoding == TextFile::Encoding::Utf8)
        return 0;
    FUZZ_CHECK(!back.hadInvalidBytes, "written", written);
    const QStringList again = splitRecords(back.text);
    FUZZ_CHECK(again == records, "text", text, "written", written);
    return 0;
}
