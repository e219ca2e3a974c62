// The lines of finished matches written into the history off the game thread, one after the other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// What follows the write of a line, on the game thread's event loop: `error`
// is null once the line is written, else what AddToHistory threw. What it
// throws reaches the application's error box.
using THistoryDone = std::function<void(std::exception_ptr error)>;

// Where the lines of finished matches go. A line is queued at once and
// written later on another thread, as AddToHistory writes it: one line at a
// time, in the order they were queued, each under the lock of the history's
// folder. Then its `done` follows, through DoneLater.
class THistoryWriter {
public:
    virtual ~THistoryWriter() = default;
    // Queues the line for the top of the history file `fileName`.
    virtual void Add(const std::string& fileName, const std::string& line, THistoryDone done) = 0;
    // Waits until every line queued so far is written, or its failure
    // reported.
    virtual void Wait() = 0;
};

// A writer with a thread of its own, started with the first line.
class THistoryThread final : public THistoryWriter {
public:
    THistoryThread() = default;
    // Writes what is still queued, then ends the thread.
    ~THistoryThread() override;
    THistoryThread(const THistoryThread&) = delete;
    THistoryThread& operator=(const THistoryThread&) = delete;

    void Add(const std::string& fileName, const std::string& line, THistoryDone done) override;
    void Wait() override;

private:
    struct TLine {
        std::string FileName;
        std::string Line;
        THistoryDone Done;
    };

    void Run(std::stop_token stop);

    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TLine> Queue;
    std::uint64_t Queued = 0;
    std::uint64_t Written = 0;
    std::jthread Thread; // last: ends before the rest goes
};

// Calls `done` with `error` from the game thread's event loop, so that the
// boxes it opens come after any box open now; callable from any thread.
// What `done` throws (or `error`, without one) is shown in the
// application's error box.
void DoneLater(THistoryDone done, std::exception_ptr error);
