#include "records/matchstore.h"

#include "records/replay.h"
#include "toolkit/folderlock.h"
#include "toolkit/pathwalk.h"
#include "toolkit/sysutils.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <type_traits>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The runtime's error codes, as the history's errors carry them.
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int DiskReadError = 100;
constexpr int DiskWriteError = 101;

// The longest value SQLite hands back: a row past it fails to read
// (SQLITE_TOOBIG) instead of filling the memory. The longest a row of ours
// can be, with room to spare.
constexpr int MaxValueBytes = 256 * 1024;

// The files SQLite keeps beside the database.
constexpr std::array<const char*, 3> SideFiles = {"-wal", "-shm", "-journal"};

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string DirName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

[[noreturn]] void Refuse(const std::string& text) {
    throw EInOutError(AccessDenied, "Access denied: " + text);
}

// Whether the player can trust a file of the database: a regular file of the
// player's own with no other name. A link is refused where it stands, so that
// no file elsewhere is ever opened through it.
void CheckFile(const std::string& path, const struct stat& st) {
    if (S_ISLNK(st.st_mode))
        Refuse(Quoted(path) + " is a link");
    if (!S_ISREG(st.st_mode))
        Refuse(Quoted(path) + " is not an ordinary file");
    if (st.st_uid != ::geteuid())
        Refuse(Quoted(path) + " belongs to another user");
    if (st.st_nlink != 1)
        Refuse(Quoted(path) + " has other names");
}

// Whether the folder's entries can be changed by the player and root alone:
// SQLite opens the files beside the database by name, so a folder where
// anyone else may put a file or a link is refused outright, sticky or not.
void CheckFolder(const std::string& path) {
    const std::string folder = DirName(path);
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        const bool missing = err == ENOENT || err == ENOTDIR;
        throw EInOutError(missing ? PathNotFound : DiskReadError,
                          std::string(missing ? "Path not found" : "Disk read error") +
                              ": opening the folder of " + Quoted(path) + " (" +
                              std::strerror(err) + ")");
    }
    struct stat st {};
    const int looked = ::fstat(fd, &st);
    const int err = errno;
    ::close(fd);
    if (looked != 0)
        throw EInOutError(DiskReadError, "Disk read error: reading the status of the folder of " +
                                             Quoted(path) + " (" + std::strerror(err) + ")");
    if (PathWalk::Unsafe(st, ::geteuid(), false) != PathWalk::None)
        Refuse("the folder of " + Quoted(path) + " can be changed by others or is not yours");
}

// The file as it stands, not following a link; false when there is none.
bool Look(const std::string& path, struct stat& st) {
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    if (errno == ENOENT)
        return false;
    const int err = errno;
    throw EInOutError(DiskReadError, "Disk read error: reading the status of " + Quoted(path) +
                                         " (" + std::strerror(err) + ")");
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Why a database cannot be used, found while opening it.
struct EBadDatabase {
    TStoreProblem Problem;
    std::string What;
};

[[noreturn]] void Bad(TStoreProblem problem, std::string what) {
    throw EBadDatabase{problem, std::move(what)};
}

// A move as the rules make it: its points and its runs, as TMoveRow::Runs.
std::pair<int, std::string> Played(TPole& board, int slot, int stone) {
    const TPlayedMove played = PlayMove(board, slot, stone);
    return {played.Points, played.RunsText()};
}

const char* OutcomeText(TMatchOutcome outcome) {
    switch (outcome) {
    case TMatchOutcome::Unfinished:
        return "unfinished";
    case TMatchOutcome::Won:
        return "won";
    case TMatchOutcome::Abandoned:
        return "abandoned";
    }
    return "unfinished";
}

std::optional<TMatchOutcome> OutcomeOf(const std::string& text) {
    for (const TMatchOutcome outcome :
         {TMatchOutcome::Unfinished, TMatchOutcome::Won, TMatchOutcome::Abandoned})
        if (text == OutcomeText(outcome))
            return outcome;
    return std::nullopt;
}

// The tables. The schema a database holds must be exactly this one, text
// for text: a database with anything else in it (a trigger, a view, another
// column) is not ours to run.
//
// matches: one row a match, from its beginning on. board is the initial
// board as 25 digits (see StoredBoardText), random_state the generator's state
// before the first stone was drawn; outcome is 'unfinished', 'won' or
// 'abandoned'; the history line, its digest of the history before, recorded
// (the line is known to be in the history), finished_at and the final totals
// follow the end. computer_level is NULL between two players.
//
// moves: one row a move, numbered from 1 within its match: who made it, the
// slot and the stone, what it earned in all and run by run ("20x1 80x2"),
// how long it took, the stone drawn for the next turn and the generator's
// state before that draw. A match replays from its rows alone.
//
// The indexes serve the statistics of a pair, of a player, and the start's
// look for a match whose line may be missing from the history.
//
// match_summaries: one row an ended match (won or abandoned), written as it
// ends, for the statistics: its count of moves, its best move's points, its
// longest chain (the deepest run's depth) and its moves' time in all.
//
// The moves are keyed by their match and number alone (no rowid), and a
// move's random state is kept without the match's seed where it has it: a
// move row is a third smaller (see StoredState).
constexpr const char* SchemaStatements[] = {
    "CREATE TABLE matches (\n"
    "    id INTEGER PRIMARY KEY,\n"
    "    name1 TEXT NOT NULL,\n"
    "    name2 TEXT NOT NULL,\n"
    "    move_limit INTEGER NOT NULL,\n"
    "    winning_difference INTEGER NOT NULL,\n"
    "    computer_level INTEGER,\n"
    "    board TEXT NOT NULL CHECK (length(board) = 25 AND board NOT GLOB '*[^0-7]*'),\n"
    "    player_one_first INTEGER NOT NULL CHECK (player_one_first IN (0, 1)),\n"
    "    first_stone INTEGER NOT NULL CHECK (first_stone BETWEEN 0 AND 6),\n"
    "    random_state TEXT NOT NULL,\n"
    "    started_at INTEGER NOT NULL,\n"
    "    outcome TEXT NOT NULL DEFAULT 'unfinished'\n"
    "        CHECK (outcome IN ('unfinished', 'won', 'abandoned')),\n"
    "    history_line TEXT,\n"
    "    history_before TEXT,\n"
    "    recorded INTEGER NOT NULL DEFAULT 0 CHECK (recorded IN (0, 1)),\n"
    "    aimed_slot INTEGER NOT NULL DEFAULT 14 CHECK (aimed_slot BETWEEN 0 AND 14),\n"
    "    finished_at INTEGER,\n"
    "    total1 INTEGER,\n"
    "    total2 INTEGER\n"
    ") STRICT",
    "CREATE INDEX matches_by_pair ON matches (name1, name2, started_at)",
    "CREATE INDEX matches_by_second ON matches (name2, started_at)",
    "CREATE INDEX matches_unrecorded ON matches (id) WHERE outcome = 'won' AND recorded = 0",
    "CREATE TABLE moves (\n"
    "    match_id INTEGER NOT NULL REFERENCES matches (id),\n"
    "    number INTEGER NOT NULL CHECK (number >= 1),\n"
    "    player_one INTEGER NOT NULL CHECK (player_one IN (0, 1)),\n"
    "    slot INTEGER NOT NULL CHECK (slot BETWEEN 0 AND 14),\n"
    "    stone INTEGER NOT NULL CHECK (stone BETWEEN 0 AND 6),\n"
    "    points INTEGER NOT NULL CHECK (points >= 0),\n"
    "    runs TEXT NOT NULL,\n"
    "    milliseconds INTEGER NOT NULL,\n"
    "    next_stone INTEGER NOT NULL CHECK (next_stone BETWEEN 0 AND 6),\n"
    "    random_state TEXT NOT NULL,\n"
    "    PRIMARY KEY (match_id, number)\n"
    ") STRICT, WITHOUT ROWID",
    "CREATE TABLE match_summaries (\n"
    "    match_id INTEGER PRIMARY KEY REFERENCES matches (id),\n"
    "    moves INTEGER NOT NULL,\n"
    "    best_move INTEGER NOT NULL,\n"
    "    longest_chain INTEGER NOT NULL,\n"
    "    milliseconds INTEGER NOT NULL\n"
    ") STRICT",
};

// The schema of version 1, which opening brings to the current one: the
// moves with a rowid and the random state whole, no summaries.
constexpr const char* SchemaStatementsV1[] = {
    SchemaStatements[0],
    "CREATE TABLE moves (\n"
    "    match_id INTEGER NOT NULL REFERENCES matches (id),\n"
    "    number INTEGER NOT NULL CHECK (number >= 1),\n"
    "    player_one INTEGER NOT NULL CHECK (player_one IN (0, 1)),\n"
    "    slot INTEGER NOT NULL CHECK (slot BETWEEN 0 AND 14),\n"
    "    stone INTEGER NOT NULL CHECK (stone BETWEEN 0 AND 6),\n"
    "    points INTEGER NOT NULL CHECK (points >= 0),\n"
    "    runs TEXT NOT NULL,\n"
    "    milliseconds INTEGER NOT NULL,\n"
    "    next_stone INTEGER NOT NULL CHECK (next_stone BETWEEN 0 AND 6),\n"
    "    random_state TEXT NOT NULL,\n"
    "    PRIMARY KEY (match_id, number)\n"
    ") STRICT",
    SchemaStatements[1],
    SchemaStatements[2],
    SchemaStatements[3],
};

// The seed of a generator's state "<seed> <count>"; empty for a text of
// another form.
std::string SeedOf(const std::string& state) {
    const std::size_t space = state.find(' ');
    return space == std::string::npos || space == 0 ? std::string() : state.substr(0, space);
}

bool AllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A move's random state as a move row keeps it: the count alone where the
// state has the match's seed; a state of digits alone, which would read as
// such a count, with a space before it; any other as it is.
std::string StoredState(const std::string& matchState, const std::string& state) {
    const std::string seed = SeedOf(matchState);
    if (!seed.empty() && state.size() > seed.size() + 1 &&
        state.compare(0, seed.size(), seed) == 0 && state[seed.size()] == ' ' &&
        AllDigits(state.substr(seed.size() + 1)))
        return state.substr(seed.size() + 1);
    if (AllDigits(state))
        return ' ' + state;
    return state;
}

// The state a move row's text keeps, whole again.
std::string WholeState(const std::string& matchState, const std::string& stored) {
    if (AllDigits(stored)) {
        const std::string seed = SeedOf(matchState);
        return seed.empty() ? stored : seed + ' ' + stored;
    }
    if (!stored.empty() && stored[0] == ' ' && AllDigits(stored.substr(1)))
        return stored.substr(1);
    return stored;
}

// The depth of a move's deepest run, from its runs "20x1 80x2"; 0 for none.
int ChainOf(const std::string& runs) {
    int deepest = 0;
    std::size_t at = 0;
    while ((at = runs.find('x', at)) != std::string::npos) {
        int depth = 0;
        std::size_t digit = ++at;
        while (digit < runs.size() && runs[digit] >= '0' && runs[digit] <= '9' && depth < 1'000'000)
            depth = depth * 10 + (runs[digit++] - '0');
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

// One prepared statement, finalized with its scope.
class TStatement {
public:
    TStatement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &Stmt, nullptr) != SQLITE_OK)
            Code = sqlite3_extended_errcode(db);
    }
    ~TStatement() { sqlite3_finalize(Stmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    // The error of preparing, or SQLITE_OK.
    int Code = SQLITE_OK;

    TStatement& Bind(int index, std::int64_t value) {
        sqlite3_bind_int64(Stmt, index, value);
        return *this;
    }
    TStatement& Bind(int index, const std::string& text) {
        sqlite3_bind_text(Stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& BindNull(int index) {
        sqlite3_bind_null(Stmt, index);
        return *this;
    }
    // Ready to run again with new values.
    void Reset() { sqlite3_reset(Stmt); }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return Code != SQLITE_OK ? Code : sqlite3_step(Stmt); }
    std::int64_t Int(int column) const { return sqlite3_column_int64(Stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(Stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, column));
        return text
                   ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(Stmt, column)))
                   : std::string();
    }

private:
    sqlite3_stmt* Stmt = nullptr;
};

} // namespace

std::string StoredBoardText(const TPole& board) {
    std::string text;
    for (const auto& row : board)
        for (const std::int32_t cell : row)
            text += static_cast<char>('0' + cell);
    return text;
}

std::optional<TPole> StoredBoardOf(const std::string& text) {
    if (text.size() != 25)
        return std::nullopt;
    TPole board{};
    for (int i = 0; i < 25; ++i) {
        const char digit = text[static_cast<std::size_t>(i)];
        if (digit < '0' || digit > '7')
            return std::nullopt;
        board[static_cast<std::size_t>(i / 5)][static_cast<std::size_t>(i % 5)] = digit - '0';
    }
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 5; ++column)
            if (board[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] !=
                    EmptyCell &&
                OverEmptyCell(board, row, column))
                return std::nullopt;
    if (FirstRun(board))
        return std::nullopt;
    return board;
}

struct TMatchStore::TImpl {
    std::string Path;
    sqlite3* Db = nullptr;
    TStoreProblem Problem = TStoreProblem::None;
    std::string KeptAside;
    std::string Notice;

    explicit TImpl(std::string path) : Path(std::move(path)) {}
    ~TImpl() { Close(); }

    void Close() {
        if (Db)
            sqlite3_close_v2(Db);
        Db = nullptr;
    }

    [[noreturn]] void Fail(int code, const std::string& what, int sqliteCode) const {
        throw EInOutError(
            code, std::string(code == DiskReadError ? "Disk read error" : "Disk write error") +
                      ": " + what + " in " + Quoted(Path) + " (" +
                      (Db ? sqlite3_errmsg(Db) : sqlite3_errstr(sqliteCode)) + ")");
    }

    // The problem an SQLite error while opening or checking means.
    static TStoreProblem ProblemOf(int code) {
        switch (code & 0xff) {
        case SQLITE_NOTADB:
            return TStoreProblem::NotADatabase;
        case SQLITE_CORRUPT:
            return TStoreProblem::Truncated;
        case SQLITE_IOERR:
            // A read past the end of a file cut short; any other failure of
            // the disk is the disk's, not the file's.
            return code == SQLITE_IOERR_SHORT_READ ? TStoreProblem::Truncated : TStoreProblem::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return TStoreProblem::Locked;
        case SQLITE_TOOBIG:
        case SQLITE_RANGE:
        case SQLITE_MISMATCH:
        case SQLITE_CONSTRAINT:
            return TStoreProblem::BadRows;
        default:
            return TStoreProblem::None;
        }
    }

    // Runs SQL without results while opening; an error that tells what is
    // wrong with the file is thrown as EBadDatabase, any other as EInOutError.
    void Opening(const char* sql, const char* what) {
        char* message = nullptr;
        const int code = sqlite3_exec(Db, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (code != SQLITE_OK)
            OpeningFailed(code, what);
    }
    [[noreturn]] void OpeningFailed(int code, const char* what) {
        if (const TStoreProblem problem = ProblemOf(code); problem != TStoreProblem::None)
            Bad(problem, std::string(what) + ": " + sqlite3_errmsg(Db));
        Fail(DiskReadError, what, code);
    }
    std::int64_t PragmaValue(const char* sql, const char* what) {
        TStatement statement(Db, sql);
        const int code = statement.Step();
        if (code != SQLITE_ROW)
            OpeningFailed(code, what);
        return statement.Int(0);
    }

    // Runs SQL without results in a call; a failure throws EInOutError.
    void Exec(const char* sql, const char* what) {
        char* message = nullptr;
        const int code = sqlite3_exec(Db, sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (code != SQLITE_OK)
            Fail(DiskWriteError, what, code);
    }

    void Open();
    void OpenConnection();
    void CheckFiles(bool create);
    void Check();
    void Migrate();
    void Summarize(std::int64_t match);
    void CheckMatch(std::int64_t id, bool rules);
    void CheckMoves(const TStoredMatch& match);
    void Reopen(const EBadDatabase& bad);
    void ChooseJournal();
    void Create();
    void KeepAside(const EBadDatabase& bad);
    std::string MoveAside(bool withMain);

    template <class TWork> auto Transaction(const char* what, TWork work);
    std::optional<TStoredMatch> Read(std::int64_t id, bool bounded);
    TMatchOutcome OutcomeOfMatch(std::int64_t id, const char* what);
    void RequireUnfinished(std::int64_t id, const char* what);
    void InsertMove(std::int64_t match, const TMoveRow& move);
    void Close(std::int64_t match, TMatchOutcome outcome);
};

void TMatchStore::TImpl::CheckFiles(bool create) {
    CheckFolder(Path);
    struct stat st {};
    const bool there = Look(Path, st);
    if (there)
        CheckFile(Path, st);
    bool beside = false;
    for (const char* side : SideFiles) {
        struct stat sideStatus {};
        if (Look(Path + side, sideStatus)) {
            CheckFile(Path + side, sideStatus);
            beside = true;
        }
    }
    if (there || !create)
        return;
    // A journal left without its database (the player removed the file, or
    // only that) would put its pages into the new one: it goes aside first.
    if (beside)
        MoveAside(false);
    // Made here rather than by SQLite, so that it is the player's alone
    // whatever the umask: the names in it are no one else's business.
    const int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        const int err = errno;
        throw EInOutError(DiskWriteError, "Disk write error: making " + Quoted(Path) + " (" +
                                              std::strerror(err) + ")");
    }
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
        SyncFolder(DirName(Path));
    }
    if (!Look(Path, st))
        throw EInOutError(DiskWriteError,
                          "Disk write error: " + Quoted(Path) + " vanished as it was made");
    CheckFile(Path, st);
}

void TMatchStore::TImpl::OpenConnection() {
    CheckFiles(true);
    struct stat checked {};
    Look(Path, checked);
    // The file's own bytes tell a file that is no database from one cut
    // short, before SQLite reads anything of it; but not while a journal is
    // beside it, with which SQLite will first finish or undo what a kill
    // interrupted.
    bool journal = false;
    for (const char* side : {"-wal", "-journal"}) {
        struct stat st {};
        journal = journal || (Look(Path + side, st) && st.st_size > 0);
    }
    if (!journal) {
        const int fd = ::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            const int err = errno;
            throw EInOutError(DiskReadError, "Disk read error: opening " + Quoted(Path) + " (" +
                                                 std::strerror(err) + ")");
        }
        std::array<unsigned char, 100> header{};
        const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
        struct stat st {};
        const int looked = ::fstat(fd, &st);
        ::close(fd);
        if (got < 0 || looked != 0)
            throw EInOutError(DiskReadError,
                              "Disk read error: reading the header of " + Quoted(Path));
        if (st.st_dev != checked.st_dev || st.st_ino != checked.st_ino)
            Refuse(Quoted(Path) + " changed while it was opened");
        static constexpr char Magic[] = "SQLite format 3";
        const auto size = static_cast<std::size_t>(got);
        if (size > 0) {
            if (std::memcmp(header.data(), Magic, std::min(size, sizeof Magic)) != 0)
                Bad(TStoreProblem::NotADatabase, "the file does not begin as an SQLite database");
            if (size < header.size())
                Bad(TStoreProblem::Truncated, "the file ends within its header");
            // The header's page size (1 meaning 65536) and page count, the
            // latter valid only where it was written with the change
            // counter's value.
            std::uint32_t pageSize = (header[16] << 8) | header[17];
            if (pageSize == 1)
                pageSize = 65536;
            const auto word = [&](std::size_t at) {
                return (std::uint32_t{header[at]} << 24) | (std::uint32_t{header[at + 1]} << 16) |
                       (std::uint32_t{header[at + 2]} << 8) | std::uint32_t{header[at + 3]};
            };
            const std::uint64_t pages = word(28);
            if (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0 && word(92) == word(24) &&
                static_cast<std::uint64_t>(st.st_size) < pages * pageSize)
                Bad(TStoreProblem::Truncated, "the file is shorter than its header says (" +
                                                  std::to_string(st.st_size) + " of " +
                                                  std::to_string(pages * pageSize) + " bytes)");
        }
    }

    const int code = sqlite3_open_v2(
        Path.c_str(), &Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
        nullptr);
    if (code != SQLITE_OK)
        OpeningFailed(code, "opening the database");
    // SQLite opened what was checked, and nothing swapped in under the name.
    struct stat now {};
    if (!Look(Path, now) || now.st_dev != checked.st_dev || now.st_ino != checked.st_ino)
        Refuse(Quoted(Path) + " changed while it was opened");

    // A file from elsewhere is read as untrusted: no function of its schema
    // runs, no change of the schema gets past SQLite's own checks, no value
    // is longer than any of ours can be.
    sqlite3_limit(Db, SQLITE_LIMIT_LENGTH, MaxValueBytes);
    sqlite3_limit(Db, SQLITE_LIMIT_SQL_LENGTH, 64 * 1024);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(Db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_busy_timeout(Db, BusyMilliseconds);
    Opening("PRAGMA cell_size_check = ON; PRAGMA foreign_keys = ON; PRAGMA mmap_size = 0",
            "setting up the connection");
}

void TMatchStore::TImpl::Create() {
    Opening("BEGIN IMMEDIATE", "starting to make the tables");
    for (const char* statement : SchemaStatements)
        Opening(statement, "making the tables");
    Opening(("PRAGMA application_id = " + std::to_string(ApplicationId) +
             "; PRAGMA user_version = " + std::to_string(SchemaVersion))
                .c_str(),
            "marking the database");
    Opening("COMMIT", "committing the new tables");
}

void TMatchStore::TImpl::Check() {
    // A write lock, taken at once: another program holding the database
    // beyond the busy timeout makes it locked.
    Opening("BEGIN IMMEDIATE", "locking the database");
    const std::int64_t application = PragmaValue("PRAGMA application_id", "reading its mark");
    const std::int64_t version = PragmaValue("PRAGMA user_version", "reading its version");
    const std::int64_t objects =
        PragmaValue("SELECT count(*) FROM sqlite_schema", "reading its schema");
    if (application == 0 && version == 0 && objects == 0) {
        // An empty database, as SQLite leaves a new file: nothing to keep.
        Opening("COMMIT", "ending the look");
        Create();
        return;
    }
    if (application != ApplicationId)
        Bad(TStoreProblem::NotADatabase,
            "the database belongs to another program (application id " +
                std::to_string(application) + ")");
    if (version > SchemaVersion)
        Bad(TStoreProblem::NewerVersion, "the database is of version " + std::to_string(version) +
                                             ", newer than " + std::to_string(SchemaVersion));
    if (version < 1)
        Bad(TStoreProblem::BadRows, "the database has no version");

    // The schema must be ours to the letter: version 1's with the autoindex
    // of its moves' key, which opening then brings to the current one.
    const bool first = version == 1;
    {
        std::vector<std::string> expected;
        if (first)
            expected.assign(std::begin(SchemaStatementsV1), std::end(SchemaStatementsV1));
        else
            expected.assign(std::begin(SchemaStatements), std::end(SchemaStatements));
        TStatement schema(Db, "SELECT type, name, sql FROM sqlite_schema ORDER BY rowid");
        std::size_t index = 0;
        bool autoindex = false;
        int code;
        while ((code = schema.Step()) == SQLITE_ROW) {
            const std::string type = schema.Text(0);
            const std::string name = schema.Text(1);
            if (first && type == "index" && name == "sqlite_autoindex_moves_1" &&
                schema.IsNull(2) && !autoindex) {
                autoindex = true;
                continue;
            }
            if (index >= expected.size() || schema.IsNull(2) || schema.Text(2) != expected[index])
                Bad(TStoreProblem::BadRows,
                    "the schema holds " + type + " " + name + ", which is not the game's");
            ++index;
        }
        if (code != SQLITE_DONE)
            OpeningFailed(code, "reading its schema");
        if (index != expected.size() || autoindex != first)
            Bad(TStoreProblem::BadRows, "the schema lacks some of the game's tables");
    }
    if (first)
        Migrate();

    // The most recent match, which a start resumes when it is unfinished,
    // and the finished ones whose line the start may write.
    const std::int64_t latest =
        PragmaValue("SELECT coalesce(max(id), 0) FROM matches", "finding the most recent match");
    if (latest != 0)
        CheckMatch(latest, true);
    TStatement pending(Db, "SELECT id FROM matches WHERE outcome = 'won' AND recorded = 0");
    int code;
    while ((code = pending.Step()) == SQLITE_ROW)
        if (pending.Int(0) != latest)
            CheckMatch(pending.Int(0), false);
    if (code != SQLITE_DONE)
        OpeningFailed(code, "reading the finished matches");
    Opening("COMMIT", "ending the look");
}

// Brings a database of version 1 to the current schema, in the transaction
// of the look: its moves copied into the table keyed by match and number,
// their states kept without their match's seed, and every ended match
// summed up.
void TMatchStore::TImpl::Migrate() {
    Opening("ALTER TABLE moves RENAME TO moves_v1", "setting the old moves aside");
    Opening(SchemaStatements[4], "making the moves' new table");
    {
        TStatement rows(Db, "SELECT v.match_id, v.number, v.player_one, v.slot, v.stone, "
                            "v.points, v.runs, v.milliseconds, v.next_stone, v.random_state, "
                            "m.random_state FROM moves_v1 AS v JOIN matches AS m "
                            "ON m.id = v.match_id ORDER BY v.match_id, v.number");
        TStatement insert(Db, "INSERT INTO moves VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        int code;
        while ((code = rows.Step()) == SQLITE_ROW) {
            for (int column = 0; column < 9; ++column)
                if (column == 6)
                    insert.Bind(column + 1, rows.Text(column));
                else
                    insert.Bind(column + 1, rows.Int(column));
            insert.Bind(10, StoredState(rows.Text(10), rows.Text(9)));
            if (const int inserted = insert.Step(); inserted != SQLITE_DONE)
                OpeningFailed(inserted, "copying the moves");
            insert.Reset();
        }
        if (code != SQLITE_DONE)
            OpeningFailed(code, "reading the old moves");
    }
    Opening("DROP TABLE moves_v1", "removing the old moves");
    Opening(SchemaStatements[5], "making the summaries");
    std::vector<std::int64_t> ended;
    {
        TStatement rows(Db, "SELECT id FROM matches WHERE outcome != 'unfinished'");
        int code;
        while ((code = rows.Step()) == SQLITE_ROW)
            ended.push_back(rows.Int(0));
        if (code != SQLITE_DONE)
            OpeningFailed(code, "finding the ended matches");
    }
    for (const std::int64_t id : ended)
        Summarize(id);
    Opening(("PRAGMA user_version = " + std::to_string(SchemaVersion)).c_str(),
            "marking the new version");
}

// Writes the match's summary as its moves make it.
void TMatchStore::TImpl::Summarize(std::int64_t match) {
    TStatement moves(Db, "SELECT points, runs, milliseconds FROM moves WHERE match_id = ?");
    moves.Bind(1, match);
    TMatchSummary summary;
    int code;
    while ((code = moves.Step()) == SQLITE_ROW) {
        ++summary.Moves;
        summary.BestMove = std::max(summary.BestMove, static_cast<int>(moves.Int(0)));
        summary.LongestChain = std::max(summary.LongestChain, ChainOf(moves.Text(1)));
        summary.Milliseconds += std::max<std::int64_t>(0, moves.Int(2));
    }
    if (code != SQLITE_DONE)
        Fail(DiskReadError, "summing up a match", code);
    TStatement insert(Db, "INSERT OR REPLACE INTO match_summaries (match_id, moves, best_move, "
                          "longest_chain, milliseconds) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, match).Bind(2, summary.Moves).Bind(3, summary.BestMove);
    insert.Bind(4, summary.LongestChain).Bind(5, summary.Milliseconds);
    if (const int inserted = insert.Step(); inserted != SQLITE_DONE)
        Fail(DiskWriteError, "summing up a match", inserted);
}

// Checks a match's rows against their bounds and, where `rules` and the
// match is unfinished, its moves against the rules.
void TMatchStore::TImpl::CheckMatch(std::int64_t id, bool rules) {
    const std::optional<TStoredMatch> match = Read(id, true);
    if (match && rules && match->Outcome == TMatchOutcome::Unfinished)
        CheckMoves(*match);
}

// Replays the match's moves from its initial board: each must be made by the
// player on move, with the stone drawn for it, and earn what the rules give.
void TMatchStore::TImpl::CheckMoves(const TStoredMatch& match) {
    const std::string which = "match " + std::to_string(match.Id);
    TPole board = match.Start.Board;
    bool playerOne = match.Start.PlayerOneFirst;
    int stone = match.Start.FirstStone;
    for (const TMoveRow& move : match.Moves) {
        const std::string where = which + ", move " + std::to_string(move.Number);
        if (move.PlayerOne != playerOne)
            Bad(TStoreProblem::BadRows, where + " is made by the player not on move");
        if (move.Stone != stone)
            Bad(TStoreProblem::BadRows, where + " pushes another stone than was drawn");
        const auto [points, runs] = Played(board, move.Slot, move.Stone);
        if (move.Points != points || move.Runs != runs)
            Bad(TStoreProblem::BadRows, where + " earns " + std::to_string(move.Points) + " (" +
                                            move.Runs + ") where the rules give " +
                                            std::to_string(points) + " (" + runs + ")");
        playerOne = !playerOne;
        stone = move.NextStone;
    }
}

// Reads a match and its moves. Every value is checked against its bounds
// (a failure throws EBadDatabase when `bounded`, EInOutError otherwise), so
// nothing past them reaches the caller.
std::optional<TStoredMatch> TMatchStore::TImpl::Read(std::int64_t id, bool bounded) {
    const std::string which = "match " + std::to_string(id);
    const auto wrong = [&](const std::string& what) {
        if (bounded)
            Bad(TStoreProblem::BadRows, which + ": " + what);
        throw EInOutError(DiskReadError,
                          "Disk read error: " + which + " in " + Quoted(Path) + ": " + what);
    };
    const auto failed = [&](int code, const char* what) {
        if (bounded)
            OpeningFailed(code, what);
        Fail(DiskReadError, what, code);
    };
    const auto text = [&](const TStatement& row, int column, std::size_t most, const char* what) {
        std::string value = row.Text(column);
        if (value.size() > most)
            wrong(std::string(what) + " is " + std::to_string(value.size()) +
                  " bytes long, more than " + std::to_string(most));
        return value;
    };
    const auto number = [&](const TStatement& row, int column, std::int64_t least,
                            std::int64_t most, const char* what) {
        if (row.IsNull(column))
            wrong(std::string(what) + " is missing");
        const std::int64_t value = row.Int(column);
        if (value < least || value > most)
            wrong(std::string(what) + " is " + std::to_string(value) + ", not within " +
                  std::to_string(least) + ".." + std::to_string(most));
        return static_cast<int>(value);
    };

    TStatement row(Db, "SELECT name1, name2, move_limit, winning_difference, computer_level, "
                       "board, player_one_first, first_stone, random_state, started_at, outcome, "
                       "history_line, history_before, recorded, aimed_slot, finished_at, total1, "
                       "total2 FROM matches WHERE id = ?");
    row.Bind(1, id);
    const int code = row.Step();
    if (code == SQLITE_DONE)
        return std::nullopt;
    if (code != SQLITE_ROW)
        failed(code, "reading a match");
    TStoredMatch match;
    match.Id = id;
    TMatchStart& start = match.Start;
    start.Name1 = text(row, 0, MaxNameBytes, "the first name");
    start.Name2 = text(row, 1, MaxNameBytes, "the second name");
    start.MoveLimit = number(row, 2, 0, MaxMoveLimit, "the move limit");
    start.WinningDifference = number(row, 3, 1, MaxWinningDifference, "the winning difference");
    start.ComputerLevel =
        row.IsNull(4) ? -1 : number(row, 4, 0, MaxComputerLevel, "the computer's level");
    const std::optional<TPole> board = StoredBoardOf(text(row, 5, 25, "the board"));
    if (!board)
        wrong("the initial board is not one the game can have");
    start.Board = *board;
    start.PlayerOneFirst = number(row, 6, 0, 1, "who moves first") == 1;
    start.FirstStone = number(row, 7, 0, 6, "the first stone");
    start.RandomState = text(row, 8, MaxRandomStateBytes, "the random state");
    start.StartedAt = row.Int(9);
    const std::optional<TMatchOutcome> outcome = OutcomeOf(text(row, 10, 16, "the outcome"));
    if (!outcome)
        wrong("the outcome is none the game knows");
    match.Outcome = *outcome;
    match.HistoryLine = text(row, 11, MaxHistoryLineBytes, "the history line");
    match.HistoryBefore = text(row, 12, MaxHistoryBeforeBytes, "the history's digest");
    match.Recorded = number(row, 13, 0, 1, "the recorded flag") == 1;
    match.AimedSlot = number(row, 14, 0, 14, "the aimed slot");
    match.FinishedAt = row.IsNull(15) ? 0 : row.Int(15);
    match.Total1 = row.IsNull(16) ? 0 : number(row, 16, 0, MaxTotal, "the first total");
    match.Total2 = row.IsNull(17) ? 0 : number(row, 17, 0, MaxTotal, "the second total");

    // Counted up to one past the bound, so that a match of a million rows
    // costs no more to refuse than one of the bound.
    {
        TStatement count(Db, "SELECT count(*) FROM (SELECT 1 FROM moves WHERE match_id = ? "
                             "LIMIT ?)");
        count.Bind(1, id).Bind(2, std::int64_t{MaxMovesPerMatch} + 1);
        const int counted = count.Step();
        if (counted != SQLITE_ROW)
            failed(counted, "counting the moves");
        if (count.Int(0) > MaxMovesPerMatch)
            wrong("it has more than " + std::to_string(MaxMovesPerMatch) + " moves");
    }
    TStatement moves(Db, "SELECT number, player_one, slot, stone, points, runs, milliseconds, "
                         "next_stone, random_state FROM moves WHERE match_id = ? ORDER BY number");
    moves.Bind(1, id);
    int step;
    while ((step = moves.Step()) == SQLITE_ROW) {
        TMoveRow move;
        move.Number = number(moves, 0, 1, MaxMovesPerMatch, "a move's number");
        if (move.Number != static_cast<int>(match.Moves.size()) + 1)
            wrong("move " + std::to_string(move.Number) + " comes after move " +
                  std::to_string(match.Moves.size()));
        move.PlayerOne = number(moves, 1, 0, 1, "a move's player") == 1;
        move.Slot = number(moves, 2, 0, 14, "a move's slot");
        move.Stone = number(moves, 3, 0, 6, "a move's stone");
        move.Points = number(moves, 4, 0, MaxMovePoints, "a move's points");
        move.Runs = text(moves, 5, MaxRunsBytes, "a move's runs");
        move.Milliseconds = moves.Int(6);
        move.NextStone = number(moves, 7, 0, 6, "a move's next stone");
        move.RandomState = WholeState(start.RandomState, moves.Text(8));
        if (move.RandomState.size() > MaxRandomStateBytes)
            wrong("a move's random state is " + std::to_string(move.RandomState.size()) +
                  " bytes long, more than " + std::to_string(MaxRandomStateBytes));
        match.Moves.push_back(std::move(move));
    }
    if (step != SQLITE_DONE)
        failed(step, "reading the moves");
    return match;
}

// Moves the database (where `withMain`) and the files beside it aside, under
// a fresh name that neither it nor any of them has: a second bad file in the
// same second gets "-2", and so on. Returns the name.
std::string TMatchStore::TImpl::MoveAside(bool withMain) {
    char stamp[32] = "";
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    for (int n = 1;; ++n) {
        // Built piece by piece: GCC 12's -Wrestrict misreads the one-line sum.
        std::string aside = Path;
        aside += '.';
        aside += stamp;
        if (n > 1) {
            aside += '-';
            aside += std::to_string(n);
        }
        aside += ".bad";
        bool taken = false;
        struct stat st {};
        for (const std::string side : {"", "-wal", "-shm", "-journal"})
            taken = taken || Look(aside + side, st);
        int moved = 0;
        if (!taken && withMain)
            moved = ::renameat2(AT_FDCWD, Path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        if (taken || moved != 0) {
            if ((taken || errno == EEXIST) && n < 1000)
                continue;
            const int err = taken ? EEXIST : errno;
            throw EInOutError(DiskWriteError, "Disk write error: keeping " + Quoted(Path) +
                                                  " aside as " + Quoted(aside) + " (" +
                                                  std::strerror(err) + ")");
        }
        // Its journal goes with it, under the name SQLite looks for beside
        // it, so that the file kept aside opens as it was.
        for (const char* side : SideFiles) {
            const std::string from = Path + side;
            const std::string to = aside + side;
            if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0 &&
                errno != ENOENT) {
                const int err = errno;
                throw EInOutError(DiskWriteError, "Disk write error: keeping " + Quoted(from) +
                                                      " aside as " + Quoted(to) + " (" +
                                                      std::strerror(err) + ")");
            }
        }
        SyncFolder(DirName(Path));
        return aside;
    }
}

void TMatchStore::TImpl::KeepAside(const EBadDatabase& bad) {
    Close();
    const std::string aside = MoveAside(true);
    Problem = bad.Problem;
    KeptAside = aside;
    Notice = Quoted(Path) + ": " + bad.What + "; kept aside as " + Quoted(aside) +
             ", and a new database made";
}

void TMatchStore::TImpl::ChooseJournal() {
    // Every commit on the disk before the call returns: a kill or a power cut
    // leaves the last committed state.
    Opening("PRAGMA journal_mode = WAL", "choosing the journal");
    Opening("PRAGMA synchronous = FULL", "choosing the syncs");
}

void TMatchStore::TImpl::Reopen(const EBadDatabase& bad) {
    KeepAside(bad);
    try {
        OpenConnection();
        Check();
        ChooseJournal();
    } catch (const EBadDatabase& again) {
        // Not of the file just made, which has nothing in it: another
        // program's doing.
        throw EInOutError(DiskWriteError, "Disk write error: the new database " + Quoted(Path) +
                                              " cannot be used: " + again.What);
    }
}

void TMatchStore::TImpl::Open() {
    // Files that are refused are refused before the lock file is made beside
    // them.
    CheckFiles(false);
    const TFolderLock lock(DirName(Path));
    try {
        OpenConnection();
        Check();
        ChooseJournal();
    } catch (const EBadDatabase& bad) {
        Reopen(bad);
    }
}

template <class TWork> auto TMatchStore::TImpl::Transaction(const char* what, TWork work) {
    // One writer of the data folder at a time: the history's writes, and
    // another game's, take the same lock.
    const TFolderLock lock(DirName(Path));
    Exec("BEGIN IMMEDIATE", what);
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            Exec("COMMIT", what);
        } else {
            auto result = work();
            Exec("COMMIT", what);
            return result;
        }
    } catch (...) {
        if (!sqlite3_get_autocommit(Db))
            sqlite3_exec(Db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

TMatchOutcome TMatchStore::TImpl::OutcomeOfMatch(std::int64_t id, const char* what) {
    TStatement row(Db, "SELECT outcome FROM matches WHERE id = ?");
    row.Bind(1, id);
    const int code = row.Step();
    if (code == SQLITE_DONE)
        throw EInOutError(DiskWriteError, std::string("Disk write error: ") + what + " in " +
                                              Quoted(Path) + ": there is no match " +
                                              std::to_string(id));
    if (code != SQLITE_ROW)
        Fail(DiskReadError, what, code);
    const std::optional<TMatchOutcome> outcome = OutcomeOf(row.Text(0));
    if (!outcome)
        throw EInOutError(DiskReadError, std::string("Disk read error: ") + what + " in " +
                                             Quoted(Path) + ": match " + std::to_string(id) +
                                             " has an unknown outcome");
    return *outcome;
}

void TMatchStore::TImpl::RequireUnfinished(std::int64_t id, const char* what) {
    if (OutcomeOfMatch(id, what) != TMatchOutcome::Unfinished)
        throw EInOutError(DiskWriteError, std::string("Disk write error: ") + what + " in " +
                                              Quoted(Path) + ": match " + std::to_string(id) +
                                              " has ended");
}

namespace {

void Within(bool ok, const std::string& path, const std::string& what) {
    if (!ok)
        throw EInOutError(DiskWriteError,
                          "Disk write error: " + what + ", refused by " + Quoted(path));
}

} // namespace

void TMatchStore::TImpl::InsertMove(std::int64_t match, const TMoveRow& move) {
    RequireUnfinished(match, "adding a move");
    TStatement count(Db, "SELECT count(*) FROM moves WHERE match_id = ?");
    count.Bind(1, match);
    if (const int code = count.Step(); code != SQLITE_ROW)
        Fail(DiskReadError, "counting the moves", code);
    const std::string which = "move " + std::to_string(move.Number);
    Within(move.Number == count.Int(0) + 1, Path,
           which + " of match " + std::to_string(match) + " after " + std::to_string(count.Int(0)) +
               " moves");
    Within(move.Number <= MaxMovesPerMatch, Path, which + ", past the most moves a match has");
    Within(move.Slot >= 0 && move.Slot <= 14, Path,
           which + " into slot " + std::to_string(move.Slot));
    Within(move.Stone >= 0 && move.Stone <= 6 && move.NextStone >= 0 && move.NextStone <= 6, Path,
           which + " with a stone the game has not");
    Within(move.Points >= 0 && move.Points <= MaxMovePoints, Path,
           which + " earning " + std::to_string(move.Points));
    Within(move.Runs.size() <= MaxRunsBytes, Path, which + " with runs too long");
    Within(move.RandomState.size() <= MaxRandomStateBytes, Path,
           which + " with a random state too long");
    TStatement seed(Db, "SELECT random_state FROM matches WHERE id = ?");
    seed.Bind(1, match);
    if (const int code = seed.Step(); code != SQLITE_ROW)
        Fail(DiskReadError, "reading the match's random state", code);
    TStatement insert(Db, "INSERT INTO moves (match_id, number, player_one, slot, stone, points, "
                          "runs, milliseconds, next_stone, random_state) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, match)
        .Bind(2, move.Number)
        .Bind(3, move.PlayerOne ? 1 : 0)
        .Bind(4, move.Slot)
        .Bind(5, move.Stone)
        .Bind(6, move.Points)
        .Bind(7, move.Runs)
        .Bind(8, move.Milliseconds)
        .Bind(9, move.NextStone)
        .Bind(10, StoredState(seed.Text(0), move.RandomState));
    if (const int code = insert.Step(); code != SQLITE_DONE)
        Fail(DiskWriteError, "adding " + which, code);
}

// Ends the match with its totals as its moves make them.
void TMatchStore::TImpl::Close(std::int64_t match, TMatchOutcome outcome) {
    TStatement update(Db, "UPDATE matches SET outcome = ?, finished_at = ?, "
                          "total1 = (SELECT coalesce(sum(points), 0) FROM moves "
                          "WHERE match_id = matches.id AND player_one = 1), "
                          "total2 = (SELECT coalesce(sum(points), 0) FROM moves "
                          "WHERE match_id = matches.id AND player_one = 0) "
                          "WHERE id = ? AND outcome = 'unfinished'");
    update.Bind(1, std::string(OutcomeText(outcome))).Bind(2, Now()).Bind(3, match);
    if (const int code = update.Step(); code != SQLITE_DONE)
        Fail(DiskWriteError, "ending a match", code);
    Summarize(match);
}

TMatchStore::TMatchStore(const std::string& path) : Impl(std::make_unique<TImpl>(path)) {
    Impl->Open();
}

TMatchStore::~TMatchStore() = default;

const std::string& TMatchStore::Notice() const {
    return Impl->Notice;
}

TStoreProblem TMatchStore::Problem() const {
    return Impl->Problem;
}

std::string TMatchStore::KeptAside() const {
    return Impl->KeptAside;
}

std::int64_t TMatchStore::BeginMatch(const TMatchStart& start) {
    const std::string& path = Impl->Path;
    Within(start.Name1.size() <= MaxNameBytes && start.Name2.size() <= MaxNameBytes, path,
           "a match with a name too long");
    Within(start.MoveLimit >= 0 && start.MoveLimit <= MaxMoveLimit, path,
           "a match with a move limit of " + std::to_string(start.MoveLimit));
    Within(start.WinningDifference >= 1 && start.WinningDifference <= MaxWinningDifference, path,
           "a match with a winning difference of " + std::to_string(start.WinningDifference));
    Within(start.ComputerLevel >= -1 && start.ComputerLevel <= MaxComputerLevel, path,
           "a match with a computer's level of " + std::to_string(start.ComputerLevel));
    Within(start.FirstStone >= 0 && start.FirstStone <= 6, path,
           "a match with a first stone the game has not");
    Within(start.RandomState.size() <= MaxRandomStateBytes, path,
           "a match with a random state too long");
    bool cells = true;
    for (const auto& row : start.Board)
        for (const std::int32_t cell : row)
            cells = cells && cell >= 0 && cell <= EmptyCell;
    Within(cells && StoredBoardOf(StoredBoardText(start.Board)), path,
           "a match with a board the game cannot have");
    return Impl->Transaction("beginning a match", [&] {
        TStatement open(Impl->Db, "SELECT id FROM matches WHERE outcome = 'unfinished'");
        std::vector<std::int64_t> unfinished;
        int code;
        while ((code = open.Step()) == SQLITE_ROW)
            unfinished.push_back(open.Int(0));
        if (code != SQLITE_DONE)
            Impl->Fail(DiskReadError, "finding the unfinished matches", code);
        for (const std::int64_t id : unfinished)
            Impl->Close(id, TMatchOutcome::Abandoned);
        TStatement insert(Impl->Db,
                          "INSERT INTO matches (name1, name2, move_limit, winning_difference, "
                          "computer_level, board, player_one_first, first_stone, random_state, "
                          "started_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        insert.Bind(1, start.Name1).Bind(2, start.Name2).Bind(3, start.MoveLimit);
        insert.Bind(4, start.WinningDifference);
        if (start.ComputerLevel < 0)
            insert.BindNull(5);
        else
            insert.Bind(5, start.ComputerLevel);
        insert.Bind(6, StoredBoardText(start.Board)).Bind(7, start.PlayerOneFirst ? 1 : 0);
        insert.Bind(8, start.FirstStone).Bind(9, start.RandomState).Bind(10, start.StartedAt);
        if (const int inserted = insert.Step(); inserted != SQLITE_DONE)
            Impl->Fail(DiskWriteError, "beginning a match", inserted);
        return static_cast<std::int64_t>(sqlite3_last_insert_rowid(Impl->Db));
    });
}

void TMatchStore::AddMove(std::int64_t match, const TMoveRow& move) {
    Impl->Transaction("adding a move", [&] { Impl->InsertMove(match, move); });
}

void TMatchStore::TakeBack(std::int64_t match, int number) {
    Within(number >= 1, Impl->Path, "taking back from move " + std::to_string(number));
    Impl->Transaction("taking moves back", [&] {
        Impl->RequireUnfinished(match, "taking moves back");
        TStatement remove(Impl->Db, "DELETE FROM moves WHERE match_id = ? AND number >= ?");
        remove.Bind(1, match).Bind(2, number);
        if (const int code = remove.Step(); code != SQLITE_DONE)
            Impl->Fail(DiskWriteError, "taking moves back", code);
    });
}

void TMatchStore::SetAim(std::int64_t match, int slot) {
    Within(slot >= 0 && slot <= 14, Impl->Path, "aiming at slot " + std::to_string(slot));
    Impl->Transaction("saving the aim", [&] {
        Impl->RequireUnfinished(match, "saving the aim");
        TStatement update(Impl->Db, "UPDATE matches SET aimed_slot = ? WHERE id = ?");
        update.Bind(1, slot).Bind(2, match);
        if (const int code = update.Step(); code != SQLITE_DONE)
            Impl->Fail(DiskWriteError, "saving the aim", code);
    });
}

namespace {

void FinishMatch(TMatchStore::TImpl& impl, std::int64_t match, const std::string& historyLine,
                 const std::string& historyBefore) {
    impl.RequireUnfinished(match, "ending a match");
    impl.Close(match, TMatchOutcome::Won);
    TStatement update(impl.Db, "UPDATE matches SET history_line = ?, history_before = ?, "
                               "recorded = 0 WHERE id = ?");
    update.Bind(1, historyLine).Bind(2, historyBefore).Bind(3, match);
    if (const int code = update.Step(); code != SQLITE_DONE)
        impl.Fail(DiskWriteError, "ending a match", code);
}

} // namespace

void TMatchStore::Finish(std::int64_t match, const std::string& historyLine,
                         const std::string& historyBefore) {
    Within(historyLine.size() <= MaxHistoryLineBytes &&
               historyBefore.size() <= MaxHistoryBeforeBytes,
           Impl->Path, "a history line too long");
    Impl->Transaction("ending a match",
                      [&] { FinishMatch(*Impl, match, historyLine, historyBefore); });
}

void TMatchStore::Finish(std::int64_t match, const TMoveRow& last, const std::string& historyLine,
                         const std::string& historyBefore) {
    Within(historyLine.size() <= MaxHistoryLineBytes &&
               historyBefore.size() <= MaxHistoryBeforeBytes,
           Impl->Path, "a history line too long");
    Impl->Transaction("ending a match", [&] {
        Impl->InsertMove(match, last);
        FinishMatch(*Impl, match, historyLine, historyBefore);
    });
}

void TMatchStore::Recorded(std::int64_t match) {
    Impl->Transaction("recording a match's line", [&] {
        if (Impl->OutcomeOfMatch(match, "recording a match's line") != TMatchOutcome::Won)
            throw EInOutError(DiskWriteError, "Disk write error: recording a match's line in " +
                                                  Quoted(Impl->Path) + ": match " +
                                                  std::to_string(match) + " was not won");
        TStatement update(Impl->Db, "UPDATE matches SET recorded = 1 WHERE id = ?");
        update.Bind(1, match);
        if (const int code = update.Step(); code != SQLITE_DONE)
            Impl->Fail(DiskWriteError, "recording a match's line", code);
    });
}

std::optional<TMatchStore::TPendingLine> TMatchStore::PendingLine() {
    return Impl->Transaction("finding a line for the history", [&] {
        std::optional<TPendingLine> pending;
        TStatement row(Impl->Db, "SELECT id FROM matches WHERE outcome = 'won' AND recorded = 0 "
                                 "ORDER BY id LIMIT 1");
        const int code = row.Step();
        if (code == SQLITE_ROW) {
            const std::optional<TStoredMatch> match = Impl->Read(row.Int(0), false);
            if (match)
                pending = TPendingLine{match->Id, match->HistoryLine, match->HistoryBefore};
        } else if (code != SQLITE_DONE) {
            Impl->Fail(DiskReadError, "finding a line for the history", code);
        }
        return pending;
    });
}

void TMatchStore::Abandon(std::int64_t match) {
    Impl->Transaction("abandoning a match", [&] {
        Impl->RequireUnfinished(match, "abandoning a match");
        Impl->Close(match, TMatchOutcome::Abandoned);
    });
}

std::optional<TStoredMatch> TMatchStore::Unfinished() {
    try {
        return Impl->Transaction("reading the match in progress", [&] {
            std::optional<TStoredMatch> match;
            TStatement row(Impl->Db, "SELECT id, outcome FROM matches ORDER BY id DESC LIMIT 1");
            const int code = row.Step();
            if (code != SQLITE_ROW && code != SQLITE_DONE)
                Impl->Fail(DiskReadError, "reading the match in progress", code);
            // A finished match's moves are not read only to be set aside:
            // a long match's rows would cost every start. An outcome the
            // game does not know is left to Read to report.
            if (code == SQLITE_ROW && OutcomeOf(row.Text(1)).value_or(TMatchOutcome::Unfinished) ==
                                          TMatchOutcome::Unfinished)
                match = Impl->Read(row.Int(0), true);
            if (match && match->Outcome != TMatchOutcome::Unfinished)
                match.reset();
            // Opening checked it; moves added since are checked as well.
            if (match)
                Impl->CheckMoves(*match);
            return match;
        });
    } catch (const EBadDatabase& bad) {
        // A match the rules do not make is kept aside with its database.
        const TFolderLock lock(DirName(Impl->Path));
        Impl->Reopen(bad);
        return std::nullopt;
    }
}

std::optional<TStoredMatch> TMatchStore::Match(std::int64_t id) {
    return Impl->Transaction("reading a match", [&] { return Impl->Read(id, false); });
}

std::vector<std::int64_t> TMatchStore::MatchesOfHistory(const std::vector<std::string>& lines) {
    return Impl->Transaction("finding the matches of the history", [&] {
        std::vector<std::int64_t> ids;
        for (const std::string& line : lines) {
            // Equal lines are the matches of equal lines, newest first.
            const auto taken = static_cast<std::int64_t>(std::count(
                lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(ids.size()), line));
            TStatement row(Impl->Db, "SELECT id FROM matches WHERE outcome = 'won' AND "
                                     "history_line = ? ORDER BY id DESC LIMIT 1 OFFSET ?");
            row.Bind(1, line).Bind(2, taken);
            const int code = row.Step();
            if (code == SQLITE_ROW)
                ids.push_back(row.Int(0));
            else if (code == SQLITE_DONE)
                ids.push_back(0);
            else
                Impl->Fail(DiskReadError, "finding the matches of the history", code);
        }
        return ids;
    });
}

std::int64_t TMatchStore::Current() {
    return Impl->Transaction("finding the most recent match", [&] {
        TStatement row(Impl->Db, "SELECT coalesce(max(id), 0) FROM matches");
        if (const int code = row.Step(); code != SQLITE_ROW)
            Impl->Fail(DiskReadError, "finding the most recent match", code);
        return row.Int(0);
    });
}

std::vector<TMatchSummary> TMatchStore::Summaries() {
    return Impl->Transaction("reading the statistics", [&] {
        const std::string& path = Impl->Path;
        std::vector<TMatchSummary> summaries;
        TStatement rows(Impl->Db,
                        "SELECT m.id, m.name1, m.name2, m.computer_level, m.outcome, m.total1, "
                        "m.total2, m.started_at, m.finished_at, s.moves, s.best_move, "
                        "s.longest_chain, s.milliseconds FROM matches AS m "
                        "LEFT JOIN match_summaries AS s ON s.match_id = m.id ORDER BY m.id DESC");
        const auto wrong = [&](std::int64_t id, const std::string& what) {
            throw EInOutError(DiskReadError, "Disk read error: match " + std::to_string(id) +
                                                 " in " + Quoted(path) + ": " + what);
        };
        std::vector<std::size_t> unsummed;
        int code;
        while ((code = rows.Step()) == SQLITE_ROW) {
            TMatchSummary summary;
            summary.Id = rows.Int(0);
            summary.Name1 = rows.Text(1);
            summary.Name2 = rows.Text(2);
            if (summary.Name1.size() > MaxNameBytes || summary.Name2.size() > MaxNameBytes)
                wrong(summary.Id,
                      "a name is longer than " + std::to_string(MaxNameBytes) + " bytes");
            summary.ComputerLevel = rows.IsNull(3) ? -1 : static_cast<int>(rows.Int(3));
            const std::optional<TMatchOutcome> outcome = OutcomeOf(rows.Text(4));
            if (!outcome)
                wrong(summary.Id, "the outcome is none the game knows");
            summary.Outcome = *outcome;
            summary.Total1 = static_cast<int>(rows.Int(5));
            summary.Total2 = static_cast<int>(rows.Int(6));
            summary.StartedAt = rows.Int(7);
            summary.FinishedAt = rows.Int(8);
            if (rows.IsNull(9) || summary.Outcome == TMatchOutcome::Unfinished) {
                unsummed.push_back(summaries.size());
            } else {
                summary.Moves = static_cast<int>(rows.Int(9));
                summary.BestMove = static_cast<int>(rows.Int(10));
                summary.LongestChain = static_cast<int>(rows.Int(11));
                summary.Milliseconds = rows.Int(12);
            }
            summaries.push_back(std::move(summary));
        }
        if (code != SQLITE_DONE)
            Impl->Fail(DiskReadError, "reading the statistics", code);
        // The match in progress, and any other without a summary, summed up
        // from its moves as they stand.
        for (const std::size_t index : unsummed) {
            TMatchSummary& summary = summaries[index];
            TStatement moves(Impl->Db, "SELECT player_one, points, runs, milliseconds FROM moves "
                                       "WHERE match_id = ?");
            moves.Bind(1, summary.Id);
            summary.Total1 = summary.Total2 = 0;
            while ((code = moves.Step()) == SQLITE_ROW) {
                const int points = static_cast<int>(moves.Int(1));
                (moves.Int(0) != 0 ? summary.Total1 : summary.Total2) += points;
                ++summary.Moves;
                summary.BestMove = std::max(summary.BestMove, points);
                summary.LongestChain = std::max(summary.LongestChain, ChainOf(moves.Text(2)));
                summary.Milliseconds += std::max<std::int64_t>(0, moves.Int(3));
            }
            if (code != SQLITE_DONE)
                Impl->Fail(DiskReadError, "reading the statistics", code);
        }
        return summaries;
    });
}

int TMatchStore::LastComputerLevel() {
    return Impl->Transaction("finding the most recent match's opponent", [&] {
        TStatement row(Impl->Db, "SELECT computer_level FROM matches ORDER BY id DESC LIMIT 1");
        const int code = row.Step();
        if (code == SQLITE_DONE)
            return -1;
        if (code != SQLITE_ROW)
            Impl->Fail(DiskReadError, "finding the most recent match's opponent", code);
        // Past the bounds a match's row is read with, no level.
        const std::int64_t level = row.IsNull(0) ? -1 : row.Int(0);
        return level >= 0 && level <= 99 ? static_cast<int>(level) : -1;
    });
}
