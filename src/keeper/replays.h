// The ways to a replay: a match file, the history's rows, the database by id; and a match saved to
// a file of its own.
#pragma once

#include "records/matchstore.h"
#include "toolkit/platform.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TForm1;
class TForm3;
class TMatchKeeper;
class TReplayWindow;

// Opens replays and saves matches for the main window: "Otvoriť zápas..."
// and a file on the command line replay a match file, the history window's
// rows that the database knows and the statistics window's matches replay
// their matches, and "Uložiť zápas..."
// writes the main window's match, in progress or finished, to a file. One
// replay window at a time; opening another replaces it. Errors throw, to be
// shown in the error box.
class TReplays : public QObject {
    Q_OBJECT

public:
    // `keeper` may be null: without the database there are only files, and
    // nothing to save.
    TReplays(TForm1& main, TForm3& history, TMatchKeeper* keeper);
    ~TReplays() override;
    TReplays(const TReplays&) = delete;
    TReplays& operator=(const TReplays&) = delete;

    // Asks for the file to open (save false) or to save to; empty when the
    // player chose none. A file dialog unless replaced.
    std::function<QString(bool save)> AskPath;

    void OpenFile(const QString& path);
    void OpenMatch(std::int64_t id);
    void OpenHistoryRow(int row);
    void SaveTo(const QString& path);
    // The menu items, asking for the file first.
    void OpenAsked();
    void SaveAsked();

    TReplayWindow* Window() const { return Replay.get(); }

private:
    void Show(const TStoredMatch& match, const QString& source);
    // The history window is shown: its rows that the database knows.
    void HistoryShown();

    TForm1& Main;
    TForm3& History;
    TMatchKeeper* Keeper;
    std::vector<std::int64_t> HistoryMatches; // the history window's rows' matches, 0 for none
    std::unique_ptr<TReplayWindow> Replay;
};
