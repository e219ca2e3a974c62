#include "records/matchrecorder.h"

#include <utility>

#include <pthread.h>

TMatchRecorder::TMatchRecorder(std::string path)
    : Path(std::move(path)), Thread([this](std::stop_token stop) { Run(stop); }) {}

TMatchRecorder::~TMatchRecorder() {
    {
        std::lock_guard lock(Mutex);
        Thread.request_stop();
    }
    Changed.notify_all();
}

void TMatchRecorder::Run(std::stop_token stop) {
    ::pthread_setname_np(::pthread_self(), RecorderThreadName);
    try {
        Store = std::make_unique<TMatchStore>(Path);
    } catch (...) {
        OpenError = std::current_exception();
    }
    std::unique_lock lock(Mutex);
    // The opening counts as the first task: Flush waits for it.
    Running = false;
    Changed.notify_all();
    for (;;) {
        Changed.wait(lock, [&] { return !Queue.empty() || stop.stop_requested(); });
        if (Queue.empty())
            break;
        TTask task = std::move(Queue.front());
        Queue.pop_front();
        Running = true;
        lock.unlock();
        try {
            task(Store.get());
        } catch (...) {
            std::lock_guard again(Mutex);
            // The first error is the one to tell; those after it often
            // follow from it.
            if (!Kept)
                Kept = std::current_exception();
        }
        // The task's captures go before a waiter learns it has run.
        task = nullptr;
        lock.lock();
        Running = false;
        if (Queue.empty())
            Changed.notify_all();
    }
    lock.unlock();
    Store.reset();
}

void TMatchRecorder::Enqueue(TTask task) {
    {
        std::lock_guard lock(Mutex);
        Queue.push_back(std::move(task));
    }
    Changed.notify_all();
}

void TMatchRecorder::RethrowKept() {
    std::exception_ptr error;
    {
        std::lock_guard lock(Mutex);
        error = std::exchange(Kept, nullptr);
    }
    if (error)
        std::rethrow_exception(error);
}

void TMatchRecorder::Post(TOperation operation) {
    std::exception_ptr error;
    {
        std::lock_guard lock(Mutex);
        // An error of an operation before this one, not of this one however
        // soon it runs.
        error = std::exchange(Kept, nullptr);
        Queue.push_back([operation = std::move(operation)](TMatchStore* store) {
            // Without a store there is nothing to run it on; reads say why.
            if (store)
                operation(*store);
        });
    }
    Changed.notify_all();
    if (error)
        std::rethrow_exception(error);
}

void TMatchRecorder::PostAlways(std::function<void(TMatchStore*)> operation) {
    Enqueue(std::move(operation));
}

void TMatchRecorder::Flush() {
    Wait();
    RethrowKept();
}

void TMatchRecorder::Wait() {
    std::unique_lock lock(Mutex);
    Changed.wait(lock, [&] { return Queue.empty() && !Running; });
}

std::exception_ptr TMatchRecorder::TakeError() {
    std::lock_guard lock(Mutex);
    return std::exchange(Kept, nullptr);
}

TStoreProblem TMatchRecorder::Problem() {
    return Read<TStoreProblem>([](TMatchStore& store) { return store.Problem(); });
}

std::string TMatchRecorder::KeptAside() {
    return Read<std::string>([](TMatchStore& store) { return store.KeptAside(); });
}

std::string TMatchRecorder::Notice() {
    return Read<std::string>([](TMatchStore& store) { return store.Notice(); });
}

bool TMatchRecorder::Available() {
    Flush();
    // Tasks have all run, so the opening is over.
    std::lock_guard lock(Mutex);
    return Store != nullptr;
}
