// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Speaker.h"

#include <QElapsedTimer>
#include <QTest>

// The process-wide Speaker with the real engine, and no sound server reachable (nothing is played
// aloud by the tests). What matters here: callers are never held up, and quitting is clean.
class TestSpeaker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { qputenv("PULSE_SERVER", "unix:/nonexistent/kanetoki-test/native"); }

    void callersAreNeverHeldUp()
    {
        kanetoki::Speaker form1;
        kanetoki::Speaker form10;
        QElapsedTimer timer;
        timer.start();
        form1.SpeakText(QStringLiteral("、")); // the warm-up: starts the engine on the worker
        for (int i = 0; i < 25; ++i) {
            form1.SpeakText(QStringLiteral("%1時です").arg(i % 24));
            form10.SpeakText(QStringLiteral("07:30     起きろ"));
        }
        // Loose hang guard: loading the dictionary and voice happens elsewhere, so the calls are
        // queue pushes.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    }

    void shutdownIsPromptAndFinal()
    {
        kanetoki::Speaker speaker;
        for (int i = 0; i < 10; ++i)
            speaker.SpeakText(QStringLiteral("七時三十分、起きる時間です"));
        QElapsedTimer timer;
        timer.start();
        kanetoki::Speaker::shutdown();
        QVERIFY2(timer.elapsed() < 2000, "shutdown hung");
        kanetoki::Speaker::shutdown();
        speaker.SpeakText(QStringLiteral("もう一度")); // after quitting: ignored, no new worker
        kanetoki::Speaker::shutdown();
    }
};

QTEST_GUILESS_MAIN(TestSpeaker)
#include "tst_speaker.moc"
