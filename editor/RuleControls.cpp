// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuleControls.h"

#include "Twips.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QToolButton>

namespace kanetoki {

namespace {

// Holds the controls for an alarm's rule, either a set of weekdays with a holiday switch or one
// single date, and converts between them and an AlarmRule. User changes pass through edited(),
// which refreshes what is enabled and emits ruleEdited() with the new rule. Changes made by code
// run under m_quiet, so they emit nothing.
constexpr char16_t dayKanji[] = u"月火水木金土日";
constexpr int dayWidthTwips = 270;
constexpr int rowHeightTwips = 300;
// Leaves 60 twips between the rows; two steps make the 720 twips Form10 reserves.
constexpr int rowStepTwips = 360;

} // namespace

RuleControls::RuleControls(QWidget* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("RuleControls"));
    for (int i = 0; i < 7; ++i) {
        auto* b = new QToolButton(parent);
        b->setObjectName(QStringLiteral("Day%1").arg(i + 1));
        b->setText(QString(QChar(dayKanji[i])));
        b->setCheckable(true);
        // Checked before the connection below, so the handler does not run while m_days is still
        // being filled.
        b->setChecked(true);
        b->setToolTip(QStringLiteral("%1曜日に鳴らす").arg(QChar(dayKanji[i])));
        b->setAccessibleName(b->toolTip());
        connect(b, &QToolButton::toggled, this, [this](bool on) {
            if (m_quiet)
                return;
            if (!on && std::none_of(m_days.begin(), m_days.end(), [](QToolButton* d) { return d->isChecked(); })) {
                // No day at all is no alarm: every day it is.
                m_quiet = true;
                // These toggles return at once under m_quiet, so the whole reset ends in a single
                // edited().
                for (QToolButton* d : m_days)
                    d->setChecked(true);
                m_quiet = false;
            }
            edited();
        });
        m_days[size_t(i)] = b;
    }
    m_holidays = new QCheckBox(QStringLiteral("祝日は鳴らさない"), parent);
    m_holidays->setObjectName(QStringLiteral("Holidays"));
    m_dateOn = new QCheckBox(QStringLiteral("日付"), parent);
    m_dateOn->setObjectName(QStringLiteral("DateOn"));
    m_dateOn->setToolTip(QStringLiteral("この日だけ鳴らす"));
    m_date = new QDateEdit(QDate::currentDate(), parent);
    m_date->setObjectName(QStringLiteral("Date"));
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(QStringLiteral("鳴らす日"));
    connect(m_holidays, &QCheckBox::toggled, this, [this] { edited(); });
    connect(m_dateOn, &QCheckBox::toggled, this, [this] { edited(); });
    connect(m_date, &QDateEdit::dateChanged, this, [this] {
        if (m_dateOn->isChecked())
            edited();
    });
    updateEnabled();
}

// A date wins over the weekdays; the days and the holiday switch are then left at AlarmRule's
// defaults.
AlarmRule RuleControls::rule() const
{
    AlarmRule r;
    if (m_dateOn->isChecked()) {
        r.date = m_date->date();
        return r;
    }
    r.days = 0;
    for (int i = 0; i < 7; ++i) {
        // Monday is bit 0 and Sunday bit 6, so Saturday and Sunday give 32 + 64 = 96.
        if (m_days[size_t(i)]->isChecked())
            r.days |= quint8(1u << i);
    }
    if (r.days == 0)
        r.days = AlarmRule::everyDay;
    r.skipHolidays = m_holidays->isChecked();
    return r;
}

void RuleControls::setRule(const AlarmRule& rule)
{
    // Without this, going from Wednesday only to Thursday only would pass through no day at all,
    // switch every day on, and end as Monday to Thursday.
    m_quiet = true;
    const quint8 days = rule.date.isValid() ? AlarmRule::everyDay : rule.days;
    for (int i = 0; i < 7; ++i)
        m_days[size_t(i)]->setChecked(days & (1u << i));
    m_holidays->setChecked(!rule.date.isValid() && rule.skipHolidays);
    m_dateOn->setChecked(rule.date.isValid());
    if (rule.date.isValid())
        m_date->setDate(rule.date);
    m_quiet = false;
    updateEnabled();
}

// Leaves the date alone while it is in use, as it then belongs to the rule shown.
void RuleControls::setToday(QDate today)
{
    if (m_dateOn->isChecked())
        return;
    m_quiet = true;
    m_date->setDate(today);
    m_quiet = false;
}

void RuleControls::placeAt(int x, int y)
{
    for (int i = 0; i < 7; ++i)
        m_days[size_t(i)]->setGeometry(twipsRect(x + i * dayWidthTwips, y, dayWidthTwips, rowHeightTwips));
    m_holidays->setGeometry(twipsRect(x + 7 * dayWidthTwips + 60, y, 1815, rowHeightTwips));
    m_dateOn->setGeometry(twipsRect(x, y + rowStepTwips, 900, rowHeightTwips));
    m_date->setGeometry(twipsRect(x + 915, y + rowStepTwips, 1500, rowHeightTwips));
}

void RuleControls::edited()
{
    updateEnabled();
    if (!m_quiet)
        Q_EMIT ruleEdited(rule());
}

// Weekdays and date exclude each other; disabled buttons keep their state for when the date is
// switched off.
void RuleControls::updateEnabled()
{
    const bool byDays = !m_dateOn->isChecked();
    for (QToolButton* d : m_days)
        d->setEnabled(byDays);
    m_holidays->setEnabled(byDays);
    m_date->setEnabled(!byDays);
}

} // namespace kanetoki
