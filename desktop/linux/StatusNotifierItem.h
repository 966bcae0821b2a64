// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QAction;
class QMenu;

namespace kanetoki::sni {

// The D-Bus types of the two interfaces, with their signatures. The slots and properties of the
// adaptors spell the lists out as QList<...>: QtDBus finds a method's types by their names, and
// leaves out of the interface a method whose type it knows only by a typedef's name.
struct Pixmap // (iiay): ARGB32, bytes in network order
{
    int width = 0;
    int height = 0;
    QByteArray bytes;
};
using PixmapList = QList<Pixmap>;

struct ToolTip // (sa(iiay)ss)
{
    QString iconName;
    PixmapList pixmaps;
    QString title;
    QString text;
};

struct MenuLayout // (ia{sv}av): an item with its children, each as a variant
{
    int id = 0;
    QVariantMap properties;
    QList<MenuLayout> children;
};

struct MenuItem // (ia{sv})
{
    int id = 0;
    QVariantMap properties;
};
using MenuItemList = QList<MenuItem>;

struct MenuItemKeys // (ias)
{
    int id = 0;
    QStringList properties;
};
using MenuItemKeysList = QList<MenuItemKeys>;

struct MenuEvent // (isvu)
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using MenuEventList = QList<MenuEvent>;

// Registers the types above with Qt's D-Bus type system; call before the objects are exported.
void registerTypes();

// The icon's pixmaps at the sizes hosts ask for.
PixmapList pixmaps(const QIcon& icon);

// The menu as com.canonical.dbusmenu describes it. Item 0 is the root; the menu's actions are
// numbered from 1 in their order, so an id stays the same while the menu does.
class MenuExporter : public QObject
{
    Q_OBJECT
public:
    explicit MenuExporter(QMenu* menu, QObject* parent = nullptr);

    uint revision() const { return m_revision; }
    MenuLayout layout(int parentId, int depth, const QStringList& names) const;
    QVariantMap properties(int id, const QStringList& names) const;
    QAction* action(int id) const;
    // "clicked" on an item triggers its action once the host's call has been answered.
    bool event(int id, const QString& eventId);

Q_SIGNALS:
    void layoutUpdated(uint revision, int parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QMenu> m_menu;
    uint m_revision = 1;
};

class MenuAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)
public:
    explicit MenuAdaptor(MenuExporter* exporter);

    uint version() const { return 3; }
    QString textDirection() const { return QStringLiteral("ltr"); }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public Q_SLOTS:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   kanetoki::sni::MenuLayout& layout);
    QList<kanetoki::sni::MenuItem> GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<kanetoki::sni::MenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

Q_SIGNALS:
    void ItemsPropertiesUpdated(const QList<kanetoki::sni::MenuItem>& updatedProps,
                                const QList<kanetoki::sni::MenuItemKeys>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    MenuExporter* m_exporter;
};

// What the item tells the host and what the host asks of it.
class Item : public QObject
{
    Q_OBJECT
public:
    Item(const QIcon& icon, const QString& toolTip, QObject* parent = nullptr);

    PixmapList iconPixmaps() const { return m_pixmaps; }
    QString title() const { return m_title; }
    // The tooltip's text under the title; the host is told of a change.
    QString description() const { return m_description; }
    void setDescription(const QString& text);

Q_SIGNALS:
    void activateRequested(QPoint pos); // the left button
    void secondaryActivateRequested(QPoint pos); // the middle button
    void contextMenuRequested(QPoint pos); // the right button, on a host that leaves the menu to us
    void toolTipChanged();

private:
    PixmapList m_pixmaps;
    QString m_title;
    QString m_description;
};

class ItemAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<kanetoki::sni::Pixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ overlayIconName)
    Q_PROPERTY(QList<kanetoki::sni::Pixmap> OverlayIconPixmap READ overlayIconPixmap)
    Q_PROPERTY(QString AttentionIconName READ attentionIconName)
    Q_PROPERTY(QList<kanetoki::sni::Pixmap> AttentionIconPixmap READ attentionIconPixmap)
    Q_PROPERTY(QString AttentionMovieName READ attentionMovieName)
    Q_PROPERTY(kanetoki::sni::ToolTip ToolTip READ toolTip)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
public:
    explicit ItemAdaptor(Item* item);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const;
    QString title() const { return m_item->title(); }
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconThemePath() const { return {}; }
    QString iconName() const { return {}; }
    PixmapList iconPixmap() const { return m_item->iconPixmaps(); }
    QString overlayIconName() const { return {}; }
    PixmapList overlayIconPixmap() const { return {}; }
    QString attentionIconName() const { return {}; }
    PixmapList attentionIconPixmap() const { return {}; }
    QString attentionMovieName() const { return {}; }
    ToolTip toolTip() const;
    // The host opens the menu on the right button only, and sends the left one to Activate.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const;

public Q_SLOTS:
    void ContextMenu(int x, int y);
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewTitle();
    void NewIcon();
    void NewAttentionIcon();
    void NewOverlayIcon();
    void NewToolTip();
    void NewStatus(const QString& status);

private:
    Item* m_item;
};

// Hands a D-Bus signal, which QtDBus delivers to a named slot only, on as a Qt signal.
class Relay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public Q_SLOTS:
    void relay() { Q_EMIT relayed(); }

Q_SIGNALS:
    void relayed();
};

constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* menuPath = "/MenuBar";
constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";

} // namespace kanetoki::sni

Q_DECLARE_METATYPE(kanetoki::sni::Pixmap)
Q_DECLARE_METATYPE(kanetoki::sni::ToolTip)
Q_DECLARE_METATYPE(kanetoki::sni::MenuLayout)
Q_DECLARE_METATYPE(kanetoki::sni::MenuItem)
Q_DECLARE_METATYPE(kanetoki::sni::MenuItemKeys)
Q_DECLARE_METATYPE(kanetoki::sni::MenuEvent)
