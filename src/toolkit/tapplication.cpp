#include "toolkit/tapplication.h"

#include <QCloseEvent>
#include <QMessageBox>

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
        HandleException(error.what());
    } catch (...) {
        HandleException("Unknown error");
    }
    return true;
}

void TApplication::Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        HandleException(error.what());
    } catch (...) {
        HandleException("Unknown error");
    }
}

void TApplication::HandleException(const char* text) {
    std::fprintf(stderr, "tarvelo: %s\n", text);
    // One box at a time: an error raised while the box is open (by an event
    // handled in its own loop) is reported on stderr only.
    if (ShowingError)
        return;
    ShowingError = true;
    const bool terminate = ShowError(QString::fromUtf8(text));
    ShowingError = false;
    if (terminate) {
        TerminateRequested = true;
        QCoreApplication::exit(1);
    }
}

bool TApplication::ShowError(const QString& text) {
    QMessageBox box(QMessageBox::Critical, applicationDisplayName(), text,
                    QMessageBox::Ok | QMessageBox::Cancel);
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
    if (MainForm)
        MainForm->show();
    return exec();
}
