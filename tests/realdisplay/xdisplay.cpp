/*
 * Drives a live X server over XCB: looks windows up by title, measures them, grabs pixels and
 * feeds in pointer, key and close events. The constructor connects and stores the root window,
 * size and depth that the other methods build on, and refuses a pixel layout that Grab could not
 * decode. Requests are synchronous, each waiting for its reply or error before the next step.
 * Failures mostly surface as XError with text from Describe, while the title, icon and child
 * lookups treat a vanished window as having nothing. Window ids from the lookups are passed to the
 * measuring, focus and close methods.
 */
#include "xdisplay.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
// XCB hands out replies and errors as malloc'd blocks that the caller must release with free, so
// the default deleter of unique_ptr would be the wrong one.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

// Takes ownership of the error and frees it, so callers must not touch it afterwards. A null
// error, as when the connection broke before an answer came, just leaves out the code. With error
// code 3, Describe("QueryTree", error) gives "QueryTree failed (X error 3)".
std::string Describe(const char* request, xcb_generic_error_t* error) {
    std::string text = std::string(request) + " failed";
    if (error) {
        text += " (X error " + std::to_string(error->error_code) + ")";
        std::free(error);
    }
    return text;
}
} // namespace

XDisplay::XDisplay() {
    int screenNumber = 0;
    Connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect reports failure through the state of the object it returns, not through a null
    // pointer, and even a failed connection has to be disconnected.
    if (xcb_connection_has_error(Connection)) {
        xcb_disconnect(Connection);
        Connection = nullptr;
        const char* name = std::getenv("DISPLAY");
        throw XError(std::string("cannot connect to the X server \"") + (name ? name : "") + "\"");
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(Connection));
    // The screen number comes from the display name, so ":0.1" asks for the second root. Stopping
    // when rem reaches 0 keeps a number beyond the last screen from stepping past the list, and
    // the check below turns that case into an error.
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        throw XError("the X server has no screen " + std::to_string(screenNumber));
    const xcb_screen_t* screen = screens.data;
    Root = screen->root;
    Size = QSize(screen->width_in_pixels, screen->height_in_pixels);
    Depth = screen->root_depth;

    // Grabs are read as 32-bit little-endian pixels, the layout of
    // QImage::Format_RGB32 on this machine.
    const xcb_setup_t* setup = xcb_get_setup(Connection);
    // A depth of 24 does not settle how many bits a pixel takes in an image, since a server may
    // pack it into 24 or pad it to 32. Only the format entry for this depth tells.
    bool fourBytes = false;
    for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem;
         xcb_format_next(&formats))
        if (formats.data->depth == Depth && formats.data->bits_per_pixel == 32)
            fourBytes = true;
    if (Depth != 24 || !fourBytes || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        throw XError("the X server's screen is not 24-bit colour in 32-bit little-endian "
                     "pixels (depth " +
                     std::to_string(Depth) + ")");
}

XDisplay::~XDisplay() {
    if (Connection)
        xcb_disconnect(Connection);
}

QSize XDisplay::ScreenSize() const {
    return Size;
}

// The 0 for only-if-exists makes the server create an unknown name, so success gives a usable atom
// and never 0. Nothing is cached: each call costs a round trip.
std::uint32_t XDisplay::Atom(const char* name) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        Connection,
        xcb_intern_atom(Connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
        &error));
    if (!reply)
        throw XError(Describe("InternAtom", error));
    return reply->atom;
}

// Reads at most 256 four-byte units, that is 1024 bytes, so a longer title comes back cut and will
// not equal the full one. A property that is not set has format 0 and gives the same empty string
// as a vanished window.
QString XDisplay::TextProperty(Window window, std::uint32_t property) {
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        Connection,
        xcb_get_property(Connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr));
    // A window that went away meanwhile has no title.
    if (!reply || reply->format != 8)
        return {};
    return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

std::vector<QSize> XDisplay::IconSizes(Window window) {
    // Up to 4 MiB of 32-bit items: width, height and the pixels, size after
    // size; the largest icon has 256 x 256 pixels.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(Connection,
                               xcb_get_property(Connection, 0, window, Atom("_NET_WM_ICON"),
                                                XCB_ATOM_CARDINAL, 0, 1 << 20),
                               nullptr));
    std::vector<QSize> sizes;
    if (!reply || reply->format != 32)
        return sizes;
    const auto* items = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is in bytes for any format, so it is divided by 4 to count the 32-bit
    // items.
    const std::size_t count =
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
    // Reads only the two header items of each icon and jumps over its pixels. A 16 x 16 icon at 0
    // moves on by 2 + 256 to 258. The condition guarantees that both header items exist, and even
    // a size of 0 x 0 advances by 2, so the loop ends. The first factor is widened to size_t so
    // that the product is not computed in 32 bits.
    for (std::size_t at = 0; at + 2 <= count;) {
        const QSize size(static_cast<int>(items[at]), static_cast<int>(items[at + 1]));
        sizes.push_back(size);
        at += 2 + std::size_t{items[at]} * items[at + 1];
    }
    return sizes;
}

std::vector<XDisplay::Window> XDisplay::TopLevels(const QString& title) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, Root), &error));
    if (!tree)
        throw XError(Describe("QueryTree", error));
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // Interned once ahead of the loop to save a round trip for each child.
    const std::uint32_t netWmName = Atom("_NET_WM_NAME");
    std::vector<Window> found;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            Connection, xcb_get_window_attributes(Connection, children[i]), nullptr));
        // A null reply means the child was destroyed after QueryTree listed it. Override-redirect
        // windows, typically menus and tooltips, bypass the window manager and are not counted as
        // top-level windows here.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
            attributes->override_redirect)
            continue;
        // Both properties are tried because a client may set only one of them; joining the tests
        // with || lists a window once even when both match.
        if (TextProperty(children[i], netWmName) == title ||
            TextProperty(children[i], XCB_ATOM_WM_NAME) == title)
            found.push_back(children[i]);
    }
    return found;
}

XDisplay::Window XDisplay::FindTopLevel(const QString& title) {
    const std::vector<Window> found = TopLevels(title);
    if (found.size() > 1)
        throw XError(std::to_string(found.size()) + " windows are titled \"" + title.toStdString() +
                     "\"");
    // 0 can stand for "none" because X never gives that id to a window.
    return found.empty() ? 0 : found.front();
}

std::vector<XDisplay::Window> XDisplay::Children(Window window) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(Connection, xcb_query_tree(Connection, window), &error));
    // A window that went away meanwhile has no children.
    if (!tree) {
        std::free(error);
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The child list lies inside the reply, which is freed on return, so the ids are copied into a
    // vector of their own.
    return std::vector<Window>(children, children + xcb_query_tree_children_length(tree.get()));
}

// Applies the same conditions as TopLevels, but to a single window at any depth. A window that has
// vanished counts as not titled.
bool XDisplay::Titled(Window window, const QString& title) {
    Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
        Connection, xcb_get_window_attributes(Connection, window), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        attributes->override_redirect)
        return false;
    return TextProperty(window, Atom("_NET_WM_NAME")) == title ||
           TextProperty(window, XCB_ATOM_WM_NAME) == title;
}

XDisplay::Window XDisplay::FindClient(const QString& title) {
    std::vector<Window> found;
    // Looks at the root's children and one level below them, no deeper. A root child that has the
    // title itself is taken and its own children are skipped, so a frame repeating its client's
    // title does not make two matches.
    for (Window top : Children(Root)) {
        if (Titled(top, title))
            found.push_back(top);
        else
            for (Window inner : Children(top))
                if (Titled(inner, title))
                    found.push_back(inner);
    }
    if (found.size() > 1)
        throw XError(std::to_string(found.size()) + " windows are titled \"" + title.toStdString() +
                     "\"");
    return found.empty() ? 0 : found.front();
}

QRect XDisplay::OuterFrame(Window window) {
    // Climbs parent by parent until the parent is the root. For a client inside a frame, the first
    // pass moves to the frame and the second stops there; for a window directly under the root the
    // first pass stops at once. A window destroyed on the way ends in XError.
    for (;;) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(Connection, xcb_query_tree(Connection, window), &error));
        if (!tree)
            throw XError(Describe("QueryTree", error));
        if (tree->parent == Root)
            break;
        window = tree->parent;
    }
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, window), &error));
    if (!geometry)
        throw XError(Describe("GetGeometry", error));
    // The position is that of the border's outer corner.
    const int border = geometry->border_width;
    // X reports width and height without the border, so it is added on both sides: 640 x 480 with
    // a border of 1 gives 642 x 482.
    return QRect(geometry->x, geometry->y, geometry->width + 2 * border,
                 geometry->height + 2 * border);
}

// X lets only one client at a time select substructure redirection on a window, so trying to take
// it on the root shows whether somebody holds it. Any error counts as a yes.
bool XDisplay::WindowManagerRunning() {
    const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
    xcb_generic_error_t* error = xcb_request_check(
        Connection,
        xcb_change_window_attributes_checked(Connection, Root, XCB_CW_EVENT_MASK, &redirect));
    if (error) {
        std::free(error);
        return true;
    }
    // The attempt succeeded, so this connection now holds the redirection. It must be given back,
    // or no window manager could start and other clients' map requests on the root would be
    // diverted here.
    const std::uint32_t none = 0;
    std::free(xcb_request_check(Connection, xcb_change_window_attributes_checked(
                                                Connection, Root, XCB_CW_EVENT_MASK, &none)));
    return false;
}

QRect XDisplay::Geometry(Window window) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(Connection, xcb_get_geometry(Connection, window), &error));
    if (!geometry)
        throw XError(Describe("GetGeometry", error));
    // GetGeometry gives a position relative to the parent, which under a window manager is the
    // frame. Translating the window's own (0, 0) to the root gives the screen position of its
    // inner area, without the border.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        Connection, xcb_translate_coordinates(Connection, window, Root, 0, 0), &error));
    if (!origin)
        throw XError(Describe("TranslateCoordinates", error));
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

QImage XDisplay::Grab(const QRect& area) {
    const QRect inside = area & QRect(QPoint(0, 0), Size);
    // The intersection equals the area only if the area lies wholly on the screen. The server
    // would reject a larger one, and staying inside also keeps the coordinates within the 16-bit
    // fields of the request.
    if (inside != area)
        throw XError("cannot grab beyond the screen");
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        Connection,
        xcb_get_image(Connection, XCB_IMAGE_FORMAT_Z_PIXMAP, Root,
                      static_cast<std::int16_t>(area.x()), static_cast<std::int16_t>(area.y()),
                      static_cast<std::uint16_t>(area.width()),
                      static_cast<std::uint16_t>(area.height()), ~0u),
        &error));
    if (!reply)
        throw XError(Describe("GetImage", error));
    // With 4 bytes to a pixel the rows need no padding: 100 x 50 pixels give a stride of 400 and
    // at least 20000 bytes. The length is checked before the copy so that memcpy cannot read past
    // the reply.
    const int stride = area.width() * 4;
    if (xcb_get_image_data_length(reply.get()) < stride * area.height())
        throw XError("GetImage returned too few pixels");
    QImage image(area.size(), QImage::Format_RGB32);
    const std::uint8_t* data = xcb_get_image_data(reply.get());
    for (int row = 0; row < area.height(); ++row) {
        std::memcpy(image.scanLine(row), data + row * stride, stride);
        // The pad byte is undefined; RGB32 wants it 0xFF.
        auto* pixels = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int x = 0; x < area.width(); ++x)
            pixels[x] |= 0xff000000u;
    }
    return image;
}

void XDisplay::MovePointer(QPoint at) {
    // With no source window the warp applies wherever the pointer is, and the target counts from
    // the root's origin. Waiting for the check means the server has moved the pointer before this
    // returns.
    xcb_generic_error_t* error =
        xcb_request_check(Connection, xcb_warp_pointer_checked(Connection, XCB_NONE, Root, 0, 0, 0,
                                                               0, static_cast<std::int16_t>(at.x()),
                                                               static_cast<std::int16_t>(at.y())));
    if (error)
        throw XError(Describe("WarpPointer", error));
}

void XDisplay::Click(QPoint at) {
    // XTEST uses the coordinates only for motion events, so the button events take effect wherever
    // this call has left the pointer.
    MovePointer(at);
    for (const std::uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
        xcb_generic_error_t* error = xcb_request_check(
            Connection, xcb_test_fake_input_checked(Connection, type, 1, XCB_CURRENT_TIME, Root,
                                                    static_cast<std::int16_t>(at.x()),
                                                    static_cast<std::int16_t>(at.y()), 0));
        if (error)
            throw XError(Describe("XTEST FakeInput", error));
    }
}

// Searches the server's current keyboard mapping and returns the first keycode that carries the
// keysym in any column. The column is not reported, so a symbol found only in a shifted one needs
// its modifier passed to Key.
std::uint8_t XDisplay::KeyCode(std::uint32_t keysym) {
    const xcb_setup_t* setup = xcb_get_setup(Connection);
    const std::uint8_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        Connection, xcb_get_keyboard_mapping(Connection, first, static_cast<std::uint8_t>(count)),
        &error));
    if (!mapping)
        throw XError(Describe("GetKeyboardMapping", error));
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int key = 0; key < count; ++key)
        for (int k = 0; k < perKey; ++k)
            if (keysyms[key * perKey + k] == keysym)
                return static_cast<std::uint8_t>(first + key);
    throw XError("no key gives keysym " + std::to_string(keysym));
}

void XDisplay::FakeKey(std::uint8_t type, std::uint8_t keycode) {
    // The time argument of FakeInput is a delay in milliseconds, so XCB_CURRENT_TIME, which is 0,
    // means at once. Key events have no use for a root window or coordinates.
    xcb_generic_error_t* error = xcb_request_check(
        Connection, xcb_test_fake_input_checked(Connection, type, keycode, XCB_CURRENT_TIME,
                                                XCB_NONE, 0, 0, 0));
    if (error)
        throw XError(Describe("XTEST FakeInput", error));
}

void XDisplay::Key(std::uint32_t keysym, std::uint32_t modifier) {
    // Both keycodes are looked up before anything is pressed, so an unknown keysym throws with no
    // key down. Valid keycodes start at 8, which leaves 0 free to mean no modifier.
    const std::uint8_t key = KeyCode(keysym);
    const std::uint8_t held = modifier ? KeyCode(modifier) : 0;
    if (held)
        FakeKey(XCB_KEY_PRESS, held);
    FakeKey(XCB_KEY_PRESS, key);
    FakeKey(XCB_KEY_RELEASE, key);
    if (held)
        FakeKey(XCB_KEY_RELEASE, held);
}

void XDisplay::Focus(Window window) {
    // If the window later stops being viewable, the focus falls back to following the pointer. The
    // server refuses a window that is not viewable at the time of the call, which ends in XError.
    xcb_generic_error_t* error = xcb_request_check(
        Connection, xcb_set_input_focus_checked(Connection, XCB_INPUT_FOCUS_POINTER_ROOT, window,
                                                XCB_CURRENT_TIME));
    if (error)
        throw XError(Describe("SetInputFocus", error));
}

QPoint XDisplay::PointerPosition() {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(Connection, xcb_query_pointer(Connection, Root), &error));
    if (!reply)
        throw XError(Describe("QueryPointer", error));
    return QPoint(reply->root_x, reply->root_y);
}

// Returns once the server has accepted the message, not once the window has closed. The client may
// take its time or ask the user first, so a caller has to wait for the outcome itself.
void XDisplay::RequestClose(Window window) {
    const std::uint32_t protocols = Atom("WM_PROTOCOLS");
    const std::uint32_t deleteWindow = Atom("WM_DELETE_WINDOW");
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        Connection, xcb_get_property(Connection, 0, window, protocols, XCB_ATOM_ATOM, 0, 64),
        nullptr));
    // The property is a list of atoms, of which up to 64 are read. A missing property or a
    // vanished window leaves this false and ends in the same exception as a list without the atom.
    bool takesDelete = false;
    if (reply && reply->format == 32) {
        const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i)
            takesDelete = takesDelete || atoms[i] == deleteWindow;
    }
    if (!takesDelete)
        throw XError("the window does not list WM_DELETE_WINDOW in WM_PROTOCOLS");

    xcb_client_message_event_t message;
    // The server receives all 32 bytes of the event, so the fields not set below must not carry
    // stray stack contents.
    std::memset(&message, 0, sizeof message);
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = deleteWindow;
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the message goes to the window's own client.
    xcb_generic_error_t* error = xcb_request_check(
        Connection, xcb_send_event_checked(Connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&message)));
    if (error)
        throw XError(Describe("SendEvent", error));
}
