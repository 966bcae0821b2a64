// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kanetoki {

// Yoteicho's entry point: finds the data directory, opens the editor window as the only window and
// returns the exit status once it has been closed (1 when the data directory or the alarm file
// cannot be made or read).
int yoteichoMain(int argc, char** argv);

} // namespace kanetoki
