// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmTick.h"
#include "ScheduleSettings.h"
#include "TickTimer.h"
#include "WakePlan.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

class QAction;
class QEventLoop;
class QLabel;
class QMenu;
class QPushButton;
class QScreen;

namespace kanetoki {

class AlarmTable;
class MessageLabel;
class SpeechSink;
class TrayIcon;

// Kotodoke's main window. Hidden, it owns the tray icon with its menu, the once-a-second Timer1
// and the speech control. Shown, it is the message screen: black over the whole primary screen,
// above every other window, the alarm's message centred in large white letters. A click, a key or
// a mouse button on the black area hides it at once, pointer movement there from the second tick
// on; the first tick of the next minute hides it in any case. A dismissal cuts its speech, and so
// does the next alarm or hour text to be spoken.
// The S key or the small snooze button puts the alarm away until the snooze time has passed; a hint
// line at the bottom says so. With several monitors, each gets a black screen of its own with the
// message (unless the settings ask for the primary one only); one dismissal hides them all.
class Form1 : public QWidget
{
    Q_OBJECT

public:
    static const QString trayTip; // "Kotodoke"
    static const QString aboutApplicationText; // "Title#First line" of the About box
    static const QString aboutOtherText; // the copyright line

    // The table is read at every tick (the Preference dialog reloads it in place); the setting is
    // the hour-signal switch as read at start-up.
    Form1(const AlarmTable& table, const QString& TimeSignalSetting, SpeechSink& speech, QWidget* parent = nullptr);
    ~Form1() override;

    // Adds the tray icon, resets the alarm state, speaks the warm-up text and starts Timer1. The
    // window stays hidden.
    void Form_Load();

    // One tick of Timer1 at the clock as it now reads.
    void Timer1_Timer();
    // One tick at the given clock text ("HH:MM:SS") and date.
    void tickAt(const QString& clockText, QDate date);
    // The alarm table was reloaded: an alarm on the screen whose message changed is given anew.
    void tableReloaded();

    // A notification from the tray icon (any click on it): runs the message screen's pointer rule.
    void trayNotification(QSystemTrayIcon::ActivationReason reason);

    void mAbout_Click();
    // End: no tick after this, the tray icon removed, the event loop left with status 0.
    void mEnd_Click();

    const AlarmTick& alarmTick() const { return m_tick; }
    MessageLabel* Label1() const { return m_label; }
    TrayIcon* trayIcon() const { return m_tray; }
    QMenu* mTrayMenu() const { return m_menu; }
    bool timerActive() const { return m_Timer1.isActive(); }
    TickTimer& Timer1() { return m_Timer1; }
    // The message now on the screen has been drawn at least once.
    bool messageDrawn() const { return m_drawn; }

    // The hour-signal switch as the Preference dialog leaves it, in force from the next tick.
    void setTimeSignalSetting(const QString& setting);

    // The alarm list changed: the next tick is decided again, the current minute included.
    void alarmsChanged();

    // Applies LabelCenter: the label in the middle of the window as it is now.
    void LabelCenter();

    // The rules of the table's records (the next tick is decided again, as for a new list), and the
    // program-wide schedule settings.
    void setRules(std::vector<AlarmRule> rules);
    void setScheduleSettings(const ScheduleSettings& settings);

    // The S key or the snooze button: the alarm on the screen comes again after the snooze time.
    void snooze();
    QPushButton* snoozeButton() const { return m_snoozeButton; }
    QLabel* hintLabel() const { return m_hint; }
    // What says for a moment that a snooze was taken; null until the first.
    QLabel* snoozeTakenLabel() const { return m_snoozeTaken; }
    // The screens covering the other monitors while the message shows.
    QList<QWidget*> otherScreens() const;

Q_SIGNALS:
    // The tray menu's Preference item; the owner opens the editor dialog.
    void preferenceRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const TickEffects& effects);
    static bool showFollows(const TickEffects& effects, qsizetype after);
    // Names the texts of the next minute with something to say to the speech side, to be rendered
    // ahead; again whenever they change (a new minute, a new list, a new switch).
    void prepareSpeech(const QDateTime& now);
    void showMessage(const QString& message);
    // Wraps (and if need be shrinks) the message for a window of this size.
    void layOutMessage(QSize area);
    void coverScreen();
    void waitUntilDrawn();
    void dismiss();
    void silenceAlarm();
    void cutEndedAlarm();
    void placeSnoozeControls();
    // The tray's tip names the next alarm and a snooze in force, as of now.
    void updateTrayStatus(std::optional<qint64> minute);
    // One black screen with the message for each monitor but the one this window covers.
    void coverOtherMonitors();
    void removeOtherScreens();
    void watchScreen(QScreen* screen);
    // A monitor came, went or changed: while the message shows it covers every monitor there is.
    void monitorsChanged();

    AlarmTick m_tick;
    SpeechSink& m_speech;
    WakePlan m_plan;
    TickTimer m_Timer1;
    MessageLabel* m_label;
    QMenu* m_menu;
    QAction* m_mEditMssage;
    QAction* m_mAbout;
    QAction* m_mEnd;
    TrayIcon* m_tray;
    QString m_message; // the message of the last showing
    QSize m_laidOutFor; // the window size the message was last laid out for
    bool m_drawn = false;
    bool m_alarmSpoken = false; // an alarm's message went to speech and has not been silenced since
    bool m_alarmEnded = false; // and that alarm is no longer in force
    QStringList m_preparedTexts; // named to the speech side to render ahead
    QDateTime m_preparedAt; // the minute they were looked for in
    bool m_fontLoaded = false; // the start-up's warm-up has loaded the message font
    bool m_ticking = false; // a tick is running (it may wait for a frame)
    QEventLoop* m_frameWait = nullptr; // set while waiting for the first frame of a message
    QPushButton* m_snoozeButton;
    QLabel* m_snoozeTaken = nullptr; // "5 分後にもう一度", for a moment after a snooze
    QLabel* m_hint;
    bool m_coverUncertain = false; // the desktop may put other windows above this screen
    bool m_everyMonitor = true;
    QList<QPointer<QWidget>> m_others; // the other monitors' screens while the message shows
    bool m_monitorsPending = false; // a change of the monitors waits to be looked at
};

} // namespace kanetoki
