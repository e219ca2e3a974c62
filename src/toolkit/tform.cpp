#include "toolkit/tform.h"

#include <QApplication>
#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QPoint FitFrame(QPoint stored, QSize frame, const QRect& available) {
    const auto fit = [](int at, int length, int first, int room) {
        return std::max(first, std::min(at, first + room - length));
    };
    return {fit(stored.x(), frame.width(), available.left(), available.width()),
            fit(stored.y(), frame.height(), available.top(), available.height())};
}

namespace {
// Places the window when it is first shown, when its size is final. The
// position goes to the native window as a frame position, so that the window
// manager puts the frame's corner there (north-west gravity), whichever
// window it is and whatever Qt knows of frames by then.
class TFormPlacement : public QObject {
public:
    TFormPlacement(QWidget* form, QPoint frameAt) : QObject(form), Form(form), Stored(frameAt) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Form && event->type() == QEvent::Show && !Placed) {
            // The native window exists from here on; it is placed when it is
            // about to be mapped, after the widget's last change of size.
            Placed = true;
            Form->windowHandle()->installEventFilter(this);
        } else if (watched == Form->windowHandle() && event->type() == QEvent::Show) {
            Form->windowHandle()->removeEventFilter(this);
            Place(Margins());
        } else if (watched == Form && event->type() == QEvent::Move && Placed && !Refitted &&
                   Form->windowHandle()) {
            // The frame of the first window becomes known only once the
            // window manager has framed it; a frame that then overhangs the
            // screen is moved inside, once.
            const QMargins margins = Form->windowHandle()->frameMargins();
            if (!margins.isNull()) {
                Refitted = true;
                if (!Available().contains(Form->frameGeometry()))
                    Place(margins);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The window's own frame when known, else that of another shown window
    // of the program, which the same window manager frames alike.
    QMargins Margins() const {
        const QMargins own = Form->windowHandle()->frameMargins();
        if (!own.isNull())
            return own;
        for (QWindow* window : QGuiApplication::topLevelWindows())
            if (window != Form->windowHandle() && window->isVisible() &&
                !window->frameMargins().isNull())
                return window->frameMargins();
        return {};
    }

    // The program's main window, when it is shown and this is another.
    const QWidget* MainWindow() const {
        for (const QWidget* widget : QApplication::topLevelWidgets())
            if (widget != Form && qobject_cast<const QMainWindow*>(widget) && widget->isVisible())
                return widget;
        return nullptr;
    }

    // The screen the window opens on: the main window's, for the program's
    // other windows; the main window's own is the one at its stored place.
    QScreen* Screen() const {
        if (const QWidget* main = MainWindow())
            return main->screen();
        if (QScreen* screen = QGuiApplication::screenAt(Stored))
            return screen;
        return Form->screen();
    }

    QRect Available() const { return Screen()->availableGeometry(); }

    // The stored place on the window's screen: counted from the screen's
    // corner as from the first screen's when the screen does not hold it.
    QPoint StoredOn(const QScreen* screen) const {
        if (screen->geometry().contains(Stored))
            return Stored;
        return Stored - QGuiApplication::primaryScreen()->geometry().topLeft() +
               screen->geometry().topLeft();
    }

    void Place(const QMargins& margins) {
        QScreen* screen = Screen();
        const QRect available = screen->availableGeometry();
        // A window that may be lower than it is (its minimum height below
        // its maximum) is made as low as the screen needs, down to its
        // minimum; what it holds follows its layout.
        const int room = available.height() - margins.top() - margins.bottom();
        if (Form->height() > room && Form->minimumHeight() < Form->maximumHeight())
            Form->resize(Form->width(), std::max(Form->minimumHeight(), room));
        const QSize frame = Form->size().grownBy(margins);
        const QPoint at = FitFrame(StoredOn(screen), frame, available);
        Form->windowHandle()->setFramePosition(at);
    }

    QWidget* Form;
    QPoint Stored;
    bool Placed = false;
    bool Refitted = false;
};

// After a frame that the event loop paints, the wait for the window system
// to take its pixels happens a little later, while the thread would be idle,
// and not in the next repaint (a move's next step, 400 ms on). The pauses do
// that wait themselves; after them this one finds nothing to wait for.
class TIdleWindowSystemWait : public QObject {
public:
    explicit TIdleWindowSystemWait(QWidget* form) : QObject(form), Form(form) {
        Later.setSingleShot(true);
        // Soon after the frame's pixels went out, long before a move's next
        // step.
        Later.setInterval(10);
        connect(&Later, &QTimer::timeout, this, [this] { WaitForWindowSystem(Form); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == Form && event->type() == QEvent::UpdateRequest && !Later.isActive())
            Later.start();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* Form;
    QTimer Later;
};
} // namespace

void SetupForm(QWidget* form, QPoint frameAt) {
    form->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint);
    form->installEventFilter(new TFormPlacement(form, frameAt));
    form->installEventFilter(new TIdleWindowSystemWait(form));
}

void WaitForWindowSystem(QWidget* window) {
    // A paint over the whole store that draws nothing: the store's own
    // preparation for painting is the wait. A store with alpha clears what a
    // paint covers, so it is left alone; a window not on the screen, or whose
    // store has no pixels yet, has sent nothing to wait for.
    QBackingStore* store = window->backingStore();
    if (!store || QGuiApplication::platformName() != QLatin1String("xcb") ||
        !window->windowHandle() || window->windowHandle()->format().hasAlpha() ||
        !window->windowHandle()->isExposed() || !store->paintDevice())
        return;
    store->beginPaint(QRect(QPoint(0, 0), store->size()));
    store->endPaint();
}
