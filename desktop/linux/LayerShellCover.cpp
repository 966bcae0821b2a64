// SPDX-FileCopyrightText: 2027 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "LayerShellCover.h"

// The protocol names an argument "namespace".
#define namespace layerNamespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
#include "xdg-output-unstable-v1-client-protocol.h"

#include "WaylandInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kanetoki {

// Draws Qt widgets into shared-memory buffers and shows them on wlr layer shell surfaces, over a
// Wayland connection of its own. cover() and popUp() record a Surface and commit it empty; the
// compositor's configure event then gives the size and causes the first draw. Later repaints come
// through eventFilter(), which marks the surface dirty for a zero-length timer. Surfaces, outputs
// and the connection live in Private, and surfaces are dropped when their window hides or is
// destroyed. Once the connection fails, instance() returns null for good.
int outputForScreen(const QList<WaylandOutputInfo>& outputs, const QString& screenName, QPoint screenPosition,
                    int screenIndex)
{
    // A name match settles it at once. An empty name means the output has told none, so it must
    // not match a screen whose name is empty too.
    for (int i = 0; i < outputs.size(); ++i) {
        if (!outputs[i].name.isEmpty() && outputs[i].name == screenName)
            return i;
    }
    int found = -1;
    // The loop runs on after the first match, since the position only counts when a single output
    // has it. With two outputs both at 0,0 and screenIndex 1, the second match ends the search and
    // the answer is 1.
    for (int i = 0; i < outputs.size(); ++i) {
        if (outputs[i].position == screenPosition) {
            if (found >= 0) // outputs that tell no position all read 0,0: no answer
                return screenIndex < outputs.size() ? screenIndex : -1;
            found = i;
        }
    }
    if (found >= 0)
        return found;
    return screenIndex >= 0 && screenIndex < outputs.size() ? screenIndex : -1;
}

// Places each axis by itself: after the point if the menu fits there, else before it, else against
// the far edge. With an output from 0 to 1920, a point at 1900 and a width of 200, 2100 is past
// the end, so the menu starts at 1700.
QPoint popUpPlacement(const QRect& output, QPoint at, QSize size)
{
    const auto place = [](int at, int extent, int begin, int end) {
        if (at + extent <= end)
            return at;
        if (at - extent >= begin)
            return at - extent;
        // An extent larger than the output would give a start before its beginning, so begin wins
        // and the menu's top or left part stays visible: for 0 to 1080 and an extent of 1200,
        // max(0, -120) is 0.
        return std::max(begin, end - extent); // no room either side: as near the point as the output allows
    };
    // The end is computed as left plus width because QRect::right() and bottom() lie one less than
    // that.
    return {place(at.x(), size.width(), output.left(), output.left() + output.width()),
            place(at.y(), size.height(), output.top(), output.top() + output.height())};
}

namespace {

// One monitor as the compositor tells it. Listeners keep a raw pointer to this struct, so it must
// stay at one address for as long as its proxies live.
struct Output
{
    uint32_t id = 0; // the registry's name of the global
    wl_output* output = nullptr;
    zxdg_output_v1* xdg = nullptr;
    WaylandOutputInfo info;
    // Stays empty until an xdg output reports it; popUp() passes over outputs without a size.
    QSize size; // in the compositor's layout
    int scale = 1;
};

// One layer surface and the widget it shows. A cover has one for its window; a menu has one Menu
// and a Catcher for each output, all with the same window.
struct Surface
{
    // A message screen, a pop-up menu, or a clear surface under a menu that takes the clicks
    // beside it (a layer surface is told of no click elsewhere) and gives them to the menu.
    enum Role
    {
        Cover,
        Menu,
        Catcher
    };
    Role role = Cover;
    // Stays 0,0 for covers and menus, whose surface and window coincide. It is handed to the input
    // side with the window, so that positions on a catcher can be told in the menu's coordinates.
    QPoint offset; // where the surface's top left lies in the window
    QPoint margin; // a menu's place on its output, and its size
    QSize wanted;
    QPointer<QWidget> window;
    // Null leaves the choice of output to the compositor; it also becomes null when the output is
    // removed.
    wl_output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    QSize size;
    // Set by the first configure event. No buffer may be attached before that, so draw() returns
    // early while this is false.
    bool configured = false;
    // Input is passed to the window only while this is true, and isDrawn() reports it.
    bool drawn = false;
    bool dirty = false;
};

} // namespace

class LayerShellCover::Private
{
public:
    explicit Private(LayerShellCover* q)
        : q(q)
    { }

    ~Private()
    {
        // A connect() that failed leaves display null with no surfaces made, so there is nothing
        // to take down.
        if (!display)
            return;
        // Surfaces go while input still exists, because destroySurface() tells it to forget each
        // one; input goes before the connection its seat belongs to.
        for (auto& s : surfaces)
            destroySurface(*s);
        surfaces.clear();
        input.reset();
        wl_display_disconnect(display); // frees what is left on the server's side
    }

    bool connect()
    {
        display = wl_display_connect(nullptr);
        if (!display)
            return false;
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, this);
        // The globals, then what the outputs and the seat tell about themselves.
        if (wl_display_roundtrip(display) < 0 || !compositor || !shm || !shell) {
            // All three globals are needed: a compositor to make surfaces, shm for their buffers
            // and the layer shell to place them. Null display marks the object as unconnected for
            // the destructor.
            wl_display_disconnect(display);
            display = nullptr;
            return false;
        }
        // The outputs and the seat were bound while the first round trip was being dispatched, so
        // their own events need a second one to arrive.
        wl_display_roundtrip(display);
        notifier = new QSocketNotifier(wl_display_get_fd(display), QSocketNotifier::Read, q);
        QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { readEvents(); });
        redraw.setSingleShot(true);
        // Zero and single-shot: several update events in one pass of the event loop end in one
        // draw for each dirty surface.
        redraw.setInterval(0);
        QObject::connect(&redraw, &QTimer::timeout, q, [this] {
            for (auto& s : surfaces) {
                if (s->dirty)
                    draw(*s);
            }
            flush();
        });
        return true;
    }

    void readEvents()
    {
        if (failed)
            return;
        // wl_display_prepare_read() refuses while events are still queued, so these are dispatched
        // first. Once it succeeds, a read has to follow, which the call to
        // wl_display_read_events() below does.
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0)
                return fail();
        }
        wl_display_flush(display);
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
            return fail();
        // The handlers just run may have made requests, such as a configure's acknowledgement and
        // the new buffer; they are sent now rather than at the next event.
        flush();
    }

    // May end in fail(), which empties surfaces, so no pointer or reference to a Surface may be
    // used after this call.
    void flush()
    {
        // EAGAIN only means the socket is full: the rest stays buffered and goes out with a later
        // flush.
        if (!failed && wl_display_flush(display) < 0 && errno != EAGAIN)
            fail();
    }

    // The compositor went or refused a request: the cover is given up, said once; the windows
    // shown after that are Qt's own again.
    void fail()
    {
        if (failed)
            return;
        failed = true;
        // A closed socket stays readable, so the notifier would otherwise fire again and again.
        notifier->setEnabled(false);
        const int error = wl_display_get_error(display);
        std::fprintf(stderr,
                     "%s: lost the Wayland compositor's layer shell (%s); the message screen is now shown as an "
                     "ordinary window\n",
                     qPrintable(QCoreApplication::applicationName()), std::strerror(error ? error : EPIPE));
        // The attribute kept Qt from showing these windows itself; with it cleared, the next show
        // of each is an ordinary one.
        for (auto& s : surfaces) {
            if (s->window)
                s->window->setAttribute(Qt::WA_DontShowOnScreen, false);
        }
        surfaces.clear();
    }

    // Catchers are skipped because they share the menu's window: the caller wants the surface the
    // widget is painted on.
    Surface* find(const QObject* window) const
    {
        for (const auto& s : surfaces) {
            if (s->window == window && s->role != Surface::Catcher)
                return s.get();
        }
        return nullptr;
    }

    // Catchers are included here, since input that arrives on one has to lead to its menu.
    Surface* find(const wl_surface* surface) const
    {
        for (const auto& s : surfaces) {
            if (s->surface == surface)
                return s.get();
        }
        return nullptr;
    }

    wl_output* outputFor(QScreen* screen) const
    {
        if (!screen)
            return nullptr;
        // Built in the order of outputs, so the index found in the list is valid for the vector as
        // well.
        QList<WaylandOutputInfo> infos;
        for (const auto& o : outputs)
            infos.append(o->info);
        const int i = outputForScreen(infos, screen->name(), screen->geometry().topLeft(),
                                      int(QGuiApplication::screens().indexOf(screen)));
        return i >= 0 ? outputs[size_t(i)]->output : nullptr;
    }

    int scaleOf(wl_output* output) const
    {
        for (const auto& o : outputs) {
            if (o->output == output)
                return std::max(1, o->scale);
        }
        return 1;
    }

    Surface& add(QWidget* window, Surface::Role role, wl_output* output)
    {
        // A menu is added several times, once for itself and once for each catcher; the filter and
        // the connection are made only when the window has no surface yet.
        const bool known
            = std::any_of(surfaces.begin(), surfaces.end(), [window](const auto& s) { return s->window == window; });
        if (!known) {
            window->installEventFilter(q);
            QObject::connect(window, &QObject::destroyed, q, [this](QObject* w) { remove(w); });
        }
        // Held by pointer, so a reference returned earlier stays good when the vector grows:
        // popUp() adds catchers after the menu.
        surfaces.push_back(std::make_unique<Surface>());
        Surface& s = *surfaces.back();
        s.window = window;
        s.role = role;
        s.output = output;
        return s;
    }

    void create(Surface& s)
    {
        s.surface = wl_compositor_create_surface(compositor);
        if (s.role == Surface::Cover)
            createCover(s);
        else
            createPopUp(s);
        // This first commit carries no buffer, as the layer shell requires. The compositor answers
        // with a configure event, and the layer listener draws then.
        wl_surface_commit(s.surface);
    }

    // The menu above everything at its place, with the keys; the catcher on the layer under it,
    // over the windows and panels.
    void createPopUp(Surface& s)
    {
        const bool menu = s.role == Surface::Menu;
        s.layer = zwlr_layer_shell_v1_get_layer_surface(
            shell, s.surface, s.output, menu ? ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY : ZWLR_LAYER_SHELL_V1_LAYER_TOP,
            menu ? "kanetoki-menu" : "kanetoki-menu-outside");
        zwlr_layer_surface_v1_add_listener(s.layer, &layerListener, this);
        zwlr_layer_surface_v1_set_exclusive_zone(s.layer, -1); // placed from the output's edges, over panels
        if (menu) {
            // Anchored to two edges only, so the margins count from the output's top left corner
            // and the size has to be given.
            zwlr_layer_surface_v1_set_anchor(s.layer,
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
            // The margins are in the order top, right, bottom, left, hence y first and x last.
            zwlr_layer_surface_v1_set_margin(s.layer, s.margin.y(), 0, 0, s.margin.x());
            zwlr_layer_surface_v1_set_size(s.layer, uint32_t(s.wanted.width()), uint32_t(s.wanted.height()));
            zwlr_layer_surface_v1_set_keyboard_interactivity(s.layer,
                                                             ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
        } else {
            zwlr_layer_surface_v1_set_anchor(s.layer,
                                             ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                                 | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
                                                 | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
            // Zero in both directions is allowed because the surface is anchored to all four
            // edges: the compositor stretches it between them and tells the size in its configure
            // event.
            zwlr_layer_surface_v1_set_size(s.layer, 0, 0);
        }
    }

    void createCover(Surface& s)
    {
        s.layer = zwlr_layer_shell_v1_get_layer_surface(shell, s.surface, s.output, ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY,
                                                        "kanetoki-message");
        zwlr_layer_surface_v1_add_listener(s.layer, &layerListener, this);
        zwlr_layer_surface_v1_set_anchor(s.layer,
                                         ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
                                             | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
        zwlr_layer_surface_v1_set_size(s.layer, 0, 0);
        zwlr_layer_surface_v1_set_exclusive_zone(s.layer, -1); // over panels too
        zwlr_layer_surface_v1_set_keyboard_interactivity(s.layer,
                                                         ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    }

    void destroySurface(Surface& s)
    {
        // Must come before the surface is destroyed, so that the input side keeps no pointer to a
        // dead one.
        if (input)
            input->forget(s.surface);
        // The layer surface is the role object of the wl_surface and has to be destroyed ahead of
        // it.
        if (s.layer)
            zwlr_layer_surface_v1_destroy(s.layer);
        if (s.surface)
            wl_surface_destroy(s.surface);
        // Null makes a second call harmless, and cover() takes a null layer as the sign to create
        // the surface anew.
        s.layer = nullptr;
        s.surface = nullptr;
    }

    void remove(const QObject* window)
    {
        // A window being destroyed already reads null through its QPointer.
        const auto gone = [window](const auto& s) { return s->window == window || !s->window; };
        // Destroying needs a pass of its own before the erase: Surface has no destructor to
        // release its proxies, and remove_if leaves moved-from pointers at the tail.
        for (auto& s : surfaces) {
            if (gone(s))
                destroySurface(*s);
        }
        surfaces.erase(std::remove_if(surfaces.begin(), surfaces.end(), gone), surfaces.end());
        flush();
    }

    // Renders the widget into a new buffer the size of the surface in pixels and shows it. A buffer
    // is freed once the compositor lets it go; a screen is drawn a few times an alarm.
    void draw(Surface& s)
    {
        // Cleared even if nothing can be drawn yet, since the configure event draws in any case.
        s.dirty = false;
        if (!s.configured || !s.window || failed)
            return;
        // The surface's size is in logical units, the buffer's in pixels of 4 bytes. 1920x1080 at
        // scale 2 gives 3840x2160, a stride of 15360 and 33177600 bytes.
        const int scale = scaleOf(s.output);
        const QSize pixels = s.size * scale;
        const int stride = pixels.width() * 4;
        const size_t bytes = size_t(stride) * size_t(pixels.height());
        const int fd = memfd_create("kanetoki-cover", MFD_CLOEXEC);
        if (fd < 0)
            return;
        void* data = MAP_FAILED;
        if (ftruncate(fd, off_t(bytes)) == 0)
            data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (data == MAP_FAILED) {
            close(fd);
            return;
        }
        s.drawn = true; // the widget paints as shown: it is being put on the screen now
        const bool clear = s.role == Surface::Catcher;
        {
            // The image only wraps the mapped memory, so the block ends its life before munmap().
            // Its format has to agree with the buffer's below: premultiplied ARGB for the clear
            // catcher, RGB without alpha otherwise.
            QImage image(static_cast<uchar*>(data), pixels.width(), pixels.height(), stride,
                         clear ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            // Lets the widget paint in logical coordinates and still fill every pixel of a scaled
            // buffer.
            image.setDevicePixelRatio(scale);
            if (clear) {
                image.fill(Qt::transparent);
            } else {
                image.fill(s.role == Surface::Cover ? QColor(Qt::black) : s.window->palette().window().color());
                s.window->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            }
        }
        munmap(data, bytes);
        wl_shm_pool* pool = wl_shm_create_pool(shm, fd, int32_t(bytes));
        wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, pixels.width(), pixels.height(), stride,
                                                      clear ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
        // The buffer keeps the pool's memory alive, and the descriptor was duplicated when the
        // pool was requested, so both can be let go here.
        wl_shm_pool_destroy(pool);
        close(fd);
        wl_buffer_add_listener(buffer, &bufferListener, nullptr);
        wl_surface_set_buffer_scale(s.surface, scale);
        wl_surface_attach(s.surface, buffer, 0, 0);
        // Counted in buffer pixels, not logical units; this request needs version 4 of
        // wl_compositor, which is the version global() asks for at most.
        wl_surface_damage_buffer(s.surface, 0, 0, pixels.width(), pixels.height());
        wl_surface_commit(s.surface);
    }

    // --- listeners ---

    static void global(void* data, wl_registry* registry, uint32_t id, const char* interface, uint32_t version)
    {
        auto* d = static_cast<Private*>(data);
        // Binds no higher than the compositor offers, nor higher than the listeners and requests
        // here are written for.
        const auto bind = [&](const wl_interface* which, uint32_t upTo) {
            return wl_registry_bind(registry, id, which, std::min(version, upTo));
        };
        if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
            d->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
        } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
            d->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
        } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
            d->shell = static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 4));
        } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            d->xdgOutputs = static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
            // Globals come in no fixed order: outputs announced before the manager are described
            // here, later ones when they are bound.
            for (auto& o : d->outputs)
                d->describe(*o);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !d->seat) {
            d->seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
            // Called to find the widget for a surface. An empty target is returned for an unknown
            // surface, a destroyed window or one not drawn yet.
            d->input = std::make_unique<WaylandSeat>(d->seat, [d](wl_surface* surface) {
                const Surface* s = d->find(surface);
                return s && s->window && s->drawn ? WaylandInputTarget {s->window, s->offset} : WaylandInputTarget();
            });
        } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto o = std::make_unique<Output>();
            o->id = id;
            o->output = static_cast<wl_output*>(bind(&wl_output_interface, 3));
            // The listener gets the Output's own address, which moving the unique_ptr into the
            // vector does not change.
            wl_output_add_listener(o->output, &outputListener, o.get());
            d->describe(*o);
            d->outputs.push_back(std::move(o));
        }
    }

    static void globalRemove(void* data, wl_registry*, uint32_t id)
    {
        auto* d = static_cast<Private*>(data);
        // Its surfaces are closed by the compositor; the monitors' change covers anew.
        const auto it = std::find_if(d->outputs.begin(), d->outputs.end(), [id](const auto& o) { return o->id == id; });
        if (it == d->outputs.end())
            return;
        // The pointer is about to be freed. With null in its place, a later cover() on a real
        // output sees a difference and makes the surface again.
        for (auto& s : d->surfaces) {
            if (s->output == (*it)->output)
                s->output = nullptr;
        }
        if ((*it)->xdg)
            zxdg_output_v1_destroy((*it)->xdg);
        wl_output_destroy((*it)->output);
        d->outputs.erase(it);
    }

    void describe(Output& o)
    {
        // Without the manager there is nothing to ask yet, and an output that already has its xdg
        // output must not get a second.
        if (!xdgOutputs || o.xdg)
            return;
        o.xdg = zxdg_output_manager_v1_get_xdg_output(xdgOutputs, o.output);
        zxdg_output_v1_add_listener(o.xdg, &xdgOutputListener, &o);
    }

    static const wl_registry_listener registryListener;
    static const wl_output_listener outputListener;
    static const zxdg_output_v1_listener xdgOutputListener;
    static const zwlr_layer_surface_v1_listener layerListener;
    static const wl_buffer_listener bufferListener;

    LayerShellCover* q;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_compositor* compositor = nullptr;
    wl_shm* shm = nullptr;
    wl_seat* seat = nullptr;
    std::unique_ptr<WaylandSeat> input;
    zwlr_layer_shell_v1* shell = nullptr;
    zxdg_output_manager_v1* xdgOutputs = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
    std::vector<std::unique_ptr<Surface>> surfaces;
    QSocketNotifier* notifier = nullptr;
    QTimer redraw;
    bool failed = false;
};

const wl_registry_listener LayerShellCover::Private::registryListener = {global, globalRemove};

const wl_output_listener LayerShellCover::Private::outputListener = {
    [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {},
    [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    [](void*, wl_output*) {},
    [](void* data, wl_output*, int32_t scale) { static_cast<Output*>(data)->scale = scale; },
    nullptr, // name and description: not asked for (version 3); the xdg output tells the name
    nullptr,
};

// These are positions and sizes in the compositor's layout, in logical units, as used for matching
// screens and placing menus.
const zxdg_output_v1_listener LayerShellCover::Private::xdgOutputListener = {
    [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
        static_cast<Output*>(data)->info.position = {x, y};
    },
    [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
        static_cast<Output*>(data)->size = QSize(width, height);
    },
    [](void*, zxdg_output_v1*) {},
    [](void* data, zxdg_output_v1*, const char* name) {
        static_cast<Output*>(data)->info.name = QString::fromUtf8(name);
    },
    [](void*, zxdg_output_v1*, const char*) {},
};

const zwlr_layer_surface_v1_listener LayerShellCover::Private::layerListener = {
    [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
        auto* d = static_cast<Private*>(data);
        // The acknowledgement has to precede the commit made by draw(), or the new buffer would
        // not count as the answer to this configure.
        zwlr_layer_surface_v1_ack_configure(layer, serial);
        for (auto& s : d->surfaces) {
            if (s->layer != layer || !s->window)
                continue;
            s->configured = true;
            s->size = QSize(int(width), int(height));
            // A catcher's window is the menu, which must keep its own size and not grow to that of
            // the output.
            if (s->role != Surface::Catcher && s->window->size() != s->size) // laid out for the size it really has
                s->window->resize(s->size);
            d->draw(*s);
        }
    },
    [](void* data, zwlr_layer_surface_v1* layer) {
        // The output went: the surface is of no more use. The window stays shown, so a cover
        // asked for on the monitors there are now puts it up again.
        auto* d = static_cast<Private*>(data);
        for (auto& s : d->surfaces) {
            if (s->layer == layer) {
                d->destroySurface(*s);
                s->configured = false;
                s->drawn = false;
            }
        }
    },
};

// The release event says the compositor no longer reads the buffer. Each draw makes a new one, so
// it is destroyed rather than reused.
const wl_buffer_listener LayerShellCover::Private::bufferListener = {
    [](void*, wl_buffer* buffer) { wl_buffer_destroy(buffer); },
};

LayerShellCover::LayerShellCover()
    : QObject(qApp)
    , d(std::make_unique<Private>(this))
{ }

LayerShellCover::~LayerShellCover() = default;

LayerShellCover* LayerShellCover::instance()
{
    // The connection is tried once, at the first call, and a failure is remembered as null. After
    // a later loss the object stays alive but is no longer handed out.
    static LayerShellCover* cover = [] {
        if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            return static_cast<LayerShellCover*>(nullptr);
        auto* c = new LayerShellCover;
        if (!c->d->connect()) {
            delete c;
            return static_cast<LayerShellCover*>(nullptr);
        }
        return c;
    }();
    return cover && !cover->d->failed ? cover : nullptr;
}

void LayerShellCover::cover(QWidget* window, QScreen* screen)
{
    wl_output* output = d->outputFor(screen);
    Surface* s = d->find(window);
    if (s && (s->output != output || !s->layer)) { // another monitor now, or its output went
        d->destroySurface(*s);
        s->configured = false;
        s->drawn = false;
    }
    if (!s)
        s = &d->add(window, Surface::Cover, output);
    s->output = output;
    // A new surface gets its first picture from the configure event; an existing one is redrawn at
    // once, which does nothing if it is not configured yet.
    if (!s->layer)
        d->create(*s);
    else
        d->draw(*s);
    d->flush();
}

bool LayerShellCover::popUp(QMenu* menu, QPoint at)
{
    // The output nearest the point: a host's guess at it may lie just past an edge (swaybar at
    // the bottom gives the output's height for a click on the bar's lowest row).
    const auto distance = [at](const Output& o) {
        // QRect's right and bottom are the last points inside. For an output of 1920x1080 at 0,0
        // and the point 500,1080, dx is 0 and dy is 1080 - 1079 = 1, while a point inside gives 0.
        const QRect r(o.info.position, o.size);
        const int dx = std::max({r.left() - at.x(), 0, at.x() - r.right()});
        const int dy = std::max({r.top() - at.y(), 0, at.y() - r.bottom()});
        return dx + dy;
    };
    auto on = d->outputs.end();
    for (auto it = d->outputs.begin(); it != d->outputs.end(); ++it) {
        if (!(*it)->size.isEmpty() && (on == d->outputs.end() || distance(**it) < distance(**on)))
            on = it;
    }
    // No output has told its size, so the menu cannot be placed. It has not been touched yet, and
    // false leaves it to the caller.
    if (on == d->outputs.end())
        return false;
    if (menu->isVisible())
        menu->hide(); // and its surfaces go
    // Set before popup(), so that Qt treats the menu as open without putting up a window of its
    // own.
    menu->setAttribute(Qt::WA_DontShowOnScreen);
    // The style can change fonts and margins, so it is applied before the size is asked for.
    menu->ensurePolished();
    const QSize size = menu->sizeHint();
    const QRect area((*on)->info.position, (*on)->size);
    const QPoint place = popUpPlacement(area, at, size);
    menu->popup(place);
    Surface& m = d->add(menu, Surface::Menu, (*on)->output);
    m.margin = place - area.topLeft();
    m.wanted = size;
    d->create(m);
    for (const auto& o : d->outputs) {
        Surface& c = d->add(menu, Surface::Catcher, o->output);
        // With an output at 1920,0 and the menu at 2000,100 the offset is -80,-100: a click at
        // 10,10 on the catcher reads as -70,-90, outside the menu.
        c.offset = o->info.position - place;
        d->create(c);
    }
    d->flush();
    return true;
}

bool LayerShellCover::isDrawn(const QWidget* window) const
{
    const Surface* s = d->find(window);
    return s && s->drawn;
}

// True from the moment a surface is recorded, even before anything is drawn on it; isDrawn() tells
// the latter.
bool LayerShellCover::holds(const QWidget* window) const
{
    return d->find(window) != nullptr;
}

bool LayerShellCover::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
        // Hiding drops all surfaces of the window, a menu's catchers included; showing it again
        // needs a new cover() or popUp().
        d->remove(watched);
        break;
    case QEvent::UpdateRequest:
    case QEvent::Resize:
    case QEvent::LayoutRequest:
        if (Surface* s = d->find(watched)) {
            s->dirty = true;
            // Drawing waits for the timer, so the window has handled the event, a new layout for
            // instance, before it is rendered.
            d->redraw.start();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kanetoki
