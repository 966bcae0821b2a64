// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "Form1.h"

#include "SpeechAhead.h"

#include "AboutBox.h"
#include "AlarmTable.h"
#include "AppIcon.h"
#include "MessageLabel.h"
#include "MissedNotice.h"
#include "SpeechSink.h"
#include "TopMostWindow.h"
#include "TrayIcon.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace kanetoki {

// What the message screen shows, as it is drawn (off unless asked for, as the speech log is).
Q_LOGGING_CATEGORY(lcScreen, "kanetoki.screen", QtInfoMsg)

const QString Form1::trayTip = QStringLiteral("Kotodoke");
const QString Form1::aboutApplicationText = QStringLiteral("Kotodoke のバージョン情報#Kotodoke コトドケ");
const QString Form1::aboutOtherText = QStringLiteral("Copyright © 2026 the Kanetoki developers");

namespace {

// How long a showing waits for the window system to put the window up before it speaks anyway.
constexpr int frameWaitMs = 250;

// The message keeps this far from the screen's edges when it wraps.
constexpr int messageMargin = 16;

// How long the word that a snooze was taken stays.
constexpr int snoozeTakenMs = 1500;

// When the message font is loaded after the start: after the tray icon's docking, which it would
// otherwise hold up.
constexpr int fontWarmUpMs = 300;

QString hintText(int snoozeMinutes, bool coverUncertain)
{
    QString text
        = QStringLiteral("S キーかスヌーズで %1 分後にもう一度。ほかのキーかクリックで閉じます").arg(snoozeMinutes);
    // Where the desktop cannot keep this screen on top (stderr says why), the user is told here too.
    if (coverUncertain)
        text += QStringLiteral("\nこのデスクトップでは、ほかのウィンドウがこの画面の上に出ることがあります");
    return text;
}

void styleHint(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, QColor(0x90, 0x90, 0x90));
    pal.setColor(QPalette::ButtonText, QColor(0xd0, 0xd0, 0xd0));
    pal.setColor(QPalette::Button, QColor(0x30, 0x30, 0x30));
    w->setPalette(pal);
}

// The snooze button and the hint line under it, at the foot of a message screen.
struct SnoozeControls
{
    QPushButton* button;
    QLabel* hint;
};

SnoozeControls makeSnoozeControls(QWidget* screen, const QString& hint)
{
    auto* button = new QPushButton(QStringLiteral("スヌーズ (S)"), screen);
    button->setObjectName(QStringLiteral("Snooze"));
    button->setFocusPolicy(Qt::NoFocus); // the keys stay with the screen
    button->setFlat(true);
    styleHint(button);
    auto* label = new QLabel(hint, screen);
    label->setObjectName(QStringLiteral("SnoozeHint"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents); // a click there dismisses as elsewhere
    styleHint(label);
    return {button, label};
}

// Centred at the foot of the screen, the hint at the bottom and the button just above it.
void layOutSnoozeControls(const QWidget* screen, const SnoozeControls& controls)
{
    controls.hint->adjustSize();
    controls.button->adjustSize();
    const int bottom = screen->height() - messageMargin;
    controls.hint->move((screen->width() - controls.hint->width()) / 2, bottom - controls.hint->height());
    controls.button->move((screen->width() - controls.button->width()) / 2,
                          controls.hint->y() - controls.button->height() - 4);
}

// The room the message has on a screen of this size: clear of the edges, and ending above the snooze
// controls at its foot. The message is centred on the screen, so the band keeps as much from the top.
QSize messageRoom(QSize area, const SnoozeControls& controls)
{
    const int foot
        = messageMargin + controls.hint->sizeHint().height() + 4 + controls.button->sizeHint().height() + messageMargin;
    return QSize(area.width() - 2 * messageMargin, area.height() - 2 * foot);
}

// The message screen of a monitor other than the main one: black, the same message centred, and
// the same snooze button and hint, so a user in front of any monitor can snooze. Its input goes to
// the main screen (the event filter there), so every dismissal acts on all.
class OtherScreen : public QWidget
{
public:
    OtherScreen(QScreen* screen, const QString& message, const QString& hint, Form1* input)
        : QWidget(nullptr, TopMostWindow::flags())
    {
        setObjectName(QStringLiteral("Form1OnAnotherMonitor"));
        setWindowTitle(QStringLiteral("Kotodoke"));
        setAttribute(Qt::WA_DeleteOnClose);
        setMouseTracking(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
        setAutoFillBackground(true);
        m_label = new MessageLabel(this);
        m_label->installEventFilter(input);
        m_controls = makeSnoozeControls(this, hint);
        QObject::connect(m_controls.button, &QPushButton::clicked, input, &Form1::snooze);
        installEventFilter(input);
        setScreen(screen);
        setGeometry(screen->geometry());
        m_label->setMessage(message, messageRoom(screen->geometry().size(), m_controls));
        centre();
    }

protected:
    void resizeEvent(QResizeEvent*) override { centre(); }

private:
    void centre()
    {
        m_label->move((width() - m_label->width()) / 2, (height() - m_label->height()) / 2);
        layOutSnoozeControls(this, m_controls);
    }
    MessageLabel* m_label;
    SnoozeControls m_controls;
};

} // namespace

Form1::Form1(const AlarmTable& table, const QString& TimeSignalSetting, SpeechSink& speech, QWidget* parent)
    : QWidget(parent, TopMostWindow::flags())
    , m_tick(table, TimeSignalSetting)
    , m_speech(speech)
    , m_Timer1(m_plan, [this] { return m_tick.Showing(); })
{
    m_tick.feed(m_plan);

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kotodoke"));
    setWindowIcon(appIcon());
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    m_label = new MessageLabel(this);

    m_coverUncertain = TopMostWindow::limitation().has_value();
    const SnoozeControls controls
        = makeSnoozeControls(this, hintText(ScheduleSettings().snoozeMinutes, m_coverUncertain));
    m_snoozeButton = controls.button;
    m_hint = controls.hint;
    connect(m_snoozeButton, &QPushButton::clicked, this, &Form1::snooze);

    // Monitors plugged in or out, another primary one, a monitor's size changed: what shows is
    // put on the monitors there are now.
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* s) {
        watchScreen(s);
        monitorsChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &Form1::monitorsChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &Form1::monitorsChanged);
    for (QScreen* s : QGuiApplication::screens())
        watchScreen(s);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("mTrayMenu"));
    m_menu->setTitle(QStringLiteral("TrayMenu"));
    m_mEditMssage = m_menu->addAction(tr("Preference"));
    m_mEditMssage->setObjectName(QStringLiteral("mEditMssage"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("mBlank2"));
    m_mAbout = m_menu->addAction(tr("About"));
    m_mAbout->setObjectName(QStringLiteral("mAbout"));
    m_menu->addSeparator()->setObjectName(QStringLiteral("mBlank"));
    m_mEnd = m_menu->addAction(tr("End"));
    m_mEnd->setObjectName(QStringLiteral("mEnd"));
    connect(m_mEditMssage, &QAction::triggered, this, &Form1::preferenceRequested);
    connect(m_mAbout, &QAction::triggered, this, &Form1::mAbout_Click);
    connect(m_mEnd, &QAction::triggered, this, &Form1::mEnd_Click);

    m_tray = new TrayIcon(appIcon(), trayTip, m_menu, this);
    connect(m_tray, &TrayIcon::activated, this, &Form1::trayNotification);

    connect(&m_Timer1, &TickTimer::timeout, this, &Form1::Timer1_Timer);
    connect(&m_Timer1, &TickTimer::clockJumped, this, [this](ClockJump jump) { m_tick.noteClockJump(jump); });
}

Form1::~Form1()
{
    m_Timer1.stop();
    m_tray->hide();
}

void Form1::Form_Load()
{
    m_tray->show();
    if (!m_tray->isTrayAvailable())
        std::fputs("kotodoke: no system tray found; the alarms still run. Until a tray appears, the menu's items are "
                   "the commands kotodoke --preference, kotodoke --about and kotodoke --quit\n",
                   stderr);
    m_speech.SpeakText(QStringLiteral("、"));
    const QDateTime now = QDateTime::currentDateTime();
    m_tick.noteStart(now.time().toString(QStringLiteral("HH:mm:ss")), now.date());
    m_Timer1.start();
    // Like the spoken warm-up: load the fonts soon, once the icon has docked, so the first alarm does
    // not wait for them; the snooze controls are sized, the next messages' glyphs made, and the
    // window system's window, which the first showing would otherwise make.
    QTimer::singleShot(fontWarmUpMs, this, [this] {
        m_fontLoaded = true;
        placeSnoozeControls();
        MessageLabel::warmUp(m_preparedTexts);
        if (isVisible())
            return;
        m_label->setMessage(QStringLiteral("、"), QSize(640, 480));
        m_label->setMessage(QString(), QSize(640, 480));
        winId();
    });
}

void Form1::setTimeSignalSetting(const QString& setting)
{
    m_tick.setTimeSignalSetting(setting);
    m_Timer1.replan();
    prepareSpeech(QDateTime::currentDateTime());
}

void Form1::alarmsChanged()
{
    m_Timer1.replan();
    prepareSpeech(QDateTime::currentDateTime());
}

void Form1::setRules(std::vector<AlarmRule> rules)
{
    m_tick.setRules(std::move(rules));
    alarmsChanged();
}

void Form1::prepareSpeech(const QDateTime& now)
{
    updateTrayStatus(AlarmSchedule::stampOf(now.date(), now.time().toString(QStringLiteral("HH:mm"))));
    m_preparedAt = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()));
    const SpeechAhead ahead = SpeechAhead::after(now, m_plan, m_tick);
    if (ahead.texts == m_preparedTexts)
        return;
    m_preparedTexts = ahead.texts;
    m_speech.prepare(ahead.texts);
    if (m_fontLoaded)
        MessageLabel::warmUp(ahead.texts);
}

void Form1::Timer1_Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    tickAt(now.time().toString(QStringLiteral("HH:mm:ss")), now.date());
}

void Form1::tickAt(const QString& clockText, QDate date)
{
    // A tick waiting for its frame lets other events run; one tick never runs inside another.
    if (m_ticking)
        return;
    m_ticking = true;
    apply(m_tick.tick(clockText, date));
    m_ticking = false;
    // Once a minute at most: while an alarm is in force the ticks come every second.
    const QDateTime now(date.isValid() ? date : QDate::currentDate(),
                        QTime::fromString(clockText, QStringLiteral("HH:mm:ss")));
    if (now.isValid() && QDateTime(now.date(), QTime(now.time().hour(), now.time().minute())) != m_preparedAt)
        prepareSpeech(now);
}

void Form1::tableReloaded()
{
    // Only an alarm still on the screen: one put away stays away.
    if (m_ticking || !isVisible())
        return;
    m_ticking = true;
    apply(m_tick.tableReloaded());
    m_ticking = false;
}

void Form1::apply(const TickEffects& effects)
{
    for (qsizetype i = 0; i < effects.size(); ++i) {
        const TickEffect& effect = effects.at(i);
        switch (effect.kind) {
        case TickEffect::Kind::Show:
            if (i + 1 < effects.size() && effects.at(i + 1).kind == TickEffect::Kind::Speak) {
                // The message goes to speech before the screen is put up, so that its sound output
                // opens while the frame is drawn; it is heard once the frame is up.
                cutEndedAlarm();
                m_speech.holdSound();
                m_speech.speakFor(SpeechSink::Purpose::AlarmMessage, effects.at(++i).text);
                m_alarmSpoken = true;
                showMessage(effect.text);
                m_speech.releaseSound();
            } else {
                showMessage(effect.text);
            }
            break;
        case TickEffect::Kind::Speak:
            cutEndedAlarm();
            m_speech.speakFor(SpeechSink::Purpose::AlarmMessage, effect.text);
            m_alarmSpoken = true;
            break;
        case TickEffect::Kind::Announce:
            cutEndedAlarm();
            m_speech.speakFor(SpeechSink::Purpose::HourSignal, effect.text);
            break;
        case TickEffect::Kind::Notify:
            MissedNotice::tell(effect.text, effect.jump);
            break;
        case TickEffect::Kind::Hide:
            if (m_alarmSpoken)
                m_alarmEnded = true;
            // An alarm that follows in the same tick takes the screen over as it stands. A window
            // unmapped and mapped again at once can stay unmapped: a reparenting window manager
            // that has not yet handled the withdrawal (icewm on a busy machine) drops the new map.
            if (isVisible() && !showFollows(effects, i))
                hide();
            break;
        }
    }
}

bool Form1::showFollows(const TickEffects& effects, qsizetype after)
{
    for (qsizetype i = after + 1; i < effects.size(); ++i) {
        if (effects.at(i).kind == TickEffect::Kind::Show)
            return true;
    }
    return false;
}

void Form1::showMessage(const QString& message)
{
    const QScreen* screen = TopMostWindow::screen();
    m_message = message;
    layOutMessage(screen ? screen->geometry().size() : size());
    m_drawn = false;
    coverScreen();
    LabelCenter();
    coverOtherMonitors();
    waitUntilDrawn();
    qCDebug(lcScreen).noquote() << "showing:" << message;
}

void Form1::setScheduleSettings(const ScheduleSettings& settings)
{
    m_tick.setScheduleSettings(settings);
    m_Timer1.replan();
    prepareSpeech(QDateTime::currentDateTime());
    m_everyMonitor = settings.everyMonitor;
    m_hint->setText(hintText(settings.snoozeMinutes, m_coverUncertain));
    // Sizing them loads the fonts, which at start would hold the tray icon up: the warm-up does it.
    if (m_fontLoaded || isVisible())
        placeSnoozeControls();
}

void Form1::placeSnoozeControls()
{
    layOutSnoozeControls(this, {m_snoozeButton, m_hint});
}

void Form1::snooze()
{
    const bool taken = m_tick.snooze();
    if (taken)
        m_Timer1.replan(); // the snooze's minute is one to wake for
    const QRect where = isVisible() ? geometry() : QRect();
    dismiss();
    if (!taken)
        return;
    updateTrayStatus(m_tick.lastMinute());
    // The screen goes at once; a word in its middle says for a moment that the snooze was taken.
    if (!m_snoozeTaken) {
        m_snoozeTaken = new QLabel(nullptr,
                                   Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus
                                       | Qt::WindowTransparentForInput);
        m_snoozeTaken->setObjectName(QStringLiteral("SnoozeTaken"));
        m_snoozeTaken->setAttribute(Qt::WA_ShowWithoutActivating);
        m_snoozeTaken->setStyleSheet(
            QStringLiteral("QLabel { background: #303030; color: white; padding: 12px 24px; border-radius: 6px; }"));
        QFont font = m_snoozeTaken->font();
        font.setPointSizeF(font.pointSizeF() * 1.6);
        m_snoozeTaken->setFont(font);
        connect(this, &QObject::destroyed, m_snoozeTaken, &QObject::deleteLater);
    }
    m_snoozeTaken->setText(QStringLiteral("%1 分後にもう一度").arg(m_tick.schedule().settings().snoozeMinutes));
    m_snoozeTaken->adjustSize();
    const QRect area = where.isValid() ? where : QGuiApplication::primaryScreen()->geometry();
    m_snoozeTaken->move(area.center() - m_snoozeTaken->rect().center());
    m_snoozeTaken->show();
    QTimer::singleShot(snoozeTakenMs, m_snoozeTaken, &QWidget::hide);
}

void Form1::updateTrayStatus(std::optional<qint64> minute)
{
    const AlarmSchedule& schedule = m_tick.schedule();
    if (!minute)
        return;
    m_tray->setStatusText(AlarmSchedule::trayStatus(schedule.nextAlarm(*minute), schedule.nextSnooze(), *minute));
}

QList<QWidget*> Form1::otherScreens() const
{
    QList<QWidget*> screens;
    for (const QPointer<QWidget>& w : m_others) {
        if (w)
            screens.append(w);
    }
    return screens;
}

void Form1::coverOtherMonitors()
{
    removeOtherScreens();
    if (!m_everyMonitor)
        return;
    const QScreen* mine = TopMostWindow::screen();
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == mine)
            continue;
        auto* other = new OtherScreen(s, m_message, m_hint->text(), this);
        TopMostWindow::cover(other, s);
        m_others.append(other);
    }
}

void Form1::watchScreen(QScreen* screen)
{
    connect(screen, &QScreen::geometryChanged, this, &Form1::monitorsChanged);
}

// Looked at once the event loop is back: a window of a monitor that went away has been moved by
// then, and a burst of changes (a monitor added, then sized, then made primary) is one covering.
void Form1::monitorsChanged()
{
    if (m_monitorsPending)
        return;
    m_monitorsPending = true;
    QTimer::singleShot(0, this, [this] {
        m_monitorsPending = false;
        if (!isVisible())
            return;
        coverScreen(); // the primary monitor, which may be another one now; resizeEvent lays out again
        coverOtherMonitors();
    });
}

void Form1::removeOtherScreens()
{
    // Closed by the window manager, one deletes itself: the pointer then reads null.
    for (const QPointer<QWidget>& w : std::as_const(m_others)) {
        if (w) {
            w->hide();
            w->deleteLater();
        }
    }
    m_others.clear();
}

void Form1::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    removeOtherScreens();
}

// Input on another monitor's screen counts as input on this one.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && isVisible()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            dismiss();
            return true;
        case QEvent::MouseMove:
            if (m_tick.mouseMoveHides())
                dismiss();
            return true;
        case QEvent::KeyPress:
            keyPressEvent(static_cast<QKeyEvent*>(event));
            return true;
        case QEvent::KeyRelease:
            keyReleaseEvent(static_cast<QKeyEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::coverScreen()
{
    TopMostWindow::cover(this);
    setFocus(Qt::OtherFocusReason);
}

// The screen is drawn before the message is spoken. A window just mapped is drawn when the window
// system exposes it, so wait for that (input is held back meanwhile, so no dismissal runs in the
// middle of a showing); a window already up is drawn at once.
void Form1::waitUntilDrawn()
{
    if (!TopMostWindow::isOnScreen(this) && !m_drawn) {
        QEventLoop loop;
        m_frameWait = &loop;
        QTimer::singleShot(frameWaitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        m_frameWait = nullptr;
    }
    if (!m_drawn)
        repaint();
}

void Form1::layOutMessage(QSize area)
{
    m_laidOutFor = area;
    m_label->setMessage(m_message, messageRoom(area, {m_snoozeButton, m_hint}));
}

void Form1::LabelCenter()
{
    const float left = (float(width()) - float(m_label->width())) / 2.0f;
    const float top = (float(height()) - float(m_label->height())) / 2.0f;
    m_label->move(qRound(left), qRound(top));
}

void Form1::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (TopMostWindow::isOnScreen(this)) {
        m_drawn = true;
        if (m_frameWait)
            m_frameWait->quit();
    }
}

// The window manager has the last word on the size: on a desktop of several monitors that Qt sees
// as one screen it puts the full-screen window on one of them. The message is wrapped again for the
// size the window really has, so none of it is cut off at the edges.
void Form1::resizeEvent(QResizeEvent*)
{
    if (size() != m_laidOutFor && !m_message.isEmpty())
        layOutMessage(size());
    LabelCenter();
    placeSnoozeControls();
}

// An alarm whose minute is over is spoken to its end (sixty alarms of one minute are all heard),
// unless something new is to be said: what is left of it, and of its hour's text, would only hold
// the new alarm or hour back.
void Form1::cutEndedAlarm()
{
    if (!m_alarmEnded)
        return;
    silenceAlarm();
    m_speech.silence(SpeechSink::Purpose::HourSignal);
}

void Form1::silenceAlarm()
{
    m_alarmSpoken = false;
    m_alarmEnded = false;
    m_speech.silence(SpeechSink::Purpose::AlarmMessage);
}

// Put away by the user: the message is not spoken on. The hour signal of its minute still is.
void Form1::dismiss()
{
    if (isVisible())
        hide();
    if (m_alarmSpoken)
        silenceAlarm();
}

void Form1::mousePressEvent(QMouseEvent*)
{
    dismiss();
}

void Form1::mouseReleaseEvent(QMouseEvent*)
{
    dismiss();
}

void Form1::mouseDoubleClickEvent(QMouseEvent*)
{
    dismiss();
}

void Form1::mouseMoveEvent(QMouseEvent*)
{
    if (m_tick.mouseMoveHides())
        dismiss();
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_S && !event->isAutoRepeat() && isVisible())
        snooze();
    else
        dismiss();
}

void Form1::keyReleaseEvent(QKeyEvent*)
{
    dismiss();
}

// The window manager closing the message screen (Alt+F4 and the like) only hides it: the window
// stays loaded and the program goes on giving its alarms. Only End ends it.
void Form1::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (m_alarmSpoken)
        silenceAlarm();
}

void Form1::trayNotification(QSystemTrayIcon::ActivationReason)
{
    if (m_tick.mouseMoveHides())
        dismiss();
}

void Form1::mAbout_Click()
{
    showAboutBox(this, aboutApplicationText, aboutOtherText, appIcon());
}

void Form1::mEnd_Click()
{
    m_Timer1.stop();
    m_tray->hide();
    QCoreApplication::exit(0);
}

} // namespace kanetoki
