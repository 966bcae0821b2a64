#pragma once

namespace kanetoki {

// Kotodoke's entry point: the whole life of the resident program. Returns the exit status: 0 for
// End, SIGTERM, SIGINT and for a second copy (which ends at once, silently); 1 for a start-up
// failure, after a message box naming the file and the reason and a line on stderr.
int Main(int argc, char** argv);

// In a Wayland session, asks Qt for its X11 platform (XWayland) unless QT_QPA_PLATFORM chooses:
// Wayland lets no window keep itself on top of the others.
void preferX11InWaylandSession();

} // namespace kanetoki
