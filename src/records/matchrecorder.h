// The match database written on a thread of its own, in the order the game asks.
#pragma once

#include "records/matchstore.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

// The recorder's thread's name, as the system shows it.
inline constexpr const char* RecorderThreadName = "tarvelo-records";

// Owns a TMatchStore on a thread of its own and runs the operations queued
// for it one after the other, in the order they came. Queuing returns at
// once, so that a move's save costs the game thread next to nothing; the
// store is opened on the thread too, as its first operation.
//
// An operation that throws on the thread has its error kept: the next call
// on the game thread (Post, Flush, a read) rethrows it, once, or TakeError
// hands it over. The operations after it still run. Where the store could
// not be opened at all, the operations are dropped, and reads throw the
// error of opening.
class TMatchRecorder {
public:
    using TOperation = std::function<void(TMatchStore&)>;

    explicit TMatchRecorder(std::string path);
    // Runs what is still queued, then ends the thread. Errors raised by then
    // are dropped: Flush before, to have them.
    ~TMatchRecorder();
    TMatchRecorder(const TMatchRecorder&) = delete;
    TMatchRecorder& operator=(const TMatchRecorder&) = delete;

    // Queues the operation. An error kept from an operation before it is
    // rethrown once it is queued.
    void Post(TOperation operation);
    // Queues an operation that runs even where the store could not be
    // opened: it is given null then. What it throws is kept as for Post; an
    // error kept already stays kept for the next call.
    void PostAlways(std::function<void(TMatchStore*)> operation);
    // Waits until every operation queued so far has run, then rethrows a
    // kept error.
    void Flush();
    // Waits as Flush does; a kept error stays kept.
    void Wait();
    // The error an operation raised on the thread and no call has rethrown
    // yet, taken; null when there is none.
    std::exception_ptr TakeError();

    // Runs `read` on the thread after everything queued before it and
    // returns what it returns; what it throws is thrown here. An error kept
    // from the operations before it is rethrown first (the read has run
    // all the same).
    template <class T> T Read(std::function<T(TMatchStore&)> read) {
        std::future<T> result = ReadLater(std::move(read));
        return Await(result);
    }
    // Queues `read` as Read does and returns at once; Await has its result.
    template <class T> std::future<T> ReadLater(std::function<T(TMatchStore&)> read) {
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> result = promise->get_future();
        Enqueue([this, promise, read = std::move(read)](TMatchStore* store) {
            try {
                if (!store)
                    std::rethrow_exception(OpenError);
                if constexpr (std::is_void_v<T>) {
                    read(*store);
                    promise->set_value();
                } else {
                    promise->set_value(read(*store));
                }
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return result;
    }
    // What a ReadLater's read returned, once it has run, with the errors of
    // Read.
    template <class T> T Await(std::future<T>& result) {
        result.wait();
        RethrowKept();
        return result.get();
    }

    // What opening the store found, and where it kept a bad file (see
    // TMatchStore); they wait for the opening.
    TStoreProblem Problem();
    std::string KeptAside();
    std::string Notice();
    // Whether the store could be opened; it waits for the opening.
    bool Available();

private:
    using TTask = std::function<void(TMatchStore*)>;
    void Enqueue(TTask task);
    void RethrowKept();
    void Run(std::stop_token stop);

    std::string Path;
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TTask> Queue;
    bool Running = true; // a task (or the opening) is running on the thread
    std::exception_ptr Kept;
    // The thread's own, and why there is none: set before any task runs,
    // used by tasks alone.
    std::unique_ptr<TMatchStore> Store;
    std::exception_ptr OpenError;
    std::jthread Thread; // last: started once the rest is in place
};
