// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioOutWav.h"
#include "SoundOutputs.h"
#include "SpeechQueue.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <mutex>

using namespace kanetoki::speech;
using namespace kanetoki::speech::soundtest;
using namespace Qt::StringLiterals; // _ba

namespace {

// Reads four bytes from offset at without a bounds check, so the caller must know that b reaches
// at + 4. wavHeader compares the size with 44 first; its last read, at 40, ends exactly there.
quint32 le32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 le16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// Sample i is from + 7 * i - 3000, so neighbours differ and a lost, repeated or swapped piece
// shows up in a byte comparison. ramp(1000) runs from -3000 to 3993, ramp(333, 500) from -2500 to
// -176. With from at 0, n may go up to 5110 before the values leave the range of qint16.
std::vector<qint16> ramp(int n, int from = 0)
{
    std::vector<qint16> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = qint16(from + i * 7 - 3000);
    return v;
}

// The expected data bytes of a WAV file, converted sample by sample so that the result is the same
// on a big-endian host: -3000 (0xF448) becomes 48 F4.
QByteArray leBytes(const std::vector<qint16>& samples)
{
    QByteArray out;
    for (qint16 s : samples) {
        char b[2];
        qToLittleEndian(s, b);
        out.append(b, 2);
    }
    return out;
}

// Makes a sound for every text, for driving the real device through the queue.
class ToneEngine : public SpeechEngine
{
public:
    QString reading(const QString& text) const override { return text; }
    int sampleRate() const override { return 22050; }
    void setVoice(const kanetoki::VoiceSettings&) override { }
    QString synthesise(const QString& text, const PcmSink& sink) override
    {
        if (text.isEmpty())
            return {};
        // 2205 samples at 22050 Hz make a tenth of a second per text. The vector is a local, so it
        // lives only until this function returns.
        const std::vector<qint16> tone = ramp(2205);
        sink(PcmChunk(tone));
        return {};
    }
};

} // namespace

// The WAV cases compare finished files and headers byte for byte; the device cases run each output
// against a server address where nothing listens, first directly and then behind a SpeechQueue. Qt
// Test runs initTestCase before them all, so the address is set before any output is made.
class TestAudioOut : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // No sound server for this process: the device tests below are about a missing device, and
        // nothing here may make a noise on the machine running the tests.
        qputenv("PULSE_SERVER", "unix:/nonexistent/kanetoki-test/native");
    }

    // Qt Test calls this before wavHeader and runs that once per row. The column names and types
    // must match the QFETCH lines there.
    void wavHeader_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<quint32>("dataBytes");
        QTest::newRow("espeak rate, empty") << 22050 << 0u;
        QTest::newRow("espeak rate, one second") << 22050 << 44100u;
        QTest::newRow("16 kHz") << 16000 << 6u;
        // Above the largest signed 32-bit value, so a size held in an int on the way would show,
        // yet 36 more still fits in 32 bits.
        QTest::newRow("48 kHz, large") << 48000 << 0xF0000000u;
    }

    void wavHeader()
    {
        QFETCH(int, rate);
        QFETCH(quint32, dataBytes);
        const QByteArray h = AudioOutWav::header(rate, dataBytes);
        QCOMPARE(h.size(), 44);
        QCOMPARE(h.mid(0, 4), "RIFF"_ba);
        // The RIFF size leaves out its own eight leading bytes: 44 - 8 = 36, plus the data.
        QCOMPARE(le32(h, 4), 36 + dataBytes);
        QCOMPARE(h.mid(8, 8), "WAVEfmt "_ba);
        QCOMPARE(le32(h, 16), 16u); // fmt chunk size
        QCOMPARE(le16(h, 20), quint16(1)); // PCM
        QCOMPARE(le16(h, 22), quint16(1)); // mono
        QCOMPARE(le32(h, 24), quint32(rate)); // sample rate
        QCOMPARE(le32(h, 28), quint32(rate) * 2); // byte rate
        QCOMPARE(le16(h, 32), quint16(2)); // block align
        QCOMPARE(le16(h, 34), quint16(16)); // bits
        QCOMPARE(h.mid(36, 4), "data"_ba);
        QCOMPARE(le32(h, 40), dataBytes);
    }

    // Texts follow one another in one file, samples little-endian, sizes in the header matching.
    void wavFileHoldsEveryText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.wav"));
        auto created = AudioOutWav::create(path);
        QVERIFY(std::holds_alternative<std::unique_ptr<AudioOutWav>>(created));
        auto& wav = *std::get<std::unique_ptr<AudioOutWav>>(created);
        const auto first = ramp(1000);
        const auto second = ramp(333, 500);
        QVERIFY(wav.begin(22050).isEmpty());
        // The first text goes in as 600 and 400 samples, so a join inside a text is tested as well
        // as the one between texts.
        QVERIFY(wav.write(PcmChunk(first).first(600)));
        QVERIFY(wav.write(PcmChunk(first).subspan(600)));
        QVERIFY(wav.finish().isEmpty());
        QVERIFY(wav.begin(22050).isEmpty());
        QVERIFY(wav.write(PcmChunk(second)));
        QVERIFY(wav.finish().isEmpty());
        QVERIFY(!QFile::exists(path)); // nothing in place until it is complete
        QVERIFY(wav.close().isEmpty());

        const QByteArray bytes = kanetoki::test::readBytes(path);
        QCOMPARE(bytes.size(), 44 + 2 * (1000 + 333));
        // The header has to count both texts: 2 * 1333 = 2666 data bytes.
        QCOMPARE(bytes.left(44), AudioOutWav::header(22050, 2 * (1000 + 333)));
        QCOMPARE(bytes.mid(44), leBytes(first) + leBytes(second));
    }

    void wavWithNothingSpokenIsValidAndEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("silent.wav"));
        auto created = AudioOutWav::create(path);
        QVERIFY(std::holds_alternative<std::unique_ptr<AudioOutWav>>(created));
        QVERIFY(std::get<std::unique_ptr<AudioOutWav>>(created)->close().isEmpty());
        // No begin has given a rate here, so the header must carry the default one.
        QCOMPARE(kanetoki::test::readBytes(path), AudioOutWav::header(AudioOutWav::defaultSampleRate, 0));
    }

    void wavUnwritablePathIsAnError_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing directory") << QStringLiteral("no/such/dir/out.wav");
        // The temporary directory itself, which exists but cannot be opened as a file.
        QTest::newRow("a directory") << QStringLiteral(".");
    }

    void wavUnwritablePathIsAnError()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        const QString path = dir.filePath(relative);
        auto created = AudioOutWav::create(path);
        QVERIFY(std::holds_alternative<QString>(created));
        // The message must name the path, so that the user can tell which file failed.
        QVERIFY2(std::get<QString>(created).contains(path), qPrintable(std::get<QString>(created)));
    }

    void wavStopAndRateChange()
    {
        QTemporaryDir dir;
        auto created = AudioOutWav::create(dir.filePath(QStringLiteral("a.wav")));
        auto& wav = *std::get<std::unique_ptr<AudioOutWav>>(created);
        QVERIFY(wav.begin(22050).isEmpty());
        QVERIFY(!wav.begin(16000).isEmpty()); // one file, one rate
        const auto s = ramp(10);
        wav.stop();
        QVERIFY(!wav.write(PcmChunk(s)));
    }

    // No sound server, for either output: a clear message at once, nothing blocks, nothing
    // crashes, and the output can be dropped cleanly.
    void missingDeviceIsReported_data()
    {
        addOutputColumn();
        addOutputRows();
    }

    void missingDeviceIsReported()
    {
        QFETCH(QByteArray, output);
        QElapsedTimer timer;
        timer.start();
        {
            // The inner scope destroys the output before the timer is read, so a destructor that
            // hangs counts too.
            const std::unique_ptr<AudioOut> device = makeOutput(output);
            const QString error = device->begin(22050);
            QVERIFY2(error.contains(QStringLiteral("sound")), qPrintable(error));
            const auto s = ramp(100);
            QVERIFY(!device->write(PcmChunk(s)));
            // finish repeats the error begin gave, so a caller that looks only at the end of a
            // text still learns of it.
            QCOMPARE(device->finish(), error);
            QVERIFY(!device->begin(22050).isEmpty()); // tried afresh for the next text
            device->stop();
            QVERIFY(device->begin(22050).isEmpty()); // after stop: nothing to report, nothing done
            QVERIFY(!device->write(PcmChunk(s)));
        }
        QVERIFY2(timer.elapsed() < 10000, "a missing device blocked"); // a hang guard only
    }

    // Through the queue: several texts, one report, and the queue still drains.
    void missingDeviceReportedOnceByTheQueue_data()
    {
        addOutputColumn();
        addOutputRows();
    }

    void missingDeviceReportedOnceByTheQueue()
    {
        QFETCH(QByteArray, output);
        std::mutex mutex;
        QStringList reports;
        // Declared after mutex and reports, the queue is destroyed before them, so its report
        // callback cannot outlive what it refers to.
        SpeechQueue queue(
            [output]() -> std::variant<SpeechQueue::Stages, QString> {
                return SpeechQueue::Stages {std::make_unique<ToneEngine>(), makeOutput(output)};
            },
            [&](const QString& m) {
                std::lock_guard lock(mutex);
                reports << m;
            });
        for (int i = 0; i < 4; ++i)
            queue.enqueue(QStringLiteral("ア"));
        // Returns false if the queue is still busy after 20 seconds, so a stuck worker fails the
        // test here. The count below is meaningful only once all four texts have been dealt with.
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(20)));
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.first().contains(QStringLiteral("sound")), qPrintable(reports.first()));
        queue.shutdown();
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestAudioOut)
#include "tst_audioout.moc"
