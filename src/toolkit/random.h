// The game's pseudo-random generator.
#pragma once

#include <cstdint>
#include <random>

// The pseudo-random generator of the game: once seeded, Next(n) gives 0 to
// n - 1, every value equally likely. Which generator it is, is its own
// business; one seed always gives the same draws.
class TRandom {
public:
    void Seed(std::uint32_t seed) { Engine.seed(seed); }
    int Next(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Engine); }

private:
    std::mt19937 Engine;
};
