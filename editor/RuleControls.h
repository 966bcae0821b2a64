// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AlarmRule.h"

#include <QObject>

#include <array>

class QCheckBox;
class QDateEdit;
class QToolButton;
class QWidget;

namespace kanetoki {

// The editor's compact controls for when an alarm rings: seven day toggles 月火水木金土日 on one
// row with the box "祝日は鳴らさない", and below them a date box for an alarm of one day. A date
// in force greys the days and the holiday box. At least one day stays on: turning off the last
// one turns every day on again. The controls are children of the given parent; this object only
// groups them.
class RuleControls : public QObject
{
    Q_OBJECT
public:
    explicit RuleControls(QWidget* parent);

    AlarmRule rule() const;
    // Shows rule without raising ruleEdited.
    void setRule(const AlarmRule& rule);
    // The date the date box offers while no one-date rule is shown.
    void setToday(QDate today);

    QToolButton* dayButton(int dayOfWeek) const { return m_days[size_t(dayOfWeek - 1)]; } // 1 = Monday
    QCheckBox* holidayBox() const { return m_holidays; }
    QCheckBox* dateBox() const { return m_dateOn; }
    QDateEdit* dateEdit() const { return m_date; }

    // Puts the controls at their places; (x, y) is the top left of the first row, in the parent.
    void placeAt(int x, int y);

Q_SIGNALS:
    // The user changed the rule.
    void ruleEdited(const AlarmRule& rule);

private:
    void edited();
    void updateEnabled();

    std::array<QToolButton*, 7> m_days {};
    QCheckBox* m_holidays;
    QCheckBox* m_dateOn;
    QDateEdit* m_date;
    bool m_quiet = false;
};

} // namespace kanetoki
