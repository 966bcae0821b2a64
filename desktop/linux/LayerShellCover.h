// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QMenu;
class QScreen;
class QWidget;

namespace kanetoki {

// A Wayland output as the layer shell's compositor describes it, and which of them shows a QScreen:
// by name (XWayland and Qt's Wayland platform both name their screens after the outputs), else by
// where it lies in the desktop, else by its place in the list.
struct WaylandOutputInfo
{
    QString name;
    QPoint position;
};
int outputForScreen(const QList<WaylandOutputInfo>& outputs, const QString& screenName, QPoint screenPosition,
                    int screenIndex);
// Where a pop-up of a size opened at a point goes on an output (all in the compositor's layout):
// at the point, else left of or above it where it would not fit there, else as near as the output
// allows; never off the output.
QPoint popUpPlacement(const QRect& output, QPoint at, QSize size);

// The message screen on the overlay layer of a compositor with the wlr layer shell (sway,
// Hyprland, KDE's kwin...), above every window, full-screen ones included. It has a Wayland
// connection of its own, whatever platform Qt runs on (XWayland included). The widget stays the
// one Qt knows: it is shown but never mapped by Qt (WA_DontShowOnScreen), rendered into a shared
// memory buffer of a layer surface on its output, and given the keys and clicks that surface gets,
// so its own logic is all there is. The tray's menu is shown the same way, where the program runs
// on Wayland itself and has no surface to open a pop-up from.
class LayerShellCover : public QObject
{
public:
    // The cover of this session, or null where there is no Wayland compositor or it has no layer
    // shell. Connects on the first call.
    static LayerShellCover* instance();
    ~LayerShellCover() override;

    // Covers the output that shows screen with window, sized as the compositor says, until the
    // window is hidden. Called again, draws the window anew.
    void cover(QWidget* window, QScreen* screen);
    // Pops the menu up at a point of the compositor's layout (a tray host's), above every window,
    // with the keys, until it is hidden: by its own choice of an item or Esc, or a click beside it.
    // On the output nearest the point; false where no output's place is known.
    bool popUp(QMenu* menu, QPoint at);
    // Whether the window has been drawn on its layer surface since it was last shown.
    bool isDrawn(const QWidget* window) const;
    // Whether the window is (to be) shown through this cover rather than by Qt.
    bool holds(const QWidget* window) const;

    class Private;

private:
    LayerShellCover();
    bool eventFilter(QObject* watched, QEvent* event) override;
    std::unique_ptr<Private> d;
};

} // namespace kanetoki
