// Feeds arbitrary text to the match file reader. The first byte chooses
// whether the input is the whole file or one line put in place of a line of
// a valid file (the second byte says which), so that the fuzzer reaches
// every line's checks from the start. Whatever the reader takes must be
// within its bounds and write back to a file that reads as the same match;
// whatever it refuses, it refuses with EMatchFileError and one line.

#include "records/matchfile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string Valid = "Tarvelo match 1\n"
                          "player 1: Hr\xC3\xA1\xC4\x8D\\x201\n"
                          "player 2: Po\\\\\\tt\n"
                          "computer: 3\n"
                          "move limit: 10\n"
                          "winning difference: 300\n"
                          "started: 2027-01-02T20:46:45.123Z\n"
                          "first player: 2\n"
                          "first stone: 0\n"
                          "random: 2718281828 27\n"
                          "outcome: won\n"
                          "finished: 2028-02-29T23:59:59.999Z\n"
                          "totals: 20:0\n"
                          "aim: 7\n"
                          "board:\n"
                          "77777\n"
                          "21777\n"
                          "12004\n"
                          "05613\n"
                          "32512\n"
                          "moves: 3\n"
                          "move 1: player 2 slot 5 stone 0 points 20 runs 20x1,40x2 time 2731 "
                          "next 6 random 2718281828 28\n"
                          "move 2: player 1 slot 14 stone 6 points 0 runs - time 0 next 1 random\n"
                          "move 3: player 2 slot 0 stone 1 points 0 runs - time 4193 next 0 "
                          "random \\x20x\\x20\n"
                          "end\n";
constexpr int ValidLines = 25;

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "fuzz_matchfile: %s\n", what);
        std::abort();
    }
}

bool Within(const TStoredMatch& match) {
    const TMatchStart& start = match.Start;
    bool within =
        start.Name1.size() <= TMatchStore::MaxNameBytes &&
        start.Name2.size() <= TMatchStore::MaxNameBytes &&
        start.RandomState.size() <= TMatchStore::MaxRandomStateBytes && start.MoveLimit >= 0 &&
        start.MoveLimit <= TMatchStore::MaxMoveLimit && start.WinningDifference >= 1 &&
        start.WinningDifference <= TMatchStore::MaxWinningDifference && start.ComputerLevel >= -1 &&
        start.ComputerLevel <= TMatchStore::MaxComputerLevel && start.FirstStone >= 0 &&
        start.FirstStone <= 6 && match.AimedSlot >= 0 && match.AimedSlot <= 14 &&
        match.Total1 >= 0 && match.Total2 >= 0 &&
        StoredBoardOf(StoredBoardText(start.Board)).has_value() &&
        match.Moves.size() <= static_cast<std::size_t>(TMatchStore::MaxMovesPerMatch);
    for (std::size_t i = 0; within && i < match.Moves.size(); ++i) {
        const TMoveRow& move = match.Moves[i];
        within = move.Number == static_cast<int>(i) + 1 && move.Slot >= 0 && move.Slot <= 14 &&
                 move.Stone >= 0 && move.Stone <= 6 && move.NextStone >= 0 && move.NextStone <= 6 &&
                 move.Points >= 0 && move.Points <= TMatchStore::MaxMovePoints &&
                 move.Milliseconds >= 0 && move.Runs.size() <= TMatchStore::MaxRunsBytes &&
                 move.RandomState.size() <= TMatchStore::MaxRandomStateBytes;
    }
    return within;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string text;
    if (data[0] % 2 == 0) {
        text = input;
    } else {
        // The line of the valid file that the input stands in for.
        const int replaced = data[1] % ValidLines + 1;
        std::size_t at = 0;
        for (int line = 1; at < Valid.size(); ++line) {
            const std::size_t end = Valid.find('\n', at);
            text += line == replaced ? input + '\n' : Valid.substr(at, end + 1 - at);
            at = end + 1;
        }
    }

    TStoredMatch match;
    try {
        match = ReadMatchText(text, "fuzz.tarvelo");
    } catch (const EMatchFileError& error) {
        const std::string what = error.what();
        Check(what.find('\n') == std::string::npos, "a message of more than one line");
        Check(what.size() < 1024, "a message too long");
        Check(error.Problem != TMatchFileProblem::CannotSave, "a read that says it cannot save");
        return 0;
    }
    Check(Within(match), "a value past its bounds was read");
    std::string written;
    try {
        written = WriteMatchFile(match);
    } catch (const EMatchFileError&) {
        Check(false, "a match read cannot be written");
    }
    const TStoredMatch again = ReadMatchText(written, "again.tarvelo");
    Check(WriteMatchFile(again) == written, "a match written does not read back as it was");
    return 0;
}
