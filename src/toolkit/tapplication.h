#pragma once

#include <QApplication>

#include <functional>
#include <memory>
#include <vector>

// The application object. Errors raised in event handlers are C++ exceptions.
// They are caught where a handler is called (Handler() for signals, Guard()
// for event overrides and window creation) and, as a last resort, in
// notify(); all of them show the one error box: OK goes on with the program,
// Cancel ends it through the event loop so that every destructor runs.
class TApplication : public QApplication {
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs an action outside the event loop (window creation) under the same
    // error handling as an event handler.
    void Guard(const std::function<void()>& action);

    // Creates a form, assigns the global that names it before the form's
    // creation handler runs, and keeps it until the application ends. The
    // first form created is the main form: closing it ends the program.
    template <class TForm> void CreateForm(TForm*& reference) {
        auto form = std::make_unique<TForm>();
        reference = form.get();
        if constexpr (requires { form->FormCreate(); })
            Guard([&] { form->FormCreate(); });
        if (Forms.empty())
            MakeMainForm(form.get());
        Forms.push_back(std::move(form));
    }

    // Shows the main form and runs the message loop, unless the user already
    // chose to end the program.
    int Run();
    bool Terminated() const { return TerminateRequested; }

    // The box that reports an error; true when the user chose to end.
    bool ShowError(const QString& text);

private:
    void HandleException(const char* text);
    void MakeMainForm(QWidget* form);

    std::vector<std::unique_ptr<QWidget>> Forms;
    QWidget* MainForm = nullptr;
    bool ShowingError = false;
    bool TerminateRequested = false;
};

#define Application (static_cast<TApplication*>(QCoreApplication::instance()))

// Binds a handler for connect(): an error it raises is reported by the
// application's error box right where the handler returns, before it could
// unwind through the frames of Qt that emitted the signal (Qt is not
// exception-safe: its guards and locks there would never be released).
template <class TObject, class... TArgs>
auto Handler(TObject* object, void (TObject::*handler)(TArgs...)) {
    return [object, handler](TArgs... args) {
        Application->Guard([&] { (object->*handler)(args...); });
    };
}
