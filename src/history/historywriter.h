// The lines of finished matches written into the history off the game thread, one after the other.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Where the lines of finished matches go. A line is queued at once and
// written later on another thread, as AddToHistory writes it: one line at a
// time, in the order they were queued, each under the lock of the history's
// folder. A failure is reported through ReportLater, so that its box comes
// after any box open when it is known, the winner's among them.
class THistoryWriter {
public:
    virtual ~THistoryWriter() = default;
    // Queues the line for the top of the history file `fileName`.
    virtual void Add(const std::string& fileName, const std::string& line) = 0;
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

    void Add(const std::string& fileName, const std::string& line) override;
    void Wait() override;

private:
    void Run(std::stop_token stop);

    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::pair<std::string, std::string>> Queue; // file and line
    std::uint64_t Queued = 0;
    std::uint64_t Written = 0;
    std::jthread Thread; // last: ends before the rest goes
};

// Shows the error in the application's error box from the game thread's
// event loop; callable from any thread. A box open by then is closed first,
// as for every error the game reports.
void ReportLater(std::exception_ptr error);
