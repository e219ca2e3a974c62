// The exceptions that carry the game's errors to the application's one handler.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Marks a text for the translation catalogues (lupdate reads the name) where
// Qt's own definition is not included: the text stays as it is written.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// A text with its arguments put in place of %1 to %9, each once, none read
// again for markers of its own.
inline std::string FillArguments(const std::string& text,
                                 const std::vector<std::string>& arguments) {
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t index = static_cast<std::size_t>(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && index < arguments.size()) {
            filled += arguments[index];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

// Errors raised by the game travel as these exceptions to the application's
// single handler (TApplication::notify), which shows their text in a box.
// An error made from a catalogue text (a context and a source text marked
// with QT_TRANSLATE_NOOP, and its arguments) is shown in the player's
// language; what() is the source text with its arguments.
class Exception : public std::runtime_error {
public:
    // A text shown as it is.
    using std::runtime_error::runtime_error;
    Exception(const char* context, const char* source, std::vector<std::string> arguments = {})
        : std::runtime_error(FillArguments(source, arguments)), Context(context), Source(source),
          Arguments(std::move(arguments)) {}

    const char* Context = nullptr; // none for a text shown as it is
    const char* Source = nullptr;
    std::vector<std::string> Arguments;
};

// A failed file operation, with the runtime's error code and its text
// ("File not found", "Access denied", "Disk write error", ...).
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string& text) : Exception(text), ErrorCode(code) {}
    int ErrorCode;
};

// A failure reported once a file's new content is in its place: what the
// text says did not stop the write.
class EWritten {
public:
    virtual ~EWritten() = default;
};

// A failure while making a file's new content durable (syncing it or its
// folder), after the content is complete in its place.
class ENotDurable : public EInOutError, public EWritten {
public:
    using EInOutError::EInOutError;
};

// A file written with part of what it was to keep left out, past the
// bounds of what is copied.
class EKeptInPart : public Exception, public EWritten {
public:
    using Exception::Exception;
};

// A picture file that cannot be opened; the text names the file.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A picture file that opens but cannot be decoded.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};
