// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace kanetoki {

// Kotodoke's entry point: the whole life of the resident program. Returns the exit status: 0 for
// End, SIGTERM, SIGINT and for a second copy (which ends at once, silently); 1 for a start-up
// failure, after a message box naming the file and the reason and a line on stderr.
int Main(int argc, char** argv);

} // namespace kanetoki
