// Linked into a program beside its own main(), unchanged, this file reports
// when the program's main window has painted its first frame, then ends the
// program. The report is one line on stdout:
//
//   tarvelo-probe loaded=NS platform=NS shown=NS painted=NS frame=NS hwm-kib=KIB
//
// Each NS is a CLOCK_MONOTONIC reading in nanoseconds, so the process that
// started the program subtracts its own reading taken before the exec:
//   loaded    static initialisation of this file: the libraries are loaded;
//   platform  the application object has loaded its platform plugin;
//   shown     the main window received its first show event;
//   painted   the first paint event for a widget of the main window;
//   frame     the event loop came back after that paint: the frame is
//             painted and handed to the platform.
// hwm-kib is the peak resident memory (VmHWM) at that moment.
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace {
std::int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

long PeakResidentKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long kib = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtol(line + 6, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kib;
}

const std::int64_t LoadedAt = Now();
std::int64_t PlatformAt = 0;
std::int64_t ShownAt = 0;
std::int64_t PaintedAt = 0;

// Watches every event the application delivers; it never consumes one.
class FirstFrameProbe : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Paint) || !watched->isWidgetType())
            return false;
        const auto* widget = static_cast<QWidget*>(watched);
        if (!qobject_cast<const QMainWindow*>(widget->window()))
            return false;
        if (type == QEvent::Show && ShownAt == 0 && widget->isWindow())
            ShownAt = Now();
        if (type == QEvent::Paint && PaintedAt == 0) {
            PaintedAt = Now();
            // Queued: runs once this paint and the rest of the frame are done.
            QMetaObject::invokeMethod(this, &FirstFrameProbe::Report, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Report() {
        const std::int64_t frameAt = Now();
        std::printf("tarvelo-probe loaded=%lld platform=%lld shown=%lld painted=%lld frame=%lld "
                    "hwm-kib=%ld\n",
                    static_cast<long long>(LoadedAt), static_cast<long long>(PlatformAt),
                    static_cast<long long>(ShownAt), static_cast<long long>(PaintedAt),
                    static_cast<long long>(frameAt), PeakResidentKiB());
        std::fflush(stdout);
        // The measurement ends here; the program's own shutdown is not part
        // of it.
        _exit(0);
    }
};

void InstallFirstFrameProbe() {
    PlatformAt = Now();
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstFrameProbe(application));
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstFrameProbe)
