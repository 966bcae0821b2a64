// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the editor with a list of 32 000 alarms: filling the window from the file, saving it,
// and adding one entry into the full list. Prints; never passes or fails.
#include "EditorLogic.h"
#include "Form10.h"

#include "AlarmFile.h"
#include "DataDir.h"
#include "SpeechSink.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kanetoki;

namespace {

constexpr int lineCount = 32000;
constexpr int rounds = 5;

// The window needs somewhere to send its speech; this drops the text, so the run makes no sound
// and no synthesis enters the figures.
class SilentSpeech : public SpeechSink
{
public:
    void SpeakText(const QString&) override { }
};

QStringList sampleLines()
{
    const QStringList messages
        = {QStringLiteral("起きる時間です、顔を洗って"), QStringLiteral("会議 Meeting room 3"),
           QStringLiteral("ごはんにしようかー"), QStringLiteral("薬を飲む"), QStringLiteral("ｶﾞｽの元栓を確認")};
    QStringList lines;
    lines.reserve(lineCount);
    for (int i = 0; i < lineCount; ++i) {
        // A scrambled order, so the fill really sorts.
        const int n = (i * 7919) % lineCount;
        // 7919 shares no factor with 32000, so n takes each value from 0 to 31999 once. For i = 1,
        // n is 7919: 7919 / 60 is 131, hour 11, minute 59, with the fifth message and 7919 at its
        // end. That number makes every line different, though many share a time.
        lines << QString::asprintf("%02d:%02d     ", (n / 60) % 24, n % 60) + messages.at(n % messages.size())
                + QString::number(n);
    }
    return lines;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is made, because Qt picks its platform there. A platform the user
    // has already chosen is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir root;
    const QString dataDir = root.path() + QStringLiteral("/kanetoki");
    if (!root.isValid() || !QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "bench_editor: no temporary directory\n");
        return 1;
    }
    const QString file = alarmFilePath(dataDir);
    // An empty result means the file was written; otherwise it holds the error to print.
    if (MaybeError e = writeAlarmFile(file, sampleLines())) {
        std::fprintf(stderr, "bench_editor: %s\n", qPrintable(e->message()));
        return 1;
    }

    // Declared outside the loop so that it outlives every window that is handed a reference to it.
    SilentSpeech speech;
    std::vector<double> logicFill, logicAdd, windowFill, save, add;
    for (int r = 0; r < rounds; ++r) {
        {
            // The rules alone, without a window, in a block of their own so that this list is
            // freed before the window's is filled.
            EditorLogic logic(EditorVariant::Yoteicho);
            QElapsedTimer t;
            t.start();
            logic.fill(dataDir);
            logicFill.push_back(msSince(t));
            t.restart();
            for (int i = 0; i < 50; ++i)
                logic.add(QStringLiteral("11:30"), QStringLiteral("追加のテスト"));
            // One add is too short to time well, so 50 are timed together and shared out. Two such
            // batches a round give ten figures in five rounds.
            logicAdd.push_back(msSince(t) / 50);
            t.restart();
            for (int i = 0; i < 50; ++i)
                logic.add(QStringLiteral("11:30"), QStringLiteral("追加のテスト"));
            logicAdd.push_back(msSince(t) / 50);
        }

        Form10 form(EditorVariant::Yoteicho, speech, dataDir);
        form.show();
        // The first showing is dealt with before the clock starts, so that only the filling is
        // timed.
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        form.load();
        // Lets the layout and painting that the load has queued run inside the timed part.
        QApplication::processEvents();
        windowFill.push_back(msSince(t));

        // Adds land in the middle of the list, the view attached, as the user's click would.
        constexpr int adds = 50;
        t.restart();
        for (int i = 0; i < adds; ++i) {
            form.Combo1()->setEditText(QStringLiteral("11:30"));
            form.Text1()->setText(QStringLiteral("追加のテスト"));
            // Goes through the button's own handler after both fields are set, so reading the
            // fields and updating the view are part of the cost.
            form.Command1_Click();
            QApplication::processEvents();
        }
        add.push_back(msSince(t) / adds);

        t.restart();
        form.DataSave();
        save.push_back(msSince(t));
        form.hide();
    }

    std::printf("bench_editor: %d lines, median of %d rounds\n", lineCount, rounds);
    std::printf("  fill the list from the file (rules only)     %8.2f ms\n", median(logicFill));
    std::printf("  fill the window from the file (with view)    %8.2f ms\n", median(windowFill));
    std::printf("  save the list to the file                    %8.2f ms\n", median(save));
    std::printf("  add one entry into the full list (rules only) %7.3f ms\n", median(logicAdd));
    std::printf("  add one entry into the full window           %8.3f ms\n", median(add));
    return 0;
}
