// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <memory>

namespace kanetoki {

// The program's icon in the desktop's tray, with a tip and a menu. It shows in whichever kind of
// tray the desktop has, and whenever one comes: a StatusNotifierItem host (a panel that takes
// icons over the session D-Bus: KDE Plasma, xfce4-panel, waybar, GNOME's AppIndicator extension)
// while its watcher is on the bus, an XEmbed tray (icewm, trayer, older panels) otherwise, and
// again when either starts later or restarts. The right button (or the host's ContextMenu
// request) opens the menu; every click is reported as activated(). A host that draws the menu
// itself is given its items: their texts, separators, enabled and visible states.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    TrayIcon(const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent = nullptr);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    QIcon icon() const { return m_icon; }
    QString toolTip() const { return m_toolTip; }
    // A text under the tip (what comes next): the host's tooltip shows it below the title.
    void setStatusText(const QString& text);
    QString statusText() const { return m_statusText; }
    QMenu* contextMenu() const { return m_menu; }

    void show();
    void hide();
    bool isVisible() const { return m_visible; }

    // Whether a tray of either kind is there to take the icon now.
    bool isTrayAvailable() const;
    // Which kind of tray holds the icon now: "StatusNotifierItem", "XEmbed", or empty when none.
    QString hostKind() const;

    // Opens the menu with its top left corner at pos (screen coordinates), as the right button does.
    void popUpMenu(const QPoint& pos);

Q_SIGNALS:
    // A click or a request from the tray host, whatever it asks for.
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    class Backend;
    void update();
    void showXEmbed(bool visible);

    QIcon m_icon;
    QString m_toolTip;
    QString m_statusText;
    QPointer<QMenu> m_menu;
    bool m_visible = false;
    std::unique_ptr<Backend> m_backend; // the D-Bus side, when there is a session bus
    QSystemTrayIcon* m_xembed = nullptr; // made only when needed, never while a watcher is up
};

} // namespace kanetoki
