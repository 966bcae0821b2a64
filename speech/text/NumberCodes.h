// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

namespace kanetoki::speech::numbers {

// Whether a run of digits with no counter is a code, said digit by digit: it follows a word that
// names one (内線 214, 請求書 1111, 部屋 305, 電話 …, with の, は, a colon, # or No. between).
// Longer runs than a number is said (past 兆), and runs with a leading zero or hyphens, are codes
// already where the normaliser reads numbers.
// `before`: the text before the digits.
bool readsAsCode(QStringView before, QStringView digits);

} // namespace kanetoki::speech::numbers
