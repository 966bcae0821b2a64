#include "SpeechQueue.h"

#include <QElapsedTimer>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kanetoki::speech;
using kanetoki::VoiceSettings;
using namespace Qt::StringLiterals;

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
        m_log.add(u"read:"_s + text);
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
                m_log.add(u"endless"_s); // the whole text is out, and more is coming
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
        m_log.events << u"begin"_s;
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
            m_log.events << u"held"_s; // the whole text is playing
            m_log.changed.notify_all();
            m_log.changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_stopped || m_cut; });
        } else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        m_log.played << text;
        m_log.events << u"finish"_s;
        m_log.playing = false;
        m_log.changed.notify_all();
        return finishFailure;
    }

    void stop() override
    {
        std::lock_guard lock(m_log.mutex);
        m_stopped = true;
        m_log.events << u"stop"_s;
        m_log.changed.notify_all();
    }

    void cut() override
    {
        std::lock_guard lock(m_log.mutex);
        m_cut = true;
        m_log.events << u"cut"_s;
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
        log.add(u"factory"_s);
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
            texts << u"アラーム%1番"_s.arg(i);
        for (const QString& t : texts)
            queue.enqueue(t);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(20)));

        QCOMPARE(log.played, texts);
        QCOMPARE(log.overlaps, 0);
        QCOMPARE(log.events.count(u"begin"_s), 50);
        QCOMPARE(log.events.count(u"finish"_s), 50);
        QCOMPARE(log.events.count(u"factory"_s), 1);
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
                    queue.enqueue(u"%1-%2"_s.arg(c).arg(i));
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
                expected << u"%1-%2"_s.arg(c).arg(i);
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

        queue.enqueue(u"、"_s);
        queue.enqueue(u"シチジデス"_s);
        QVERIFY(log.events.isEmpty()); // still loading, and the caller is not held up
        held.unlock();
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));

        QVERIFY(log.factoryThread != std::this_thread::get_id());
        QCOMPARE(log.events.count(u"factory"_s), 1);
        // The warm-up comma is read but plays nothing.
        QCOMPARE(log.events.mid(0, 3), (QStringList {u"factory"_s, u"read:、"_s, u"read:シチジデス"_s}));
        QCOMPARE(log.played, QStringList {u"シチジデス"_s});
    }

    void nothingToSayPlaysNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("comma") << u"、"_s;
        QTest::newRow("full stop") << u"。"_s;
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces") << u"   "_s;
    }

    void nothingToSayPlaysNothing()
    {
        QFETCH(QString, text);
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.enqueue(text);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(u"begin"_s), 0);
        QVERIFY(log.played.isEmpty());
    }

    // A failing stage is reported once however many texts come, never blocks the queue, and the
    // texts after it are still tried.
    void failureReportedOnce_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("expectedBegins");
        QTest::newRow("engine cannot load") << u"factory"_s << 0;
        QTest::newRow("no device") << u"begin"_s << 3;
        QTest::newRow("synthesis fails") << u"synth"_s << 0;
        QTest::newRow("device fails while playing") << u"finish"_s << 3;
    }

    void failureReportedOnce()
    {
        QFETCH(QString, stage);
        QFETCH(int, expectedBegins);
        const QString message = u"broken "_s + stage;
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
            queue.enqueue(u"テキスト"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(reports.all(), QStringList {message});
        QCOMPARE(queue.problemCount(), 1);
        QCOMPARE(log.events.count(u"begin"_s), expectedBegins);
        QCOMPARE(log.events.count(u"read:テキスト"_s), stage == u"factory" ? 0 : 3);
        if (stage == u"factory")
            QCOMPARE(log.events.count(u"factory"_s), 3); // tried again for each text
    }

    // An engine that could not load at first (say, a dictionary being installed) is used once it can.
    void engineRetriedForTheNextText()
    {
        Log log;
        Reports reports;
        Options options;
        options.factoryFailure = u"no dictionary"_s;
        options.factoryFailures = 1;
        SpeechQueue queue(fakeStages(log, options), reports.reporter());
        queue.enqueue(u"イチ"_s);
        queue.enqueue(u"ニ"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(reports.all(), QStringList {u"no dictionary"_s});
        QCOMPARE(log.played, QStringList {u"ニ"_s});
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
        queue.enqueue(u"イチ"_s);
        queue.enqueue(u"ニ"_s);
        queue.enqueue(u"サン"_s);
        QVERIFY(log.waitFor(u"begin"_s));

        QElapsedTimer timer;
        timer.start();
        queue.shutdown();
        QVERIFY2(timer.elapsed() < 2000, "shutdown hung"); // a hang guard, not a speed figure
        QCOMPARE(log.events.count(u"stop"_s), 1);
        QCOMPARE(log.events.count(u"begin"_s), 1);
        QVERIFY(!log.events.contains(u"read:ニ"_s));

        queue.shutdown(); // twice is fine
        queue.enqueue(u"ヨン"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(1)));
        QVERIFY(!log.events.contains(u"read:ヨン"_s));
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
        QTest::newRow("its group, while playing") << true << 1 << true << QStringList {u"ジホウ"_s, u"ホカ"_s};
        QTest::newRow("its group, while synthesising") << false << 1 << true << QStringList {u"ジホウ"_s, u"ホカ"_s};
        QTest::newRow("every group") << true << int(SpeechQueue::anyGroup) << true << QStringList {};
        // Group 1 is cancelled afterwards, to end the held text.
        QTest::newRow("a group not being spoken: the current text goes on")
            << true << 2 << false << QStringList {u"ホカ"_s};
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
            options.holdOnly = u"ナガイ"_s;
        else
            options.endlessOnly = u"ナガイ"_s;
        SpeechQueue queue(fakeStages(log, options), [](const QString&) {});
        queue.enqueue(u"ナガイ"_s, 1);
        queue.enqueue(u"ツギ"_s, 1);
        queue.enqueue(u"ジホウ"_s, 2);
        queue.enqueue(u"ホカ"_s);
        // Cancelled once the whole long text is out: a cancel at its first sound would leave a
        // remnant ("", "ナ") that is neither the long text nor one spoken after it.
        QVERIFY(log.waitFor(whilePlaying ? u"held"_s : u"endless"_s));
        queue.cancel(cancelled);
        if (!cut) {
            QVERIFY(!queue.waitUntilIdle(std::chrono::milliseconds(100)));
            QVERIFY(!log.events.contains(u"cut"_s));
            queue.cancel(1);
        }
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(5)));

        QStringList afterCut = log.played;
        afterCut.removeIf([](const QString& p) { return p.startsWith(u"ナガイ"_s); });
        QCOMPARE(afterCut, after);
        QVERIFY(log.events.contains(u"cut"_s));
        QVERIFY(!log.events.contains(u"read:ツギ"_s));
        QCOMPARE(log.overlaps, 0);
        QVERIFY(!log.events.contains(u"stop"_s));

        // The queue goes on as before: a text of the cancelled group is spoken whole.
        queue.enqueue(u"アト"_s, cancelled == SpeechQueue::anyGroup ? 0 : cancelled);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(5)));
        QCOMPARE(log.played.last(), u"アト"_s);
    }

    // A text rendered ahead is played from memory, as it would have been synthesised; a new voice
    // renders it again, and a text spoken with a voice of its own is synthesised with that one.
    void preparedTextPlaysFromMemory()
    {
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.prepare({u"アラーム"_s, u"ジホー"_s, u"アラーム"_s});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(u"read:アラーム"_s), 1);
        QCOMPARE(log.events.count(u"read:ジホー"_s), 1);
        QCOMPARE(log.events.count(u"begin"_s), 0); // rendering ahead plays nothing

        queue.enqueue(u"アラーム"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.played, QStringList {u"アラーム"_s});
        QCOMPARE(log.events.count(u"read:アラーム"_s), 1);

        queue.setVoice({VoiceSettings::Engine::Natural, 1.5, 100});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(u"read:アラーム"_s), 2);
        QCOMPARE(log.speeds.back(), 1.5);
        queue.enqueue(u"アラーム"_s, {VoiceSettings::Engine::Natural, 0.5, 100});
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(u"read:アラーム"_s), 3);
        QCOMPARE(log.speeds.back(), 0.5);
        queue.enqueue(u"アラーム"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(u"read:アラーム"_s), 3);
        QCOMPARE(log.played.size(), 3);
        QCOMPARE(log.played.back(), u"アラーム"_s);

        // Texts no longer named are not rendered again.
        queue.prepare({});
        queue.setVoice({VoiceSettings::Engine::Natural, 1.0, 100});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        QCOMPARE(log.events.count(u"read:アラーム"_s), 3);
    }

    // The volume scales what reaches the sound output, rendered ahead or not.
    void volumeScalesTheSound()
    {
        Log log;
        SpeechQueue queue(fakeStages(log, {}), [](const QString&) {});
        queue.setVoice({VoiceSettings::Engine::Natural, 1.0, 50});
        queue.enqueue(u"ア"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.current, std::vector<qint16>(10, qint16(u'ア' / 2)));
        queue.prepare({u"イ"_s});
        QVERIFY(queue.waitUntilPrepared(std::chrono::seconds(10)));
        queue.enqueue(u"イ"_s, {VoiceSettings::Engine::Natural, 1.0, 0});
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
            return !log.events.contains(u"begin"_s);
        };
        SpeechQueue queue(fakeStages(log, options), [](const QString&) {});
        queue.prepare({u"ナガイ"_s});
        QVERIFY(log.waitFor(u"read:ナガイ"_s));
        queue.enqueue(u"ニ"_s);
        QVERIFY(queue.waitUntilIdle(std::chrono::seconds(10)));
        QCOMPARE(log.played.value(0), u"ニ"_s);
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
                queue.enqueue(u"テキスト"_s);
        }
        QVERIFY(log.events.count(u"factory"_s) <= 1);
    }
};

QTEST_GUILESS_MAIN(TestSpeechQueue)
#include "tst_speechqueue.moc"
