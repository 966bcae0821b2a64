// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QString>

class QWidget;

// The version of the programs, as the build gives it ("0.1.0").
QString programVersion();

// Modal "about" box: applicationText is "Title#First line"; the title goes to the window caption,
// the part after '#' is the first line of the box, followed by the version, otherText and the icon.
void showAboutBox(QWidget* owner, const QString& applicationText, const QString& otherText, const QIcon& icon);
