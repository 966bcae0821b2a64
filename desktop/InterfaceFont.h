// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

namespace kanetoki {

// The face of the dialogs: a proportional Japanese one (IPAPGothic, which the package depends on,
// or Noto Sans CJK JP), since their captions are Japanese in every language; left alone, fontconfig
// draws the kana in the fixed-pitch IPAGothic. The base font's size and style are kept. The message
// screen sets its own face.
QFont interfaceFont(const QFont& base);

} // namespace kanetoki
