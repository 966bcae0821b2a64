// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "InterfaceFont.h"

#include <QStringList>

namespace kanetoki {

QFont interfaceFont(const QFont& base)
{
    QFont font = base;
    QStringList families {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
                          QStringLiteral("Noto Sans CJK JP")};
    families << base.families(); // for what none of them draws
    font.setFamilies(families);
    return font;
}

} // namespace kanetoki
