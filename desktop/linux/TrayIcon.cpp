// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayIcon.h"

#include "DesktopSession.h"
#include "LayerShellCover.h"
#include "StatusNotifierItem.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QMenu>

#include <cstdio>
#include <unistd.h>

namespace kanetoki {

// The StatusNotifierItem side: the item and its menu exported on the session bus under a name of
// their own, and the watcher's name watched, so the item is registered with every watcher that
// comes, however late, and again after a host restarts.
//
// Qt's own tray icon is kept for XEmbed trays only. It picks its kind once per process, when the
// first one is made: D-Bus if a host is registered with a watcher then, XEmbed otherwise, and it
// never looks again, so an icon made before the panel comes stays invisible there. It is made here
// only while no host is registered, which makes it an XEmbed one.
class TrayIcon::Backend : public QObject
{
public:
    Backend(TrayIcon* owner, const QDBusConnection& bus)
        : m_owner(owner)
        , m_bus(bus)
        , m_serviceName(QStringLiteral("org.kde.StatusNotifierItem-%1-1").arg(::getpid()))
    {
        sni::registerTypes();
        m_item = new sni::Item(owner->icon(), owner->toolTip(), this);
        m_item->setDescription(owner->statusText());
        new sni::ItemAdaptor(m_item);
        m_menu = new sni::MenuExporter(owner->contextMenu(), this);
        new sni::MenuAdaptor(m_menu);
        m_bus.registerObject(QLatin1String(sni::itemPath), m_item, QDBusConnection::ExportAdaptors);
        m_bus.registerObject(QLatin1String(sni::menuPath), m_menu, QDBusConnection::ExportAdaptors);

        connect(m_item, &sni::Item::activateRequested, owner,
                [owner] { Q_EMIT owner->activated(QSystemTrayIcon::Trigger); });
        connect(m_item, &sni::Item::secondaryActivateRequested, owner,
                [owner] { Q_EMIT owner->activated(QSystemTrayIcon::MiddleClick); });
        connect(m_item, &sni::Item::contextMenuRequested, owner, [owner](QPoint pos) {
            Q_EMIT owner->activated(QSystemTrayIcon::Context);
            owner->popUpMenu(pos);
        });

        const QString watcher = QLatin1String(sni::watcherService);
        m_watcher = new QDBusServiceWatcher(watcher, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                [this](const QString&, const QString&, const QString& newOwner) {
                    m_registered = false;
                    m_hostRegistered = !newOwner.isEmpty() && askHostRegistered();
                    m_owner->update();
                });
        auto* hosts = new sni::Relay(this);
        for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"}) {
            m_bus.connect(watcher, QLatin1String(sni::watcherPath), watcher, QLatin1String(signal), hosts,
                          SLOT(relay()));
        }
        connect(hosts, &sni::Relay::relayed, this, &Backend::hostsChanged);
        m_hostRegistered = askHostRegistered();
    }

    ~Backend() override
    {
        m_bus.unregisterObject(QLatin1String(sni::itemPath));
        m_bus.unregisterObject(QLatin1String(sni::menuPath));
        release();
    }

    // A host is registered with a watcher: the icon can go there.
    bool hostAvailable() const { return m_hostRegistered; }
    bool shown() const { return m_registered; }

    // Puts the item on the bus and tells the watcher about it.
    void setDescription(const QString& text) { m_item->setDescription(text); }

    void show()
    {
        if (m_registered)
            return;
        if (!m_nameOwned)
            m_nameOwned = m_bus.registerService(m_serviceName);
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(sni::watcherService), QLatin1String(sni::watcherPath), QLatin1String(sni::watcherService),
            QStringLiteral("RegisterStatusNotifierItem"));
        call << (m_nameOwned ? m_serviceName : m_bus.baseService());
        m_registered = true;
        auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call, 5000), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (!w->isError())
                return;
            std::fprintf(stderr, "%s: the tray (StatusNotifierWatcher) refused the icon: %s\n",
                         qPrintable(QCoreApplication::applicationName()), qPrintable(w->error().message()));
            m_registered = false;
            m_hostRegistered = false;
            m_owner->update();
        });
    }

    // Takes the item off the bus: hosts drop an item whose name goes.
    void release()
    {
        if (m_nameOwned)
            m_bus.unregisterService(m_serviceName);
        m_nameOwned = false;
        m_registered = false;
    }

private:
    bool askHostRegistered() const
    {
        if (!m_bus.interface()->isServiceRegistered(QLatin1String(sni::watcherService)))
            return false;
        QDBusMessage get
            = QDBusMessage::createMethodCall(QLatin1String(sni::watcherService), QLatin1String(sni::watcherPath),
                                             QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QLatin1String(sni::watcherService) << QStringLiteral("IsStatusNotifierHostRegistered");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
    }

    // A host came or went.
    void hostsChanged()
    {
        const bool host = askHostRegistered();
        if (host == m_hostRegistered)
            return;
        m_hostRegistered = host;
        m_registered = false;
        m_owner->update();
    }

private:
    TrayIcon* m_owner;
    QDBusConnection m_bus;
    QString m_serviceName;
    sni::Item* m_item = nullptr;
    sni::MenuExporter* m_menu = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
    bool m_hostRegistered = false;
    bool m_registered = false;
    bool m_nameOwned = false;
};

TrayIcon::TrayIcon(const QIcon& icon, const QString& toolTip, QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_icon(icon)
    , m_toolTip(toolTip)
    , m_menu(menu)
{
    if (sessionBusOffered()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected())
            m_backend = std::make_unique<Backend>(this, bus);
    }
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::show()
{
    m_visible = true;
    update();
}

void TrayIcon::hide()
{
    m_visible = false;
    update();
}

void TrayIcon::update()
{
    const bool dbus = m_visible && m_backend && m_backend->hostAvailable();
    if (m_backend) {
        if (dbus)
            m_backend->show();
        else
            m_backend->release();
    }
    showXEmbed(m_visible && !dbus);
}

void TrayIcon::setStatusText(const QString& text)
{
    m_statusText = text;
    if (m_backend)
        m_backend->setDescription(text);
    if (m_xembed)
        m_xembed->setToolTip(m_statusText.isEmpty() ? m_toolTip : m_toolTip + QLatin1Char('\n') + m_statusText);
}

void TrayIcon::showXEmbed(bool visible)
{
    if (!visible) {
        if (m_xembed)
            m_xembed->hide();
        return;
    }
    if (!m_xembed) {
        m_xembed = new QSystemTrayIcon(m_icon, this);
        m_xembed->setToolTip(m_statusText.isEmpty() ? m_toolTip : m_toolTip + QLatin1Char('\n') + m_statusText);
        m_xembed->setContextMenu(m_menu);
        connect(m_xembed, &QSystemTrayIcon::activated, this, &TrayIcon::activated);
    }
    m_xembed->show();
}

bool TrayIcon::isTrayAvailable() const
{
    if (m_backend && m_backend->hostAvailable())
        return true;
    // Asked only once Qt's icon is made, so Qt's choice of kind is made first as above.
    return m_xembed && QSystemTrayIcon::isSystemTrayAvailable();
}

QString TrayIcon::hostKind() const
{
    if (!m_visible)
        return QString();
    if (m_backend && m_backend->shown())
        return QStringLiteral("StatusNotifierItem");
    if (m_xembed && m_xembed->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
        return QStringLiteral("XEmbed");
    return QString();
}

void TrayIcon::popUpMenu(const QPoint& pos)
{
    if (!m_menu)
        return;
    // Qt would make a window with no parent of ours a toplevel there, which a tiling compositor
    // lays out as any other.
    if (runsOnNativeWayland()) {
        if (LayerShellCover* layer = LayerShellCover::instance(); layer && layer->popUp(m_menu, pos))
            return;
    }
    m_menu->popup(pos);
}

} // namespace kanetoki
