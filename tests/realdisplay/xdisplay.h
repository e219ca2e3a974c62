#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <stdexcept>

struct xcb_connection_t;

// A failed request to the X server or an X server this test cannot read.
class XError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A plain client connection to the X server named by $DISPLAY: finds the
// top-level windows by title, reads their placement and the screen's pixels,
// moves the pointer and asks windows to close, as a window manager would.
// There is no window manager on the test's server, so the top-level windows
// are the root's own children and have no frames.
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
    // The window's area in root coordinates.
    QRect Geometry(Window window);
    // What the screen shows in the rectangle of root coordinates.
    QImage Grab(const QRect& area);
    void MovePointer(QPoint at);
    QPoint PointerPosition();
    // Sends WM_DELETE_WINDOW, the request a window manager's close button
    // sends; throws when the window does not take that protocol.
    void RequestClose(Window window);

private:
    std::uint32_t Atom(const char* name);
    QString TextProperty(Window window, std::uint32_t property);

    xcb_connection_t* Connection = nullptr;
    Window Root = 0;
    QSize Size;
    int Depth = 0;
};
