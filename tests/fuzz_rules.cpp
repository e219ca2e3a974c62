// libFuzzer target over the rules alone: a settled board and a sequence of moves read from the
// input, each move's insertion and resolution checked against ruleproperties.h. A broken
// property prints the move and what is wrong, and aborts.
//
// The input: a byte for how many stone types the board and the moves draw from (2 to 7: fewer
// types make more runs and longer chains), a byte whose lowest bit asks for a full board, else
// five bytes for the heights of the columns (0 to 5), then 25 bytes for the stones row by row
// from the top (those of empty cells are read and left out), then two bytes a move, its slot
// and its stone, for at most MostMoves moves. Missing bytes read as 0.
#include "ruleproperties.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int MostMoves = 64;

class TBytes {
public:
    TBytes(const std::uint8_t* data, std::size_t size) : Data(data), Size(size) {}
    int Next() { return At < Size ? Data[At++] : 0; }
    bool Done() const { return At >= Size; }

private:
    const std::uint8_t* Data;
    std::size_t Size;
    std::size_t At = 0;
};

[[noreturn]] void Broken(int move, const TPole& board, int slot, int stone,
                         const std::string& what) {
    std::fprintf(stderr, "fuzz_rules: move %d, stone %d at slot %d on %s: %s\n", move, stone, slot,
                 RuleProperties::BoardLine(board).c_str(), what.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    TBytes in(data, size);
    const int types = 2 + in.Next() % 6;
    const bool full = (in.Next() & 1) != 0;
    std::array<int, 5> heights{};
    for (int& height : heights)
        height = full ? 5 : in.Next() % 6;
    TPole board{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const int stone = in.Next() % types;
            board[i][j] = i >= 5 - heights[std::size_t(j)] ? stone : EmptyCell;
        }

    std::vector<RuleProperties::TRemovedRun> removed;
    for (int move = 0; move < MostMoves && !in.Done(); ++move) {
        const int slot = in.Next() % 15;
        const int stone = in.Next() % types;
        const TPole before = board;
        int pushedOut = EmptyCell;
        if (std::string wrong = RuleProperties::CheckInsertion(board, slot, stone, pushedOut);
            !wrong.empty())
            Broken(move, before, slot, stone, wrong);
        int points = 0;
        if (std::string wrong = RuleProperties::CheckResolution(board, points, removed);
            !wrong.empty())
            Broken(move, before, slot, stone, "after the insertion, " + wrong);
    }
    return 0;
}
