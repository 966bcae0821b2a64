// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private PulseAudio server with a null sink for the audio stage tests, and the recording of
// what reaches that sink through its monitor. Mixed into a test class: its helpers use QVERIFY, so
// a failure inside them fails the calling test, as when they were the test's own.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace kanetoki::speech::soundtest {

class PulseServerFixture
{
protected:
    QTemporaryDir m_dir;
    QProcess m_server;
    QProcess m_keepAlive;
    QString m_socket;

    // The first tool the tests need that is not installed, or an empty text.
    static QString missingTool()
    {
        for (const char* tool : {"pulseaudio", "parec", "pacat", "pactl"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("%1 is not installed (Debian packages pulseaudio, pulseaudio-utils)")
                    .arg(QString::fromLatin1(tool));
        }
        return {};
    }

    // Points this process at the private server (it must not find the user's) and starts it.
    void setUpServer()
    {
        QVERIFY(m_dir.isValid());
        m_socket = m_dir.filePath(QStringLiteral("native"));
        qputenv("PULSE_SERVER", ("unix:" + m_socket).toLocal8Bit());
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toLocal8Bit());
        startServer();
    }

    QProcessEnvironment pulseEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
        env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + m_socket);
        return env;
    }

    QString recordingPath() const { return m_dir.filePath(QStringLiteral("recording.raw")); }

    // Starts recording the null sink; the caller stops it with stopRecordingBytes.
    void startRecording(QProcess& rec)
    {
        rec.setProcessEnvironment(pulseEnvironment());
        QFile::remove(recordingPath());
        rec.setStandardOutputFile(recordingPath());
        rec.start(QStringLiteral("parec"),
                  {QStringLiteral("-d"), QStringLiteral("kanetoki_test.monitor"), QStringLiteral("--format=s16le"),
                   QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                   QStringLiteral("--latency-msec=10")});
        QVERIFY(rec.waitForStarted(5000));
        QThread::msleep(300);
    }

    QByteArray stopRecordingBytes(QProcess& rec)
    {
        QThread::msleep(300);
        rec.terminate();
        rec.waitForFinished(5000);
        QFile file(recordingPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    // Whether a stream of this process is connected to the server.
    bool ourStreamOpen() const
    {
        QProcess pactl;
        pactl.setProcessEnvironment(pulseEnvironment());
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(5000);
        const QString inputs = QString::fromUtf8(pactl.readAllStandardOutput());
        return inputs.contains(
            QStringLiteral("application.process.id = \"%1\"").arg(QCoreApplication::applicationPid()));
    }

    // The server with its null sink, and a silent stream that keeps the sink running: a null sink
    // left idle is slow to start consuming a new stream (a second or more), unlike a sound card.
    void startServer()
    {
        m_server.setProcessEnvironment(pulseEnvironment());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QFile::remove(m_socket);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--disable-shm=yes"), QStringLiteral("--use-pid-file=no"),
                        QStringLiteral("--system=no"), QStringLiteral("--log-level=error"),
                        QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1").arg(m_socket),
                        QStringLiteral("--load=module-null-sink sink_name=kanetoki_test")});
        QVERIFY(m_server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_socket), 10000);
        m_keepAlive.setProcessEnvironment(pulseEnvironment());
        m_keepAlive.start(QStringLiteral("pacat"),
                          {QStringLiteral("--playback"), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                           QStringLiteral("--rate=22050"), QStringLiteral("--channels=1"),
                           QStringLiteral("--latency-msec=10"), QStringLiteral("/dev/zero")});
        QVERIFY(m_keepAlive.waitForStarted(5000));
        QThread::msleep(300);
    }

    // crash: the server dies as a crashed or killed one does, leaving its socket file behind.
    void stopServer(bool crash = false)
    {
        if (m_server.state() != QProcess::NotRunning) {
            if (crash) {
                m_server.kill();
            } else {
                m_server.terminate();
                if (!m_server.waitForFinished(5000))
                    m_server.kill();
            }
            m_server.waitForFinished(5000);
        }
        m_keepAlive.kill();
        m_keepAlive.waitForFinished(5000);
    }
};

} // namespace kanetoki::speech::soundtest
