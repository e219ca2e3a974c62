#include "toolkit/tapplication.h"

#include "toolkit/sysutils.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <exception>

namespace {
// Ends the program when the main form has closed, whatever other windows are
// still shown.
class MainFormCloseFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Close && event->isAccepted())
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, event);
    }
};
// Calls back once a window has been exposed. Qt paints and flushes an
// exposed window while it handles the expose event; the call back is queued
// behind it, so it comes after the frame.
class FirstExposeFilter : public QObject {
public:
    FirstExposeFilter(QWindow* window, std::function<void()> exposed)
        : QObject(window), Exposed(std::move(exposed)) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, Exposed);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> Exposed;
};

constexpr int FirstFrameFallbackMs = 1000;
// What is shown for an error that is not an exception of the C++ library.
const char* const UnknownError = QT_TRANSLATE_NOOP("TApplication", "Unknown error");
} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() {
    // Later forms refer to earlier ones; release them newest first.
    while (!Forms.empty())
        Forms.pop_back();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(Exception("TApplication", UnknownError));
    }
    return true;
}

void TApplication::Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        HandleException(error);
    } catch (...) {
        HandleException(Exception("TApplication", UnknownError));
    }
}

void TApplication::HandleException(const std::exception& error) {
    std::fprintf(stderr, "tarvelo: %s\n", error.what());
    Show({true, ErrorText(error), nullptr});
}

QString TApplication::ErrorText(const std::exception& error) {
    const auto* made = dynamic_cast<const Exception*>(&error);
    if (made && made->Context) {
        // The arguments take the places of their markers in the translated
        // text, each once.
        const std::string translated =
            QCoreApplication::translate(made->Context, made->Source).toStdString();
        return QString::fromStdString(FillArguments(translated, made->Arguments));
    }
    return QString::fromUtf8(error.what());
}

void TApplication::ShowMessage(QWidget* parent, const QString& text) {
    Show({false, text, parent});
}

void TApplication::Show(TBox box) {
    if (TerminateRequested)
        return;
    Waiting.push_back(std::move(box));
    // The box open below this call shows the new one when it closes.
    if (ShowingBox)
        return;
    ShowingBox = true;
    while (!Waiting.empty() && !TerminateRequested) {
        const TBox next = std::move(Waiting.front());
        Waiting.pop_front();
        if (!next.Error) {
            QMessageBox message(QMessageBox::Information, applicationDisplayName(), next.Text,
                                QMessageBox::Ok, next.Parent);
            message.setTextFormat(Qt::PlainText);
            message.exec();
        } else if (ShowError(next.Text)) {
            TerminateRequested = true;
            QCoreApplication::exit(1);
        }
    }
    Waiting.clear();
    ShowingBox = false;
}

bool TApplication::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Cancel;
}

void TApplication::MakeMainForm(QWidget* form) {
    MainForm = form;
    form->installEventFilter(new MainFormCloseFilter(form));
}

int TApplication::Run() {
    if (TerminateRequested)
        return 1;
    if (MainForm) {
        MainForm->show();
        if (!FirstFrameActions.empty()) {
            // A platform may expose the window within show() itself.
            QWindow* window = MainForm->windowHandle();
            if (window->isExposed())
                QTimer::singleShot(0, this, [this] { RunAfterFirstFrame(); });
            else
                new FirstExposeFilter(window, [this] { RunAfterFirstFrame(); });
            FirstFrameFallback = std::make_unique<QTimer>();
            FirstFrameFallback->setSingleShot(true);
            connect(FirstFrameFallback.get(), &QTimer::timeout, this,
                    [this] { RunAfterFirstFrame(); });
            FirstFrameFallback->start(FirstFrameFallbackMs);
        }
    } else {
        RunAfterFirstFrame();
    }
    return exec();
}

void TApplication::AfterFirstFrame(std::function<void()> action) {
    FirstFrameActions.push_back(std::move(action));
}

void TApplication::RunAfterFirstFrame() {
    // Once only: a program left alone wakes for nothing.
    if (FirstFrameFallback)
        FirstFrameFallback->stop();
    std::vector<std::function<void()>> actions;
    actions.swap(FirstFrameActions);
    for (const std::function<void()>& action : actions)
        Guard(action);
}
