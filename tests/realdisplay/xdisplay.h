// An X display's screen and pointer, for the checkers.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

struct xcb_connection_t;

// The keysyms of the keys the checkers press (X11/keysymdef.h).
namespace Keysym {
constexpr std::uint32_t Space = 0x0020;
constexpr std::uint32_t H = 0x0068;
constexpr std::uint32_t P = 0x0070;
constexpr std::uint32_t Q = 0x0071;
constexpr std::uint32_t S = 0x0073;
constexpr std::uint32_t Return = 0xff0d;
constexpr std::uint32_t Escape = 0xff1b;
constexpr std::uint32_t Left = 0xff51;
constexpr std::uint32_t Up = 0xff52;
constexpr std::uint32_t Right = 0xff53;
constexpr std::uint32_t Down = 0xff54;
constexpr std::uint32_t KeypadEnter = 0xff8d;
constexpr std::uint32_t F1 = 0xffbe;
constexpr std::uint32_t ControlL = 0xffe3;
constexpr std::uint32_t AltL = 0xffe9;
} // namespace Keysym

// A failed request to the X server or an X server this test cannot read.
class XError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A plain client connection to the X server named by $DISPLAY: finds the
// top-level windows by title, reads their placement and the screen's pixels,
// moves the pointer and asks windows to close, as a window manager would.
// Without a window manager the top-level windows are the root's own children
// and have no frames; a window manager puts each into a frame of its own.
class XDisplay {
public:
    using Window = std::uint32_t;

    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    QSize ScreenSize() const;
    // The viewable top-level window with exactly this title (WM_NAME or
    // _NET_WM_NAME), or 0 when there is none. Throws when several are.
    Window FindTopLevel(const QString& title);
    // Every viewable top-level window with exactly this title, in stacking
    // order from the bottom.
    std::vector<Window> TopLevels(const QString& title);
    // The viewable client window with exactly this title, directly under
    // the root or inside a window manager's frame, or 0 when there is none.
    Window FindClient(const QString& title);
    // The window's area in root coordinates.
    QRect Geometry(Window window);
    // The outer edge, border included, of the root's child that holds the
    // window: its frame under a window manager, else the window itself.
    QRect OuterFrame(Window window);
    // Whether a client has taken the root's substructure redirection, as
    // every window manager does.
    bool WindowManagerRunning();
    // What the screen shows in the rectangle of root coordinates.
    QImage Grab(const QRect& area);
    void MovePointer(QPoint at);
    // Presses and releases the first button at the point, through the XTEST
    // extension, as the mouse would.
    void Click(QPoint at);
    QPoint PointerPosition();
    // Presses and releases the key that gives the keysym (see
    // X11/keysymdef.h), through the XTEST extension, as the keyboard would;
    // `modifier` is the keysym of a key held down meanwhile, 0 for none.
    void Key(std::uint32_t keysym, std::uint32_t modifier = 0);
    // Gives the window the keyboard focus, as a window manager does when
    // the player picks the window.
    void Focus(Window window);
    // Sends WM_DELETE_WINDOW, the request a window manager's close button
    // sends; throws when the window does not take that protocol.
    void RequestClose(Window window);
    // The sizes of the icon the window gives the window manager
    // (_NET_WM_ICON), in its order; none while it has none.
    std::vector<QSize> IconSizes(Window window);

private:
    std::uint32_t Atom(const char* name);
    QString TextProperty(Window window, std::uint32_t property);
    std::vector<Window> Children(Window window);
    bool Titled(Window window, const QString& title);
    std::uint8_t KeyCode(std::uint32_t keysym);
    void FakeKey(std::uint8_t type, std::uint8_t keycode);

    xcb_connection_t* Connection = nullptr;
    Window Root = 0;
    QSize Size;
    int Depth = 0;
};
