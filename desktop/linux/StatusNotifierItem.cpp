// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusNotifierItem.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusMetaType>
#include <QEvent>
#include <QImage>
#include <QMenu>
#include <QTimer>
#include <QtEndian>

namespace kanetoki::sni {

// Gives a tray host its view of a Qt menu and a status item over D-Bus. The stream operators fix
// the wire form of each structure, and registerTypes() makes them known to QtDBus. MenuExporter
// answers from the menu's current actions and raises a revision when they change; MenuAdaptor
// passes the host's calls to it and its signal back. A click runs from Event or EventGroup to
// MenuExporter::event(), which triggers the action later from the event loop. Item holds the
// pixmaps and texts, and ItemAdaptor turns the host's calls on it into Qt signals.
QDBusArgument& operator<<(QDBusArgument& arg, const Pixmap& p)
{
    arg.beginStructure();
    arg << p.width << p.height << p.bytes;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, Pixmap& p)
{
    arg.beginStructure();
    arg >> p.width >> p.height >> p.bytes;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const ToolTip& t)
{
    arg.beginStructure();
    arg << t.iconName << t.pixmaps << t.title << t.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, ToolTip& t)
{
    arg.beginStructure();
    arg >> t.iconName >> t.pixmaps >> t.title >> t.text;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuLayout& l)
{
    arg.beginStructure();
    arg << l.id << l.properties;
    // A D-Bus signature cannot contain itself, so each child travels inside a variant. The element
    // type is given so that an item without children still writes a typed, empty array.
    arg.beginArray(qMetaTypeId<QDBusVariant>());
    for (const MenuLayout& child : l.children)
        arg << QDBusVariant(QVariant::fromValue(child));
    arg.endArray();
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuLayout& l)
{
    arg.beginStructure();
    arg >> l.id >> l.properties;
    // The target may hold children from an earlier read, and the loop only appends.
    l.children.clear();
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant v;
        arg >> v;
        // The cast runs this same operator on the nested structure, so the recursion goes as deep
        // as the message does.
        l.children.append(qdbus_cast<MenuLayout>(v.variant()));
    }
    arg.endArray();
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItem& i)
{
    arg.beginStructure();
    arg << i.id << i.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItem& i)
{
    arg.beginStructure();
    arg >> i.id >> i.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuItemKeys& k)
{
    arg.beginStructure();
    arg << k.id << k.properties;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuItemKeys& k)
{
    arg.beginStructure();
    arg >> k.id >> k.properties;
    arg.endStructure();
    return arg;
}

QDBusArgument& operator<<(QDBusArgument& arg, const MenuEvent& e)
{
    arg.beginStructure();
    arg << e.id << e.eventId << e.data << e.timestamp;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, MenuEvent& e)
{
    arg.beginStructure();
    arg >> e.id >> e.eventId >> e.data >> e.timestamp;
    arg.endStructure();
    return arg;
}

void registerTypes()
{
    // The static's initialiser runs once, so repeated calls cost nothing.
    static const bool done = [] {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<PixmapList>();
        qDBusRegisterMetaType<ToolTip>();
        qDBusRegisterMetaType<MenuLayout>();
        qDBusRegisterMetaType<MenuItem>();
        qDBusRegisterMetaType<MenuItemList>();
        qDBusRegisterMetaType<MenuItemKeys>();
        qDBusRegisterMetaType<MenuItemKeysList>();
        qDBusRegisterMetaType<MenuEvent>();
        qDBusRegisterMetaType<MenuEventList>();
        return true;
    }();
    Q_UNUSED(done);
}

PixmapList pixmaps(const QIcon& icon)
{
    PixmapList list;
    // An icon may return another size than the one asked for, so width and height below come from
    // the image. The same picture can then appear more than once in the list.
    for (int size : {16, 22, 24, 32, 48, 64}) {
        QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        // An icon with nothing to draw ends up as an empty list.
        if (image.isNull())
            continue;
        Pixmap p;
        p.width = image.width();
        p.height = image.height();
        // Four bytes a pixel, without gaps: 22 by 22 takes 1936 bytes.
        p.bytes.resize(qsizetype(p.width) * p.height * 4);
        auto* out = reinterpret_cast<quint32*>(p.bytes.data());
        // The pixel 0x80FF0000 leaves as the bytes 80 FF 00 00 whatever the machine's byte order.
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const quint32*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                *out++ = qToBigEndian(line[x]);
        }
        list.append(p);
    }
    return list;
}

// --- the menu

MenuExporter::MenuExporter(QMenu* menu, QObject* parent)
    : QObject(parent)
    , m_menu(menu)
{
    if (menu)
        menu->installEventFilter(this);
}

// An id is a position plus one, looked up afresh on each call. With three actions, 3 is the last
// one, while 0 and 4 give null; removing the first action makes the old 2 the new 1.
QAction* MenuExporter::action(int id) const
{
    if (!m_menu || id < 1)
        return nullptr;
    const QList<QAction*> actions = m_menu->actions();
    return id <= actions.size() ? actions.at(id - 1) : nullptr;
}

// Only what differs from the protocol's defaults is filled in: a missing "enabled" or "visible"
// means true. An unknown id gives an empty map.
QVariantMap MenuExporter::properties(int id, const QStringList& names) const
{
    QVariantMap props;
    if (id == 0) {
        props.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else if (const QAction* a = action(id)) {
        if (a->isSeparator()) {
            props.insert(QStringLiteral("type"), QStringLiteral("separator"));
        } else {
            // The host reads an underscore as the access key's mark, and a double one as itself.
            QString label = a->text();
            // The order matters: underscores are doubled before "&" turns into one, and "&&" is
            // parked as \x01 so that the single replacement misses it. "&Save_as && quit" becomes
            // "_Save__as & quit".
            label.replace(u'_', QStringLiteral("__"));
            label.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            label.replace(u'&', u'_');
            label.replace(u'\x01', u'&');
            props.insert(QStringLiteral("label"), label);
        }
        if (a->isVisible() && !a->isEnabled()) // a hidden action reads as disabled as well
            props.insert(QStringLiteral("enabled"), false);
        if (!a->isVisible())
            props.insert(QStringLiteral("visible"), false);
    }
    // No names means all properties; otherwise a requested name that is not set is simply left
    // out.
    if (names.isEmpty())
        return props;
    QVariantMap wanted;
    for (const QString& name : names) {
        if (props.contains(name))
            wanted.insert(name, props.value(name));
    }
    return wanted;
}

// Only the root has children, so the recursion stops after one level. Depth 0 gives the root
// alone, and -1 or 1 the root with its items.
MenuLayout MenuExporter::layout(int parentId, int depth, const QStringList& names) const
{
    MenuLayout l;
    l.id = parentId;
    l.properties = properties(parentId, names);
    if (parentId == 0 && depth != 0 && m_menu) {
        const qsizetype count = m_menu->actions().size();
        for (int id = 1; id <= count; ++id)
            l.children.append(layout(id, depth - 1, names));
    }
    return l;
}

// False means that no action has this id, which includes the root. Other events, and clicks on a
// disabled item or a separator, return true and do nothing.
bool MenuExporter::event(int id, const QString& eventId)
{
    QAction* a = action(id);
    if (!a)
        return false;
    // The action is also the timer's context, so deleting it before the timer fires drops the
    // click.
    if (eventId == QLatin1String("clicked") && a->isEnabled() && !a->isSeparator()) {
        // After the reply has gone: the action may open a modal box or end the program.
        QTimer::singleShot(0, a, [a] { a->trigger(); });
    }
    return true;
}

// The revision rises before the signal, so a host that answers with GetLayout gets at least the
// number announced. Parent 0 tells it to read again from the root. The menu still receives the
// event.
bool MenuExporter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ActionAdded:
    case QEvent::ActionChanged:
    case QEvent::ActionRemoved:
        ++m_revision;
        Q_EMIT layoutUpdated(m_revision, 0);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

MenuAdaptor::MenuAdaptor(MenuExporter* exporter)
    : QDBusAbstractAdaptor(exporter)
    , m_exporter(exporter)
{
    connect(exporter, &MenuExporter::layoutUpdated, this, &MenuAdaptor::LayoutUpdated);
}

// QtDBus sends the return value first and the reference parameter after it, so the reply is the
// revision, then the layout.
uint MenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames, MenuLayout& layout)
{
    layout = m_exporter->layout(parentId, recursionDepth, propertyNames);
    return m_exporter->revision();
}

// Unknown ids are skipped. The root has no action and needs its own test.
QList<MenuItem> MenuAdaptor::GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
{
    MenuItemList items;
    for (int id : ids) {
        if (id == 0 || m_exporter->action(id))
            items.append({id, m_exporter->properties(id, propertyNames)});
    }
    return items;
}

QDBusVariant MenuAdaptor::GetProperty(int id, const QString& name)
{
    return QDBusVariant(m_exporter->properties(id, {name}).value(name));
}

void MenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint)
{
    m_exporter->event(id, eventId);
}

// A failing id does not stop the rest: with three items, events for 9 and 1 return 9 and still
// deliver the one for 1.
QList<int> MenuAdaptor::EventGroup(const QList<MenuEvent>& events)
{
    QList<int> errors;
    for (const MenuEvent& e : events) {
        if (!m_exporter->event(e.id, e.eventId))
            errors.append(e.id);
    }
    return errors;
}

bool MenuAdaptor::AboutToShow(int)
{
    return false; // the items never change on opening
}

// The returned list names menus that need an update, hence empty; unknown ids go out through
// idErrors.
QList<int> MenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
{
    for (int id : ids) {
        if (id != 0 && !m_exporter->action(id))
            idErrors.append(id);
    }
    return {};
}

// --- the item

Item::Item(const QIcon& icon, const QString& toolTip, QObject* parent)
    : QObject(parent)
    , m_pixmaps(pixmaps(icon))
    , m_title(toolTip)
{ }

// NewToolTip carries no text and the host reads the property afterwards, so the new text is stored
// before the signal. An equal text sends nothing.
void Item::setDescription(const QString& text)
{
    if (text == m_description)
        return;
    m_description = text;
    Q_EMIT toolTipChanged();
}

ItemAdaptor::ItemAdaptor(Item* item)
    : QDBusAbstractAdaptor(item)
    , m_item(item)
{
    connect(item, &Item::toolTipChanged, this, &ItemAdaptor::NewToolTip);
}

QString ItemAdaptor::id() const
{
    return QCoreApplication::applicationName();
}

// The icon name stays empty, which leaves the host the pixmaps to draw.
ToolTip ItemAdaptor::toolTip() const
{
    return {QString(), m_item->iconPixmaps(), m_item->title(), m_item->description()};
}

// The host looks for the menu at this path, so the MenuExporter has to be registered under the
// same constant.
QDBusObjectPath ItemAdaptor::menu() const
{
    return QDBusObjectPath(QLatin1String(menuPath));
}

void ItemAdaptor::ContextMenu(int x, int y)
{
    Q_EMIT m_item->contextMenuRequested(QPoint(x, y));
}

void ItemAdaptor::Activate(int x, int y)
{
    Q_EMIT m_item->activateRequested(QPoint(x, y));
}

void ItemAdaptor::SecondaryActivate(int x, int y)
{
    Q_EMIT m_item->secondaryActivateRequested(QPoint(x, y));
}

// Does nothing, but the slot keeps the method in the interface, so a host's call gets a normal
// reply.
void ItemAdaptor::Scroll(int, const QString&) { }

} // namespace kanetoki::sni
