/*
 * Follows one window from its mapping until its pixels have stayed unchanged for a given time, and
 * keeps a timed hash of each state it showed. Map events on the root window find it by title,
 * DAMAGE reports say which areas were drawn, and those areas are read back into a running copy of
 * the window. Since a window is noticed when it is mapped, the watch must be connected before the
 * program to be followed starts.
 */
#include "framewatch.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>

namespace {
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// The fixed seed 0 keeps hashes of equal pictures equal, which is what FinalAt compares.
std::uint64_t Hash(const QImage& image) {
    return qHash(
        QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()), 0);
}
} // namespace

// The monotonic clock is the same for all processes, so callers may subtract their own readings of
// it; Follow's deadline is on this clock too.
std::int64_t MonotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Gives the first time the final picture was seen, not the last change: with states A at 10, B at
// 40, C at 50 and B at 60 it returns 40. Without any state it returns 0.
std::int64_t TFrameWatch::TFrames::FinalAt() const {
    for (const TState& state : States)
        if (state.Hash == States.back().Hash)
            return state.At;
    return 0;
}

TFrameWatch::TFrameWatch() {
    int screenNumber = 0;
    // A null name makes XCB take the display from DISPLAY, which must be set before this object is
    // made.
    Connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(Connection)) {
        xcb_disconnect(Connection);
        throw std::runtime_error("cannot connect to the X server");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    Root = screens.data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(Connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        xcb_disconnect(Connection);
        throw std::runtime_error("the X server has no DAMAGE extension");
    }
    // The server assigns extension event numbers at run time, so the code to compare with is
    // worked out once per connection.
    DamageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The DAMAGE protocol wants the client to announce its version before other requests; the
    // answer itself is not needed.
    std::free(xcb_damage_query_version_reply(Connection, xcb_damage_query_version(Connection, 1, 1),
                                             nullptr));
    // With this mask on the root, the server reports the mapping of its direct children, the
    // top-level windows.
    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(Connection, Root, XCB_CW_EVENT_MASK, &events);
    xcb_flush(Connection);
}

TFrameWatch::~TFrameWatch() {
    xcb_disconnect(Connection);
}

// The length 256 counts four-byte units, so up to 1024 bytes of the name are read. A window that
// is already gone gives an empty title.
QString TFrameWatch::Title(std::uint32_t window) {
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(Connection,
                               xcb_get_property(Connection, 0, window, XCB_ATOM_WM_NAME,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                               nullptr));
    if (!reply)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

void TFrameWatch::ReadInto(QImage& copy, std::uint32_t window, const QRect& area) {
    // The server refuses to read outside the window, so the area is clipped to the copy, which has
    // the window's size.
    const QRect inside = area & copy.rect();
    if (inside.isEmpty())
        return;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        Connection,
        xcb_get_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window,
                      static_cast<std::int16_t>(inside.x()), static_cast<std::int16_t>(inside.y()),
                      static_cast<std::uint16_t>(inside.width()),
                      static_cast<std::uint16_t>(inside.height()), ~0u),
        nullptr));
    // The window went away: its last picture stays what was read before.
    if (!reply)
        return;
    const int stride = inside.width() * 4;
    if (xcb_get_image_data_length(reply.get()) < stride * inside.height())
        return;
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int y = 0; y < inside.height(); ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(copy.scanLine(inside.y() + y)) + inside.x();
        const auto* from = reinterpret_cast<const std::uint32_t*>(data + y * stride);
        // The fourth byte of a 24-bit pixel carries no colour; setting it to a fixed value keeps
        // it from changing the hash.
        for (int x = 0; x < inside.width(); ++x)
            line[x] = from[x] | 0xff000000u;
    }
}

// Each pass waits for events, takes in all that are queued, then reads the changed area once and
// records one state. It ends when the window has been still for stillMs, and throws at the
// deadline or when the connection fails.
TFrameWatch::TFrames TFrameWatch::Follow(const QString& title, int stillMs, std::int64_t deadline) {
    TFrames frames;
    std::uint32_t window = 0;
    std::uint32_t damage = 0;
    std::int64_t lastChange = 0;
    QRect changed;
    const int fd = xcb_get_file_descriptor(Connection);
    for (;;) {
        const std::int64_t now = MonotonicNs();
        if (window && now - lastChange >= std::int64_t{stillMs} * 1'000'000)
            break;
        if (now >= deadline) {
            if (damage)
                xcb_damage_destroy(Connection, damage);
            xcb_flush(Connection);
            throw std::runtime_error("no still frame of \"" + title.toStdString() + "\" in time");
        }
        std::int64_t until = deadline;
        if (window)
            until = std::min(until, lastChange + std::int64_t{stillMs} * 1'000'000);
        pollfd wait{fd, POLLIN, 0};
        // Division rounds down, so one is added: with 0.4 ms left the wait is 1 ms instead of a
        // busy loop of zero waits.
        const int ready = poll(&wait, 1, static_cast<int>((until - now) / 1'000'000) + 1);
        if (ready < 0 && errno != EINTR)
            throw std::runtime_error("poll on the X connection failed");
        // Taken before any reading back, so the cost of fetching and hashing pixels does not count
        // towards the state's time.
        const std::int64_t arrived = MonotonicNs();
        bool damaged = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(Connection)) {
            // The top bit only marks events sent by another client and is masked off before
            // comparing.
            const std::uint8_t type = event->response_type & 0x7f;
            if (type == XCB_MAP_NOTIFY && !window) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (map->event == Root && Title(map->window) == title) {
                    window = map->window;
                    // Reports from here on; what it showed before is read at
                    // once below.
                    damage = xcb_generate_id(Connection);
                    // Raw rectangles report each drawing operation without the damage having to be
                    // cleared in between. Creating it before the first read means that drawing
                    // which falls between the two is reported and read again.
                    xcb_damage_create(Connection, damage, window,
                                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                    Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(
                        Connection, xcb_get_geometry(Connection, window), nullptr));
                    if (geometry) {
                        frames.Geometry =
                            QRect(geometry->x, geometry->y, geometry->width, geometry->height);
                        frames.Last = QImage(frames.Geometry.size(), QImage::Format_RGB32);
                        frames.Last.fill(Qt::black);
                        // The whole window counts as changed at first, so whatever was drawn
                        // before the reports began is in the first state.
                        changed = frames.Last.rect();
                        damaged = true;
                    }
                }
            } else if (type == DamageEvent && window) {
                const auto* notify = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                // The connection serves several calls of Follow, so reports left over from an
                // earlier window are passed over.
                if (notify->drawable == window) {
                    changed |= QRect(notify->area.x, notify->area.y, notify->area.width,
                                     notify->area.height);
                    damaged = true;
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(Connection))
            throw std::runtime_error("the X connection broke");
        if (damaged && !frames.Last.isNull()) {
            // One read covers the bounding rectangle of all reports in this batch. Even a redraw
            // with the same pixels adds a state and restarts the still period; FinalAt sees
            // through it by the equal hash.
            ReadInto(frames.Last, window, changed);
            changed = QRect();
            frames.States.push_back({arrived, Hash(frames.Last)});
            lastChange = arrived;
        }
    }
    xcb_damage_destroy(Connection, damage);
    xcb_flush(Connection);
    return frames;
}
