// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace kanetoki {

// The window layouts are given in twips; at 96 dpi a logical pixel is 15 twips. Qt scales logical
// pixels for high-dpi screens itself.
constexpr int twipsToPixels(int twips)
{
    return (twips * 2 + 15) / 30; // rounds halves up, exact for the sizes in use
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

inline QSize twipsSize(int width, int height)
{
    return QSize(twipsToPixels(width), twipsToPixels(height));
}

inline QPoint twipsPoint(int left, int top)
{
    return QPoint(twipsToPixels(left), twipsToPixels(top));
}

} // namespace kanetoki
