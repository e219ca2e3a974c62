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

    xcb_connection_t* Connection = nullptr;
    Window Root = 0;
    QSize Size;
    int Depth = 0;
};
