// One game at a time for a data folder, and the signals that end it.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

// One game at a time in the working directory (the data folder): the first
// holds the lock file ".tarvelo.instance" for as long as it runs and listens
// on the socket ".tarvelo.socket" beside it; a later start finds the lock
// held, asks the first to show its window (and to open the match file it was
// given) and ends.
class TSingleInstance : public QObject {
    Q_OBJECT

public:
    TSingleInstance();
    ~TSingleInstance() override;
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;

    // Another game runs in this folder.
    bool AnotherRuns() const { return Another; }
    // Asks the other game to show its window (when AnotherRuns).
    void AskToShow() const;
    // Asks the other game to show its window and open the match file at the
    // absolute `path` (when AnotherRuns).
    void AskToOpen(const std::string& path) const;

    // Called when a later start asks this game to show its window, and then,
    // with its path, to open a match file.
    std::function<void()> ShowAsked;
    std::function<void(const std::string& path)> OpenAsked;

private:
    void Accept();

    bool Another = false;
    int LockFd = -1;
    int ServerFd = -1;
    std::unique_ptr<QSocketNotifier> Notifier;
};

// SIGTERM and SIGHUP end the program as closing its window does, through the
// event loop, so that what the window keeps is written first.
class TEndSignals : public QObject {
    Q_OBJECT

public:
    explicit TEndSignals(std::function<void()> end);
    ~TEndSignals() override;
    TEndSignals(const TEndSignals&) = delete;
    TEndSignals& operator=(const TEndSignals&) = delete;

private:
    std::function<void()> End;
    std::unique_ptr<QSocketNotifier> Notifier;
};
