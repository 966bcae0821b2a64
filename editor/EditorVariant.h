// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kanetoki {

// Which program's copy of the editor window this is. Kotodoke's copy also fills the boxes on a
// selection, empties them on Delete, and empties the message box on a double-click.
enum class EditorVariant
{
    Kotodoke,
    Yoteicho
};

// The program's name, used as the title of the editor's message boxes.
inline QString programName(EditorVariant variant)
{
    return variant == EditorVariant::Kotodoke ? QStringLiteral("Kotodoke") : QStringLiteral("Yoteicho");
}

} // namespace kanetoki
