// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpeechQueue.h"

#include <QElapsedTimer>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kanetoki::speech;
using kanetoki::VoiceSettings;

namespace {

// What the fake stages saw, in order, from any thread.
struct Log
{
    std::mutex mutex;
    std::condition_variable changed;
    QStringList events; // "read:<text>", "begin", "finish", "stop", "cut", "factory", "held", "endless"
    QStringList played; // the reading of each finished text
    int overlaps = 0; // a begin while another text was still playing
    bool playing = false;
    std::thread::id factoryThread;
    std::vector<qint16> current;
    std::vector<double> speeds; // of each text synthesised, spoken or rendered ahead

    void add(const QString& event)
    {
        std::lock_guard lock(mutex);
        events << event;
        changed.notify_all();
    }

    bool waitFor(const QString& event, int timeoutMs = 5000)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return events.contains(event); });
    }
};

// Each reading is its text; punctuation alone reads as nothing. The sound of a text is one chunk of
// 10 samples per character, each sample holding the character, so a test can tell whether it came
// whole and in order.
class FakeEngine : public SpeechEngine
{
public:
    FakeEngine(Log& log, std::function<bool()> endless = {})
        : m_log(log)
        , m_endless(std::move(endless))
    { }

    QString reading(const QString& text) const override
    {
        m_log.add(QStringLiteral("read:") + text);
        QString r = text;
        r.remove(u'、');
        r.remove(u'。');
        return r.trimmed();
    }

    int sampleRate() const override { return 22050; }
    void setVoice(const VoiceSettings& v) override
    {
        voice = v;
        std::lock_guard lock(m_log.mutex);
        m_log.speeds.push_back(v.speed);
    }

    QString synthesise(const QString& text, const PcmSink& sink) override
    {
        const QString r = reading(text);
        if (!failure.isEmpty())
            return failure;
        for (QChar c : r) {
            const std::vector<qint16> chunk(10, qint16(c.unicode()));
            if (!sink(PcmChunk(chunk)))
                return {};
        }
        // Stands for a very long text: goes on until told to stop.
        bool going = false;
        while ((m_endless && m_endless()) || (!endlessOnly.isEmpty() && r == endlessOnly)) {
            if (!going) {
                going = true;
                m_log.add(QStringLiteral("endless")); // the whole text is out, and more is coming
            }
            const std::vector<qint16> chunk(10, 0);
            if (!sink(PcmChunk(chunk)))
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return {};
    }

    QString failure;
    QString endlessOnly; // this reading alone goes on until told to stop
    VoiceSettings voice;

private:
    Log& m_log;
    std::function<bool()> m_endless;
};

class FakeAudio : public AudioOut
{
public:
    explicit FakeAudio(Log& log)
        : m_log(log)
    { }

    QString begin(int) override
    {
        std::lock_guard lock(m_log.mutex);
        m_log.events << QStringLiteral("begin");
        if (m_log.playing)
            ++m_log.overlaps;
        m_log.playing = true;
        m_log.current.clear();
        m_cut = false;
        m_log.changed.notify_all();
        return beginFailure;
    }

    bool write(PcmChunk samples) override
    {
        std::lock_guard lock(m_log.mutex);
        if (m_stopped || m_cut)
            return false;
        m_log.current.insert(m_log.current.end(), samples.begin(), samples.end());
        return true;
    }

    QString finish() override
    {
        std::unique_lock lock(m_log.mutex);
        QString text;
        for (std::size_t i = 0; i < m_log.current.size(); i += 10)
            text.append(QChar(char16_t(m_log.current[i])));
        // Stands for the time the sound takes to be heard; a held text plays until stop() or cut().
        if (holdEachText || (!holdOnly.isEmpty() && text == holdOnly)) {
            m_log.events << QStringLiteral("held"); // the whole text is playing
            m_log.changed.notify_all();
            m_log.changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopped || m_cut; });
        } else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        m_log.played << text;
        m_log.events << QStringLiteral("finish");
        m_log.playing = false;
        m_log.changed.notify_all();
        return finishFailure;
    }

    void stop() override
    {
        std::lock_guard lock(m_log.mutex);
        m_stopped = true;
        m_log.events << QStringLiteral("stop");
        m_log.changed.notify_all();
    }

    void cut() override
    {
        std::lock_guard lock(m_log.mutex);
        m_cut = true;
        m_log.events << QStringLiteral("cut");
        m_log.changed.notify_all();
    }

    QString beginFailure;
    QString finishFailure;
    bool holdEachText = false;
    QString holdOnly; // this text alone plays until stop() or cut()

private:
    Log& m_log;
    bool m_stopped = false;
    bool m_cut = false;
};

struct Options
{
    QString factoryFailure; // the factory fails with this message ...
    int factoryFailures = 0; // ... this many times, then works
    QString beginFailure;
    QString synthFailure;
    QString finishFailure;
    bool holdEachText = false;
    std::function<bool()> endless;
    QString holdOnly; // this text alone plays until stopped or cut
    QString endlessOnly; // this text alone is synthesised until stopped or cut
};

SpeechQueue::StagesFactory fakeStages(Log& log, Options options)
{
    auto failuresLeft = std::make_shared<int>(options.factoryFailures);
    return [&log, options, failuresLeft]() -> std::variant<SpeechQueue::Stages, QString> {
        {
            std::lock_guard lock(log.mutex);
            log.factoryThread = std::this_thread::get_id();
        }
        log.add(QStringLiteral("factory"));
        if (*failuresLeft > 0) {
            --*failuresLeft;
            return options.factoryFailure;
        }
        auto engine = std::make_unique<FakeEngine>(log, options.endless);
        engine->failure = options.synthFailure;
        engine->endlessOnly = options.endlessOnly;
        auto audio = std::make_unique<FakeAudio>(log);
        audio->beginFailure = options.beginFailure;
        audio->finishFailure = options.finishFailure;
        audio->holdEachText = options.holdEachText;
        audio->holdOnly = options.holdOnly;
        return SpeechQueue::Stages {std::move(engine), std::move(audio)};
    };
}

struct Reports
{
    std::mutex mutex;
    QStringList messages;
    SpeechQueue::Reporter reporter()
    {
        return [this](const QString& m) {
            std::lock_guard lock(mutex);
            messages << m;
        };
    }
    QStringList all()
    {
        std::lock_guard lock(mutex);
        return messages;
    }
};

} // namespace

class TestSpeechQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void burstIsSpokenInOrderWholeAndApart()
    {
        Log log;
        Reports reports;
        SpeechQueue queue(fakeStages(log, {}), reports.reporter());
        QStringList texts;
        for (int i = 0; i < 50; ++i)
            texts << QStringLiteral("アラーム%1番").arg(i);
        for (const QString& t : texts)
            queue.enqueue(t);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(20)));

        QCOMPARE(log.played, texts);
        QCOMPARE(log.overlaps, 0);
        QCOMPARE(log.events.count(QStringLiteral("begin")), 50);
        QCOMPARE(log.events.count(QStringLiteral("finish")), 50);
        QCOMPARE(log.events.count(QStringLiteral("factory")), 1);
        QVERIFY(reports.all().isEmpty());
    }

    // Texts enqueued from several threads at once are each spoken once, whole.
    void concurrentCallersLoseNothing()
    {
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        std::vector<std::thread> callers;
        for (int c = 0; c < 4; ++c) {
            callers.emplace_back([&queue, c] {
                for (int i = 0; i < 20; ++i)
                    queue.enqueue(QStringLiteral("%1-%2").arg(c).arg(i));
            });
        }
        for (auto& t : callers)
            t.join();
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(20)));
        QCOMPARE(log.played.size(), 80);
        QCOMPARE(log.overlaps, 0);
        for (int c = 0; c < 4; ++c) {
            QStringList mine;
            for (const QString& p : log.played) {
                if (p.startsWith(QString::number(c) + u'-'))
                    mine << p;
            }
            QStringList expected;
            for (int i = 0; i < 20; ++i)
                expected << QStringLiteral("%1-%2").arg(c).arg(i);
            QCOMPARE(mine, expected);
        }
    }

    // Nothing is loaded before the first text, and then not on the caller's thread; enqueue returns
    // even while the engine is still loading.
    void engineLoadsLazilyOnTheWorker()
    {
        Log log;
        std::mutex gate;
        std::unique_lock held(gate);
        auto inner = fakeStages(log, {});
        SpeechQueue queue(
            [&]() {
                std::lock_guard wait(gate); // loading takes until the test lets it finish
                return inner();
            },
            [](const QString&) {});
        QVERIFY(log.events.isEmpty());

        queue.enqueue(QStringLiteral("、"));
        queue.enqueue(QStringLiteral("シチジデス"));
        QVERIFY(log.events.isEmpty()); // still loading, and the caller is not held up
        held.unlock();
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));

        QVERIFY(log.factoryThread != std::this_thread::get_id());
        QCOMPARE(log.events.count(QStringLiteral("factory")), 1);
        // The warm-up comma is read but plays nothing.
        QCOMPARE(
            log.events.mid(0, 3),
            (QStringList {QStringLiteral("factory"), QStringLiteral("read:、"), QStringLiteral("read:シチジデス")}));
        QCOMPARE(log.played, QStringList {QStringLiteral("シチジデス")});
    }

    void nothingToSayPlaysNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << QStringLiteral("、");
        QTest::newRow("full stop") << QStringLiteral("。");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << QStringLiteral("   ");
    }

    void nothingToSayPlaysNothing()
    {
        QFETCH(QString, text);
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.enqueue(text);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(QStringLiteral("begin")), 0);
        QVERIFY(log.played.isEmpty());
    }

    // A failing stage is reported once however many texts come, never blocks the queue, and the
    // texts after it are still tried.
    void failureReportedOnce_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("expectedBegins");
        QTest::newRow("engine cannot load") << QStringLiteral("factory") << 0;
        QTest::newRow("no device") << QStringLiteral("begin") << 3;
        QTest::newRow("synthesis fails") << QStringLiteral("synth") << 0;
        QTest::newRow("device fails while playing") << QStringLiteral("finish") << 3;
    }

    void failureReportedOnce()
    {
        QFETCH(QString, stage);
        QFETCH(int, expectedBegins);
        const QString message = QStringLiteral("broken ") + stage;
        Options options;
        if (stage == u"factory")
            options.factoryFailure = message, options.factoryFailures = 1000;
        else if (stage == u"begin")
            options.beginFailure = message;
        else if (stage == u"synth")
            options.synthFailure = message;
        else
            options.finishFailure = message;

        Log log;
        Reports reports;
        SpeechQueue queue(fakeStages(log, options), reports.reporter());
        for (int i = 0; i < 3; ++i)
            queue.enqueue(QStringLiteral("テキスト"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(reports.all(), QStringList {message});
        QCOMPARE(queue.problemCount(), 1);
        QCOMPARE(log.events.count(QStringLiteral("begin")), expectedBegins);
        QCOMPARE(log.events.count(QStringLiteral("read:テキスト")), stage == u"factory" ? 0 : 3);
        if (stage == u"factory")
            QCOMPARE(log.events.count(QStringLiteral("factory")), 3); // tried again for each text
    }

    // An engine that could not load at first (say, a dictionary being installed) is used once it can.
    void engineRetriedForTheNextText()
    {
        Log log;
        Reports reports;
        Options options;
        options.factoryFailure = QStringLiteral("no dictionary");
        options.factoryFailures = 1;
        SpeechQueue queue(fakeStages(log, options), reports.reporter());
        queue.enqueue(QStringLiteral("イチ"));
        queue.enqueue(QStringLiteral("ニ"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(reports.all(), QStringList {QStringLiteral("no dictionary")});
        QCOMPARE(log.played, QStringList {QStringLiteral("ニ")});
    }

    // Quitting cuts the text being played and drops the rest, promptly.
    void shutdownStopsAtOnce_data()
    {
        QTest::addColumn<bool>("whilePlaying"); // else while synthesising
        QTest::newRow("while playing") << true;
        QTest::newRow("while synthesising") << false;
    }

    void shutdownStopsAtOnce()
    {
        QFETCH(bool, whilePlaying);
        Log log;
        Options options;
        options.holdEachText = whilePlaying;
        if (!whilePlaying)
            options.endless = [] { return true; };
        SpeechQueue queue(fakeStages(log, options), [](const QString&) {});
        queue.enqueue(QStringLiteral("イチ"));
        queue.enqueue(QStringLiteral("ニ"));
        queue.enqueue(QStringLiteral("サン"));
        QVERIFY(log.waitFor(QStringLiteral("begin")));

        QElapsedTimer timer;
        timer.start();
        queue.shutdown();
        QVERIFY2(timer.elapsed() < 2000, "shutdown hung"); // a hang guard, not a speed figure
        QCOMPARE(log.events.count(QStringLiteral("stop")), 1);
        QCOMPARE(log.events.count(QStringLiteral("begin")), 1);
        QVERIFY(!log.events.contains(QStringLiteral("read:ニ")));

        queue.shutdown(); // twice is fine
        queue.enqueue(QStringLiteral("ヨン"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(1)));
        QVERIFY(!log.events.contains(QStringLiteral("read:ヨン")));
    }

    // A cancelled group's text is cut where it is and its waiting texts dropped; the other groups'
    // texts are spoken whole, in order, the next one at once.
    void cancelCutsItsGroupOnly_data()
    {
        QTest::addColumn<bool>("whilePlaying"); // else while synthesising
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<bool>("cut"); // the text being spoken is cut
        QTest::addColumn<QStringList>("after"); // spoken after it

        // Queued: ナガイ (group 1, never ends by itself), ツギ (1), ジホウ (2), ホカ (0).
        QTest::newRow("its group, while playing")
            << true << 1 << true << QStringList {QStringLiteral("ジホウ"), QStringLiteral("ホカ")};
        QTest::newRow("its group, while synthesising")
            << false << 1 << true << QStringList {QStringLiteral("ジホウ"), QStringLiteral("ホカ")};
        QTest::newRow("every group") << true << int(SpeechQueue::anyGroup) << true << QStringList {};
        // Group 1 is cancelled afterwards, to end the held text.
        QTest::newRow("a group not being spoken: the current text goes on")
            << true << 2 << false << QStringList {QStringLiteral("ホカ")};
    }

    void cancelCutsItsGroupOnly()
    {
        QFETCH(bool, whilePlaying);
        QFETCH(int, cancelled);
        QFETCH(bool, cut);
        QFETCH(QStringList, after);

        Log log;
        Options options;
        if (whilePlaying)
            options.holdOnly = QStringLiteral("ナガイ");
        else
            options.endlessOnly = QStringLiteral("ナガイ");
        SpeechQueue queue(fakeStages(log, options), [](const QString&) {});
        queue.enqueue(QStringLiteral("ナガイ"), 1);
        queue.enqueue(QStringLiteral("ツギ"), 1);
        queue.enqueue(QStringLiteral("ジホウ"), 2);
        queue.enqueue(QStringLiteral("ホカ"));
        // Cancelled once the whole long text is out: a cancel at its first sound would leave a
        // remnant ("", "ナ") that is neither the long text nor one spoken after it.
        QVERIFY(log.waitFor(whilePlaying ? QStringLiteral("held") : QStringLiteral("endless")));
        queue.cancel(cancelled);
        if (!cut) {
            QVERIFY(!queue.waitUntilIdle(std::chrono::milliseconds(100)));
            QVERIFY(!log.events.contains(QStringLiteral("cut")));
            queue.cancel(1);
        }
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(5)));

        QStringList afterCut = log.played;
        afterCut.removeIf([](const QString& p) { return p.startsWith(QStringLiteral("ナガイ")); });
        QCOMPARE(afterCut, after);
        QVERIFY(log.events.contains(QStringLiteral("cut")));
        QVERIFY(!log.events.contains(QStringLiteral("read:ツギ")));
        QCOMPARE(log.overlaps, 0);
        QVERIFY(!log.events.contains(QStringLiteral("stop")));

        // The queue goes on as before: a text of the cancelled group is spoken whole.
        queue.enqueue(QStringLiteral("アト"), cancelled == SpeechQueue::anyGroup ? 0 : cancelled);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(5)));
        QCOMPARE(log.played.last(), QStringLiteral("アト"));
    }

    // A text rendered ahead is played from memory, as it would have been synthesised; a new voice
    // renders it again, and a text spoken with a voice of its own is synthesised with that one.
    void preparedTextPlaysFromMemory()
    {
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.prepare({QStringLiteral("アラーム"), QStringLiteral("ジホー"), QStringLiteral("アラーム")});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 1);
        QCOMPARE(log.events.count(QStringLiteral("read:ジホー")), 1);
        QCOMPARE(log.events.count(QStringLiteral("begin")), 0); // rendering ahead plays nothing

        queue.enqueue(QStringLiteral("アラーム"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.played, QStringList {QStringLiteral("アラーム")});
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 1);

        queue.setVoice({VoiceSettings::Engine::Natural, 1.5, 100});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 2);
        QCOMPARE(log.speeds.back(), 1.5);
        queue.enqueue(QStringLiteral("アラーム"), {VoiceSettings::Engine::Natural, 0.5, 100});
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 3);
        QCOMPARE(log.speeds.back(), 0.5);
        queue.enqueue(QStringLiteral("アラーム"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 3);
        QCOMPARE(log.played.size(), 3);
        QCOMPARE(log.played.back(), QStringLiteral("アラーム"));

        // Texts no longer named are not rendered again.
        queue.prepare({});
        queue.setVoice({VoiceSettings::Engine::Natural, 1.0, 100});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 3);
    }

    // The sound of a text no longer named is let go when the texts are named anew, not kept until
    // something is next spoken or rendered: speaking it then synthesises it afresh.
    void soundNoLongerNamedIsDropped()
    {
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.prepare({QStringLiteral("アラーム"), QStringLiteral("ジホー")});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        queue.prepare({QStringLiteral("ジホー")});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        queue.enqueue(QStringLiteral("アラーム"));
        queue.enqueue(QStringLiteral("ジホー"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.played, (QStringList {QStringLiteral("アラーム"), QStringLiteral("ジホー")}));
        QCOMPARE(log.events.count(QStringLiteral("read:アラーム")), 2);
        QCOMPARE(log.events.count(QStringLiteral("read:ジホー")), 1); // still named: from memory
    }

    // The volume scales what reaches the sound output, rendered ahead or not.
    void volumeScalesTheSound()
    {
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.setVoice({VoiceSettings::Engine::Natural, 1.0, 50});
        queue.enqueue(QStringLiteral("ア"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.current, std::vector<qint16>(10, qint16(u'ア' / 2)));
        queue.prepare({QStringLiteral("イ")});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        queue.enqueue(QStringLiteral("イ"), {VoiceSettings::Engine::Natural, 1.0, 0});
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.current, std::vector<qint16>(10, 0));
    }

    // Rendering ahead gives way at once to a text that is to be spoken now.
    void renderingAheadGivesWay()
    {
        Log log;
        Options options;
        // Every synthesis goes on until a text has begun to play.
        options.endless = [&log] {
            std::lock_guard lock(log.mutex);
            return !log.events.contains(QStringLiteral("begin"));
        };
        SpeechQueue queue(fakeStages(log, options), [](const QString&) {});
        queue.prepare({QStringLiteral("ナガイ")});
        QVERIFY(log.waitFor(QStringLiteral("read:ナガイ")));
        queue.enqueue(QStringLiteral("ニ"));
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.played.value(0), QStringLiteral("ニ"));
    }

    // A text given while the sound is held opens its output and waits there with nothing written:
    // the release lets it be heard, a cancel drops it, and a release that never comes holds it up
    // for maxSoundHold at most.
    void heldSoundWaitsWithItsOutputOpen_data()
    {
        QTest::addColumn<QString>("then"); // release, cancel, nothing
        QTest::addColumn<QStringList>("played");
        QTest::newRow("released") << "release" << QStringList {QStringLiteral("オキロ")};
        QTest::newRow("cancelled while held") << "cancel" << QStringList {QString()};
        QTest::newRow("never released") << "nothing" << QStringList {QStringLiteral("オキロ")};
    }

    void heldSoundWaitsWithItsOutputOpen()
    {
        QFETCH(QString, then);
        QFETCH(QStringList, played);
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.holdSound();
        queue.enqueue(QStringLiteral("オキロ"), 1);
        QVERIFY(log.waitFor(QStringLiteral("begin")));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        {
            std::lock_guard lock(log.mutex);
            QVERIFY(log.current.empty());
            QVERIFY(!log.events.contains(QStringLiteral("finish")));
        }
        if (then == QLatin1String("release"))
            queue.releaseSound();
        else if (then == QLatin1String("cancel"))
            queue.cancel(1);
        const auto limit
            = then == QLatin1String("nothing") ? SpeechQueue::maxSoundHold * 10 : SpeechQueue::maxSoundHold / 2;
        QVERIFY(queue.waitUntilIdle(limit));
        QCOMPARE(log.played, played);
        // Once released, the next text is not held.
        queue.releaseSound();
        queue.enqueue(QStringLiteral("ツギ"));
        QVERIFY(queue.waitUntilIdle(SpeechQueue::maxSoundHold / 2));
        QCOMPARE(log.played.back(), QStringLiteral("ツギ"));
    }

    // While loading is deferred nothing is made, spoken or rendered; the texts wait and come once it
    // is no longer deferred, in order. A shutdown in the meantime ends at once.
    void deferredLoadingKeepsTheTextsWaiting()
    {
        Log log;
        {
            SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
            queue.setLoadingDeferred(true);
            queue.enqueue(QStringLiteral("、"));
            queue.prepare({QStringLiteral("アラーム")});
            queue.enqueue(QStringLiteral("ジホー"));
            QVERIFY(!queue.waitUntilIdle(std::chrono::milliseconds(100)));
            QVERIFY(log.events.isEmpty());
            queue.setLoadingDeferred(false);
            QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
            QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
            QCOMPARE(log.events.count(QStringLiteral("factory")), 1);
            QCOMPARE(log.played, QStringList {QStringLiteral("ジホー")});
            QVERIFY(log.events.contains(QStringLiteral("read:アラーム")));
        }
        Log untouched;
        SpeechQueue queue(fakeStages(untouched, {}), [](const QString&) {});
        queue.setLoadingDeferred(true);
        queue.enqueue(QStringLiteral("ジホー"));
        queue.shutdown();
        QVERIFY(untouched.events.isEmpty());
    }

    void shutdownWhenNothingWasSpoken()
    {
        Log log;
        {
            SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
            queue.shutdown();
            queue.shutdown();
        }
        {
            // Destroyed without shutdown, with work still queued: joins cleanly.
            SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
            for (int i = 0; i < 5; ++i)
                queue.enqueue(QStringLiteral("テキスト"));
        }
        QVERIFY(log.events.count(QStringLiteral("factory")) <= 1);
    }
};

QTEST_GUILESS_MAIN(TestSpeechQueue)
#include "tst_speechqueue.moc"
