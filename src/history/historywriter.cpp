/*
 * Callers append lines to a queue under one mutex, and a single worker thread drains it, writing
 * with the mutex released. Two counters, of lines queued and lines dealt with, tell a waiting
 * caller when its lines are through. Outcomes return to the game thread through Qt's event loop.
 */
#include "history/historywriter.h"

#include "history/history.h"
#include "toolkit/tapplication.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>

THistoryThread::~THistoryThread() {
    {
        std::lock_guard lock(Mutex);
        // Under the mutex, so the request cannot slip between the worker's check and its sleep,
        // which would lose the wake-up.
        Thread.request_stop();
    }
    Changed.notify_all();
}

void THistoryThread::Add(const std::string& fileName, const std::string& line, THistoryDone done) {
    {
        std::lock_guard lock(Mutex);
        Queue.push_back({fileName, line, std::move(done)});
        ++Queued;
        if (!Thread.joinable())
            Thread = std::jthread([this](std::stop_token stop) { Run(stop); });
    }
    Changed.notify_all();
}

void THistoryThread::Wait() {
    std::unique_lock lock(Mutex);
    // Later lines don't prolong the wait: with 5 queued and 3 written, it ends at 5 even if a
    // sixth arrives.
    const std::uint64_t until = Queued;
    Changed.wait(lock, [&] { return Written >= until; });
}

void THistoryThread::Run(std::stop_token stop) {
    std::unique_lock lock(Mutex);
    for (;;) {
        Changed.wait(lock, [&] { return !Queue.empty() || stop.stop_requested(); });
        // A stop request alone doesn't end the loop while lines remain.
        if (Queue.empty())
            return;
        TLine next = std::move(Queue.front());
        Queue.pop_front();
        lock.unlock();
        std::exception_ptr error;
        try {
            AddToHistory(next.FileName, next.Line);
        } catch (...) {
            error = std::current_exception();
        }
        DoneLater(std::move(next.Done), error);
        lock.lock();
        // Failed lines count too, or Wait would never return; `done` is posted by now, though
        // perhaps not yet run.
        ++Written;
        Changed.notify_all();
    }
}

void DoneLater(THistoryDone done, std::exception_ptr error) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        // With no event loop to run it, `done` is dropped uncalled.
        if (!error)
            return;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "tarvelo: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "tarvelo: an unknown error\n");
        }
        return;
    }
    QMetaObject::invokeMethod(
        application,
        [done = std::move(done), error] {
            Application->Guard([&] {
                if (done)
                    done(error);
                else if (error)
                    std::rethrow_exception(error);
            });
        },
        Qt::QueuedConnection);
}
