// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// kanetoki-say: speaks Japanese text with Kanetoki's speech engine, prints its reading, or writes it
// to a WAV file. The same queue, engine and audio stages as the alarm programs.

#include "AudioOutSystem.h"
#include "AudioOutWav.h"
#include "JapaneseEngine.h"
#include "Labels.h"
#include "Reader.h"
#include "SpeechQueue.h"
#include "Translations.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <functional>

using namespace kanetoki::speech;

namespace {

// Messages go to standard error in the locale's own encoding, so standard output carries nothing
// but readings, labels or help and can be piped on.
void complain(const QString& message)
{
    std::fprintf(stderr, "kanetoki-say: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Calls `each` for every text: the arguments, or else the lines of standard input as they come.
void forEachText(const QStringList& arguments, const std::function<void(const QString&)>& each)
{
    // One argument is enough to leave standard input unread; the two sources are never mixed.
    if (!arguments.isEmpty()) {
        for (const QString& text : arguments)
            each(text);
        return;
    }
    // Piped text is taken as UTF-8 whatever the locale says.
    QTextStream in(stdin);
    in.setEncoding(QStringConverter::Utf8);
    QString line;
    // An empty line still counts as a text and is passed on; only the end of input stops the loop.
    // The same string is refilled on each turn, so `each` must copy what it wants to keep.
    while (in.readLineInto(&line))
        each(line);
}

// Prints the reading of each text, or its full-context labels (one a line, no times).
int printReadings(const QStringList& texts, bool labels)
{
    // Holds either an error message or the reader, and stays the reader's owner: the reference
    // taken below is good only while this variant lives unchanged.
    auto opened = Reader::open();
    if (auto* error = std::get_if<QString>(&opened)) {
        complain(*error);
        return 1;
    }
    const Reader& reader = *std::get<std::unique_ptr<Reader>>(opened);
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    forEachText(texts, [&](const QString& text) {
        if (labels) {
            // The label path normalises the text itself before analysing it, whereas reading()
            // below is handed the text as it came.
            for (const QString& label : makeLabels(reader.analyse(normalise(text))))
                out << label << '\n';
            out << '\n' << Qt::flush; // an empty line ends each text's labels
        } else {
            // Flushed after each text, so a program feeding lines through a pipe gets each answer
            // before it sends the next line.
            out << reader.reading(text) << '\n' << Qt::flush;
        }
    });
    return 0;
}

// Speaks the texts through a queue and returns the exit status: 0, or 1 once anything has failed.
// `wav` and `failed` are declared before the queue because its callbacks hold references to them;
// locals are destroyed in reverse order, so both outlive it.
int speak(const QStringList& texts, const QString& wavPath, const kanetoki::VoiceSettings& voice)
{
    std::unique_ptr<AudioOutWav> wav;
    if (!wavPath.isEmpty()) {
        // Created before the queue, so a file that cannot be made ends the run before any text is
        // read.
        auto created = AudioOutWav::create(wavPath);
        if (auto* error = std::get_if<QString>(&created)) {
            complain(*error);
            return 1;
        }
        wav = std::move(std::get<std::unique_ptr<AudioOutWav>>(created));
    }

    // Atomic, so the error callback may set it from a thread other than the one that reads it
    // below.
    std::atomic<bool> failed = false;
    SpeechQueue queue(
        [&wav]() -> std::variant<SpeechQueue::Stages, QString> {
            JapaneseEngineOptions options;
            // Goes straight to complain, not through the error callback below, so `failed` stays
            // false and the exit status can still be 0.
            options.notice = complain; // speaking with espeak-ng instead is no failure
            auto engine = openJapaneseEngine(options);
            if (auto* error = std::get_if<QString>(&engine))
                return *error;
            SpeechQueue::Stages stages;
            stages.engine = std::move(std::get<std::unique_ptr<SpeechEngine>>(engine));
            // The WAV output is only lent to the queue: this function keeps it, as it has to close
            // it and report the result once the speaking is over.
            if (wav)
                stages.audio = std::make_unique<LentAudioOut>(*wav);
            else
                stages.audio = makeSystemAudioOut();
            return stages;
        },
        [&failed](const QString& message) {
            // An error does not stop the reading of further texts; it is remembered for the exit
            // status and keeps the WAV file from being closed as a success.
            failed = true;
            complain(message);
        });

    // Set before the first enqueue, so no text is queued while the default voice still holds.
    queue.setVoice(voice);
    forEachText(texts, [&](const QString& text) { queue.enqueue(text); });
    // Closing the WAV file has to wait for this, or queued texts could still be on their way to
    // it.
    queue.waitUntilIdle();
    if (wav && !failed) {
        const QString error = wav->close();
        if (!error.isEmpty()) {
            complain(error);
            failed = true;
        }
    }
    queue.shutdown();
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kanetoki-say"));
    // Must come before the parser is filled: the descriptions below are translated at the moment
    // they are built.
    kanetoki::installTranslations();

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "KanetokiSay",
        "Speaks Japanese text as Kanetoki's alarms do. Each TEXT argument is one text; with\n"
        "none, each line of standard input is one text. Texts are spoken one after another."));
    parser.addHelpOption();
    const QCommandLineOption readingOption(
        QStringLiteral("reading"),
        QCoreApplication::translate("KanetokiSay",
                                    "Print the katakana reading of each text, one line per "
                                    "text, instead of speaking it."));
    const QCommandLineOption wavOption(
        QStringLiteral("wav"),
        QCoreApplication::translate("KanetokiSay", "Write the speech to the WAV file <file> instead of playing it."),
        QCoreApplication::translate("KanetokiSay", "file"));
    const QCommandLineOption labelsOption(
        QStringLiteral("labels"),
        QCoreApplication::translate("KanetokiSay",
                                    "Print the full-context labels of each text, one a line, "
                                    "an empty line after each text, instead of speaking it."));
    // With a default value, an absent --voice reads as "hts" and passes through the same check as
    // one that was typed; --speed does likewise with "1.0".
    const QCommandLineOption voiceOption(
        QStringLiteral("voice"),
        QCoreApplication::translate("KanetokiSay",
                                    "The voice: hts (the natural voice, the default) or espeak "
                                    "(espeak-ng)."),
        QCoreApplication::translate("KanetokiSay", "name"), QStringLiteral("hts"));
    const QCommandLineOption speedOption(
        QStringLiteral("speed"), QCoreApplication::translate("KanetokiSay", "How fast, from 0.5 to 2.0 (default 1.0)."),
        QCoreApplication::translate("KanetokiSay", "x"), QStringLiteral("1.0"));
    parser.addOption(voiceOption);
    parser.addOption(speedOption);
    parser.addOption(readingOption);
    parser.addOption(labelsOption);
    parser.addOption(wavOption);
    parser.addPositionalArgument(QStringLiteral("text"), QCoreApplication::translate("KanetokiSay", "Texts to speak."),
                                 QStringLiteral("[TEXT...]"));
    // parse() rather than process(), which would print the error and exit by itself; this way a
    // bad command line is reported by complain and ends with 2, apart from the 1 of a failed run.
    if (!parser.parse(QCoreApplication::arguments())) {
        complain(parser.errorText());
        return 2;
    }
    // parse() does not act on --help, so it is answered here.
    if (parser.isSet(QStringLiteral("help"))) {
        QString help = parser.helpText();
        // Qt's translations lack these two of its own texts.
        for (const char* own : {QT_TRANSLATE_NOOP("KanetokiSay", "Displays help on commandline options."),
                                QT_TRANSLATE_NOOP("KanetokiSay", "Displays help including Qt specific options.")})
            help.replace(QLatin1String(own), QCoreApplication::translate("KanetokiSay", own));
        std::fputs(qUtf8Printable(help), stdout);
        return 0;
    }

    const QStringList texts = parser.positionalArguments();
    // These modes return before --voice and --speed are looked at, so their values are not checked
    // here.
    if (parser.isSet(readingOption) || parser.isSet(labelsOption)) {
        if (parser.isSet(wavOption) || (parser.isSet(readingOption) && parser.isSet(labelsOption))) {
            complain(
                QCoreApplication::translate("KanetokiSay", "--reading, --labels and --wav cannot be used together"));
            return 2;
        }
        return printReadings(texts, parser.isSet(labelsOption));
    }
    // speak() takes an empty path to mean "play aloud", so `--wav ""` has to be stopped here.
    if (parser.isSet(wavOption) && parser.value(wavOption).isEmpty()) {
        complain(QCoreApplication::translate("KanetokiSay", "--wav needs a file name"));
        return 2;
    }
    kanetoki::VoiceSettings voice;
    const QString voiceName = parser.value(voiceOption);
    if (voiceName == QLatin1String("espeak")) {
        voice.engine = kanetoki::VoiceSettings::Engine::Espeak;
    } else if (voiceName != QLatin1String("hts")) {
        complain(QCoreApplication::translate("KanetokiSay", "--voice is hts or espeak, not \"%1\"").arg(voiceName));
        return 2;
    }
    bool ok = false;
    // The C locale keeps the decimal sign a point, so "1.5" works the same for a user whose own
    // locale writes "1,5".
    voice.speed = QLocale::c().toDouble(parser.value(speedOption), &ok);
    // Written as "not within the range" so that NaN is refused too: each comparison with it is
    // false, which the negation turns into an error. Both ends are allowed: 0.5 and 2.0 pass, 2.5
    // does not.
    if (!ok
        || !(voice.speed >= kanetoki::VoiceSettings::minSpeed && voice.speed <= kanetoki::VoiceSettings::maxSpeed)) {
        complain(QCoreApplication::translate("KanetokiSay", "--speed is a number from 0.5 to 2.0, not \"%1\"")
                     .arg(parser.value(speedOption)));
        return 2;
    }
    return speak(texts, parser.value(wavOption), voice);
}
