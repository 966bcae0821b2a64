// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>

// The programs' own icon (a small alarm clock, as data/icons/kanetoki.svg), drawn in code so it is
// sharp at every size.
QIcon appIcon();
