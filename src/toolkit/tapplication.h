// The application object: the forms, the message loop and the one handler that shows errors.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The application object. Errors raised in event handlers are C++ exceptions.
// They are caught where a handler is called (Handler() for signals, Guard()
// for event overrides and window creation) and, as a last resort, in
// notify(); all of them show the one error box: OK goes on with the program,
// Cancel ends it through the event loop so that every destructor runs.
//
// One box is open at a time. An error raised while a box is open (by an event
// handled in the box's own loop) waits, as does a message, and is shown when
// the open box closes, in the order raised. Once the user has chosen to end
// the program, what is still waiting is left on standard error only.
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
    // Runs the action once the main form has put its first frame on the
    // screen (or a second after it was shown, if the window system never
    // reports that): for what the window system wants but the first frame
    // does not, such as the window's icon.
    void AfterFirstFrame(std::function<void()> action);
    bool Terminated() const { return TerminateRequested; }

    // The box that reports an error; true when the user chose to end.
    bool ShowError(const QString& text);
    // An error's text in the player's language.
    static QString ErrorText(const std::exception& error);
    // The simple message box: the text as it is, no markup, and OK.
    void ShowMessage(QWidget* parent, const QString& text);

private:
    struct TBox {
        bool Error = false;
        QString Text;
        QPointer<QWidget> Parent;
    };

    void HandleException(const std::exception& error);
    void MakeMainForm(QWidget* form);
    void RunAfterFirstFrame();
    // Shows the box, or queues it while another is open.
    void Show(TBox box);

    std::vector<std::unique_ptr<QWidget>> Forms;
    QWidget* MainForm = nullptr;
    std::vector<std::function<void()>> FirstFrameActions;
    std::unique_ptr<QTimer> FirstFrameFallback;
    std::deque<TBox> Waiting;
    bool ShowingBox = false;
    bool TerminateRequested = false;
};

#define Application (static_cast<TApplication*>(QCoreApplication::instance()))

// The toolkit's simple message box: one text, shown as it is, and OK; modal,
// the call returns when the user has closed it. While another box is open,
// the message waits for it and the call returns at once.
inline void ShowMessage(QWidget* parent, const QString& text) {
    Application->ShowMessage(parent, text);
}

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
