#pragma once
// The unfinished match, kept in the preference store at every turn start so a closed, killed
// or crashed game can play it on. It lives in the same file as the coins on purpose: the one
// transaction that pays a coin also takes that pick-up off the kept board, so a resumed turn
// can never pay the same coin twice.
//
// Every value is a 32-bit integer under a "KeptMatch." key (floats by their bits, so a resumed
// match starts from exactly the same numbers). A checksum over all of them tells a whole
// match from a damaged one.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/random.h"

namespace engine {
class PreferenceStore;
}

namespace Ferrowind::Glimra {

struct KeptObject {
    enum class Kind : std::int32_t {
        Brick = 0,
        BallPickUp = 1,
        CoinPickUp = 2,
        Destroyer = 3,
        Taken = 4
    };
    enum class DestroyerKind : std::int32_t { Row = 0, Column = 1, Both = 2 };

    Kind kind = Kind::Brick;
    /// A brick's template index, or a destroyer's DestroyerKind; 0 otherwise.
    std::int32_t shape = 0;
    std::int32_t column = 0;
    /// Grid row: 0 is the top row, lower rows are negative.
    std::int32_t row = 0;
    /// A brick's number; 0 otherwise.
    std::int32_t number = 0;
    /// World position where the turn-start slide leaves it.
    float x = 0.0f;
    float y = 0.0f;
    /// The pulse clock of a pick-up or destroyer (its pulse sizes a destroyer's trigger).
    float pulse = 0.0f;
};

struct KeptMatch {
    static constexpr std::int32_t kFormatVersion = 1;

    std::int32_t turn = 1;
    std::int32_t continueCount = 0;
    std::int32_t ballsToAdd = 0;
    std::int32_t stock = 1;
    float launcherX = 0.0f;
    float launcherY = 0.0f;
    std::int32_t minNumber = 1;
    std::int32_t maxNumber = 0;
    std::int32_t minStep = 1;
    std::int32_t maxStep = 1;
    float pickUpChance = 0.6f;
    engine::Random::State rng;
    std::int32_t bricksDestroyed = 0;
    std::int32_t continuesOffered = 0;
    /// In the order of the controller's board list.
    std::vector<KeptObject> objects;
};

/// What a kept match must fit to be played on this board.
struct KeptMatchLimits {
    int columns = 7;
    int rows = 12;  // grid rows from the top row down to the launcher
    int brickTemplates = 1;
};

/// The checksum stored with `match` (a match with all its values equal has the same one).
std::int32_t KeptMatchChecksum(const KeptMatch& match);

/// Empty when `match` can be played on a board with these limits; otherwise what is wrong.
std::string KeptMatchProblem(const KeptMatch& match, const KeptMatchLimits& limits);

namespace kept_match_store {

struct Loaded {
    std::optional<KeptMatch> match;
    /// Set when a kept match was found but cannot be used (foreign version, damage, bad values).
    std::string problem;
};

/// Reads the kept match, if any. Nothing is changed in the store.
Loaded Load(const engine::PreferenceStore& store, const KeptMatchLimits& limits);
/// Replaces the kept match (visible at once; durable with the store's next flush).
void Save(engine::PreferenceStore& store, const KeptMatch& match);
/// Marks entry `index` of `match` (as saved) taken, writing only that entry's kind and the
/// checksum: a coin collected mid-volley must cost the volley little.
void MarkTaken(engine::PreferenceStore& store, KeptMatch& match, std::size_t index);
/// Removes every kept-match key (durable with the next flush).
void Discard(engine::PreferenceStore& store);
/// True when the store holds a kept match (usable or not).
bool Exists(const engine::PreferenceStore& store);

}  // namespace kept_match_store

}  // namespace Ferrowind::Glimra
