// The exceptions that carry the game's errors to the application's one handler.
#pragma once

#include <stdexcept>
#include <string>

// Errors raised by the game travel as these exceptions to the application's
// single handler (TApplication::notify), which shows their text in a box.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A failed file operation, with the runtime's error code and its text
// ("File not found", "Access denied", "Disk write error", ...).
class EInOutError : public Exception {
public:
    EInOutError(int code, const std::string& text) : Exception(text), ErrorCode(code) {}
    int ErrorCode;
};

// A failure after a file's new content is complete in its place, while
// making it durable (syncing it or its folder): the content is written.
class ENotDurable : public EInOutError {
public:
    using EInOutError::EInOutError;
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
