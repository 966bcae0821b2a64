#pragma once

#include <QString>

#include <optional>

namespace kanetoki {

// Whether there is a desktop to put windows on, asked before the QApplication is made. Without one
// Qt ends the program with abort() and a paragraph about platform plugins, which tells a user
// nothing (and leaves a core dump); the programs say this instead and exit with status 1.
// Returns what is wrong, or nothing when Qt should be able to start. A platform chosen in
// QT_QPA_PLATFORM other than xcb or wayland (offscreen, vnc...) is left to Qt.
std::optional<QString> desktopUnavailable();

} // namespace kanetoki
