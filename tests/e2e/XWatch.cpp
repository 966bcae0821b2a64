// SPDX-FileCopyrightText: 2026 The Kanetoki developers
// SPDX-License-Identifier: GPL-3.0-or-later
// kanetoki-xwatch: small probes for the end-to-end session and its benchmarks, where a shell
// tool would be too slow or cannot see the event at all.
//
//   kanetoki-xwatch owner SELECTION
//       prints the window that owns SELECTION (e.g. _NET_SYSTEM_TRAY_S0); exit 1 when none does.
//   kanetoki-xwatch maps TITLE [SECONDS]
//       prints "ready" once it listens, then the real time (epoch seconds, µs) of each moment a
//       window titled TITLE becomes viewable, one line each, until SECONDS have passed (default 120).
//   kanetoki-xwatch docked CLASS [SECONDS]
//       prints "ready", then the real time at which a window whose WM_CLASS is CLASS (either part,
//       any case) is viewable inside the tray host's "SystemTray" window; exit 1 on timeout.
//   kanetoki-xwatch onset [SECONDS] [THRESHOLD]
//       reads raw s16le stereo 44100 Hz from stdin (parec --raw) and prints the real time at
//       which the first frame above THRESHOLD (default 300) was captured; exit 1 on timeout.
//   kanetoki-xwatch sounds [SECONDS] [THRESHOLD] [GAP_MS]
//       reads the same, and prints "on TIME" when sound starts after at least GAP_MS (default 30)
//       of silence and "off TIME" (the last loud frame) once GAP_MS of silence have followed it,
//       until SECONDS have passed or the input ends.
//
// Times are CLOCK_REALTIME of this process: run it without the faked clock and convert with the
// offset the session gave the programs.
#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>

namespace {

double realNow()
{
    timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double monoNow()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

int owner(xcb_connection_t* c, const char* selection)
{
    auto* r = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom(c, selection)), nullptr);
    xcb_window_t w = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
    free(r);
    if (w == XCB_WINDOW_NONE)
        return 1;
    printf("0x%x\n", w);
    return 0;
}

class MapWatcher
{
public:
    enum class Mode
    {
        Title,
        DockedClass
    };
    MapWatcher(xcb_connection_t* c, xcb_window_t root, Mode mode, std::string what)
        : m_c(c)
        , m_root(root)
        , m_mode(mode)
        , m_what(std::move(what))
        , m_netWmName(atom(c, "_NET_WM_NAME"))
        , m_utf8(atom(c, "UTF8_STRING"))
    { }

    int run(double seconds)
    {
        follow(m_root);
        followTree(m_root, 0);
        xcb_flush(m_c);
        recheck();
        printf("ready\n");
        fflush(stdout);
        if (m_mode == Mode::DockedClass && m_seen)
            return 0;
        const double end = monoNow() + seconds;
        const int fd = xcb_get_file_descriptor(m_c);
        while (monoNow() < end) {
            pollfd p {fd, POLLIN, 0};
            poll(&p, 1, 100);
            while (xcb_generic_event_t* ev = xcb_poll_for_event(m_c)) {
                const double at = realNow();
                handle(ev, at);
                free(ev);
                if (m_mode == Mode::DockedClass && m_seen)
                    return 0;
            }
            if (xcb_connection_has_error(m_c))
                return 2;
        }
        return m_mode == Mode::DockedClass ? 1 : 0;
    }

private:
    // Substructure events of every window we know, so a client reparented into a frame, and the
    // frame itself, are both seen when they map.
    void follow(xcb_window_t w)
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, w, XCB_CW_EVENT_MASK, &mask);
    }

    void followTree(xcb_window_t w, int depth)
    {
        auto* r = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
        if (!r)
            return;
        xcb_window_t* kids = xcb_query_tree_children(r);
        for (int i = 0; i < xcb_query_tree_children_length(r); ++i) {
            follow(kids[i]);
            consider(kids[i]);
            if (depth < 4)
                followTree(kids[i], depth + 1);
        }
        free(r);
    }

    std::string name(xcb_window_t w)
    {
        for (auto [prop, type] :
             {std::pair {m_netWmName, m_utf8}, std::pair {xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
            auto* r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, prop, type, 0, 256), nullptr);
            if (r) {
                std::string s(static_cast<const char*>(xcb_get_property_value(r)),
                              size_t(xcb_get_property_value_length(r)));
                free(r);
                if (!s.empty())
                    return s;
            }
        }
        return {};
    }

    std::string wmClass(xcb_window_t w)
    {
        auto* r = xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                                         nullptr);
        std::string s;
        if (r) {
            s.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
            free(r);
        }
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        return s;
    }

    bool matches(xcb_window_t w)
    {
        if (m_mode == Mode::Title)
            return name(w) == m_what;
        // WM_CLASS is "instance\0class\0".
        std::string want = m_what;
        std::transform(want.begin(), want.end(), want.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
        const std::string cls = wmClass(w);
        const size_t nul = cls.find('\0');
        const std::string instance = cls.substr(0, nul);
        const std::string klass
            = nul == std::string::npos ? std::string() : cls.substr(nul + 1, cls.find('\0', nul + 1) - nul - 1);
        return !cls.empty() && (instance == want || klass == want);
    }

    bool insideTray(xcb_window_t w)
    {
        for (int depth = 0; depth < 12; ++depth) {
            auto* r = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, w), nullptr);
            if (!r)
                return false;
            const xcb_window_t parent = r->parent;
            free(r);
            if (parent == XCB_WINDOW_NONE || parent == m_root)
                return false;
            if (name(parent) == "SystemTray")
                return true;
            w = parent;
        }
        return false;
    }

    void consider(xcb_window_t w)
    {
        if (!m_candidates.count(w) && matches(w))
            m_candidates.insert(w);
    }

    bool viewable(xcb_window_t w)
    {
        auto* r = xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, w), nullptr);
        const bool v = r && r->map_state == XCB_MAP_STATE_VIEWABLE;
        free(r);
        return v;
    }

    void recheck(double at = 0)
    {
        for (xcb_window_t w : m_candidates) {
            bool v = viewable(w);
            if (m_mode == Mode::DockedClass) {
                if (v && insideTray(w)) {
                    printf("%.6f\n", at > 0 ? at : realNow());
                    fflush(stdout);
                    m_seen = true;
                    return;
                }
                continue;
            }
            if (v && !m_shown[w] && at > 0) {
                printf("%.6f\n", at);
                fflush(stdout);
            }
            m_shown[w] = v;
        }
    }

    void handle(xcb_generic_event_t* ev, double at)
    {
        switch (ev->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY:
            follow(reinterpret_cast<xcb_create_notify_event_t*>(ev)->window);
            break;
        case XCB_REPARENT_NOTIFY:
            follow(reinterpret_cast<xcb_reparent_notify_event_t*>(ev)->window);
            consider(reinterpret_cast<xcb_reparent_notify_event_t*>(ev)->window);
            recheck(at);
            break;
        case XCB_PROPERTY_NOTIFY:
            consider(reinterpret_cast<xcb_property_notify_event_t*>(ev)->window);
            break;
        case XCB_MAP_NOTIFY:
            consider(reinterpret_cast<xcb_map_notify_event_t*>(ev)->window);
            recheck(at);
            break;
        case XCB_UNMAP_NOTIFY: {
            // Taken from the event, not from the window's state when it is read: a window hidden and
            // shown again at once is viewable again by then, and its new showing would be missed.
            const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window;
            if (m_candidates.count(w))
                m_shown[w] = false;
            else
                recheck(at);
            break;
        }
        default:
            break;
        }
    }

    xcb_connection_t* m_c;
    xcb_window_t m_root;
    Mode m_mode;
    std::string m_what;
    bool m_seen = false;
    xcb_atom_t m_netWmName;
    xcb_atom_t m_utf8;
    std::set<xcb_window_t> m_candidates;
    std::map<xcb_window_t, bool> m_shown;
};

// Reads 16-bit stereo frames at 44.1 kHz from standard input for up to `seconds`, calling each with a
// frame's time and the level of its louder channel until each returns false. The time is the arrival
// of the frame's chunk minus the frames that came after it in the chunk: parec hands data over as
// soon as the sound server does, so this is the capture time to within its latency. False when each
// stopped it, true when the time ran out or the input ended.
template<typename F> bool forEachFrame(double seconds, F&& each)
{
    const double rate = 44100;
    const double end = monoNow() + seconds;
    unsigned char buf[4096];
    size_t carry = 0;
    while (monoNow() < end) {
        pollfd p {0, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = read(0, buf + carry, sizeof buf - carry);
        const double at = realNow();
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return true;
        const size_t have = carry + size_t(n);
        const size_t frames = have / 4;
        for (size_t f = 0; f < frames; ++f) {
            int level = 0;
            for (int ch = 0; ch < 2; ++ch) {
                const unsigned char* s = buf + f * 4 + size_t(ch) * 2;
                level = std::max(level, std::abs(int(int16_t(uint16_t(s[0] | (s[1] << 8))))));
            }
            if (!each(at - double(frames - f) / rate, level))
                return false;
        }
        carry = have % 4;
        memmove(buf, buf + frames * 4, carry);
    }
    return true;
}

// The time of the first sound above the threshold.
int onset(double seconds, int threshold)
{
    const bool heard = !forEachFrame(seconds, [threshold](double t, int level) {
        if (level <= threshold)
            return true;
        printf("%.6f\n", t);
        return false;
    });
    return heard ? 0 : 1;
}

// Times as onset() takes them, for every start and end of sound.
int sounds(double seconds, int threshold, double gapMs)
{
    const double gap = gapMs / 1000.0;
    bool loud = false;
    double lastLoud = -1;
    forEachFrame(seconds, [&](double t, int level) {
        if (level > threshold) {
            if (!loud) {
                printf("on %.6f\n", t);
                fflush(stdout);
                loud = true;
            }
            lastLoud = t;
        } else if (loud && t - lastLoud >= gap) {
            printf("off %.6f\n", lastLoud);
            fflush(stdout);
            loud = false;
        }
        return true;
    });
    if (loud)
        printf("off %.6f\n", lastLoud);
    return 0;
}

// The screen saver's state: "on" (the screen is blanked), "off", "cycle" or "disabled".
int saver(xcb_connection_t* c, xcb_window_t root)
{
    xcb_screensaver_query_info_reply_t* info
        = xcb_screensaver_query_info_reply(c, xcb_screensaver_query_info(c, root), nullptr);
    if (!info) {
        fprintf(stderr, "kanetoki-xwatch: the X server has no MIT-SCREEN-SAVER extension\n");
        return 1;
    }
    const char* state = info->state == XCB_SCREENSAVER_STATE_ON ? "on"
        : info->state == XCB_SCREENSAVER_STATE_OFF              ? "off"
        : info->state == XCB_SCREENSAVER_STATE_CYCLE            ? "cycle"
                                                                : "disabled";
    printf("%s\n", state);
    free(info);
    return 0;
}

int usage()
{
    fprintf(stderr,
            "usage: kanetoki-xwatch owner SELECTION | maps TITLE [SECONDS] | docked CLASS [SECONDS] | "
            "onset [SECONDS] [THRESHOLD] | sounds [SECONDS] [THRESHOLD] [GAP_MS] | saver\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string cmd = argv[1];
    if (cmd == "onset")
        return onset(argc > 2 ? atof(argv[2]) : 30, argc > 3 ? atoi(argv[3]) : 300);
    if (cmd == "sounds")
        return sounds(argc > 2 ? atof(argv[2]) : 30, argc > 3 ? atoi(argv[3]) : 300, argc > 4 ? atof(argv[4]) : 30);
    if (argc < 3 && cmd != "saver")
        return usage();

    int screenNo = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNo);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "kanetoki-xwatch: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNo; ++i)
        xcb_screen_next(&it);
    int rc = 2;
    if (cmd == "owner")
        rc = owner(c, argv[2]);
    else if (cmd == "maps")
        rc = MapWatcher(c, it.data->root, MapWatcher::Mode::Title, argv[2]).run(argc > 3 ? atof(argv[3]) : 120);
    else if (cmd == "saver")
        rc = saver(c, it.data->root);
    else if (cmd == "docked")
        rc = MapWatcher(c, it.data->root, MapWatcher::Mode::DockedClass, argv[2]).run(argc > 3 ? atof(argv[3]) : 30);
    else
        rc = usage();
    xcb_disconnect(c);
    return rc;
}
