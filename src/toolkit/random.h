// The game's pseudo-random generator.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

// The pseudo-random generator of the game: once seeded, Next(n) gives 0 to
// n - 1, every value equally likely. Which generator it is, is its own
// business; one seed always gives the same draws.
//
// Its state is the seed and the count of the engine's numbers drawn since, as
// text ("<seed> <count>"), so that a match saved between two draws goes on
// with the same draws when it is resumed.
class TRandom {
public:
    // A state text with a count above this is refused: restoring it would
    // take too long.
    static constexpr std::uint64_t MostDrawn = 100'000'000;

    void Seed(std::uint32_t seed) {
        SeedValue = seed;
        Engine.seed(seed);
        Drawn = 0;
    }
    int Next(int n) {
        TCounted counted{*this};
        return std::uniform_int_distribution<int>(0, n - 1)(counted);
    }

    std::string State() const { return std::to_string(SeedValue) + ' ' + std::to_string(Drawn); }
    // Takes the state a State() gave; false, and unchanged, for any other text.
    bool Restore(const std::string& state) {
        const std::optional<std::pair<std::uint32_t, std::uint64_t>> parsed = Parse(state);
        if (!parsed)
            return false;
        Seed(parsed->first);
        Engine.discard(parsed->second);
        Drawn = parsed->second;
        return true;
    }

private:
    // "<seed> <count>": two numbers of at most 10 digits, one space between.
    static std::optional<std::pair<std::uint32_t, std::uint64_t>> Parse(const std::string& state) {
        const std::size_t space = state.find(' ');
        const auto number = [](const std::string& digits) -> std::optional<std::uint64_t> {
            if (digits.empty() || digits.size() > 10 ||
                digits.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            return std::stoull(digits);
        };
        if (space == std::string::npos)
            return std::nullopt;
        const std::optional<std::uint64_t> seed = number(state.substr(0, space));
        const std::optional<std::uint64_t> drawn = number(state.substr(space + 1));
        if (!seed || !drawn || *seed > std::numeric_limits<std::uint32_t>::max() ||
            *drawn > MostDrawn)
            return std::nullopt;
        return std::pair{static_cast<std::uint32_t>(*seed), *drawn};
    }

    // The engine as the distribution sees it, counting what it gives.
    struct TCounted {
        using result_type = std::mt19937::result_type;
        static constexpr result_type min() { return std::mt19937::min(); }
        static constexpr result_type max() { return std::mt19937::max(); }
        result_type operator()() {
            ++Owner.Drawn;
            return Owner.Engine();
        }
        TRandom& Owner;
    };

    std::mt19937 Engine;
    std::uint32_t SeedValue = std::mt19937::default_seed;
    std::uint64_t Drawn = 0;
};
