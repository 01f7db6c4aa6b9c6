/*
 * Turns a match into named 32-bit words in the preference store and back, refusing anything that
 * cannot be played. One walk over the fields, ForEachWord, fixes names and order; Encode runs on
 * it to write, to delete and to sum the words, and Load runs on it to read. Load checks in stages:
 * version, object count, presence of each value, checksum, then the rules in KeptMatchProblem. The
 * Version key alone decides whether a kept match exists. MarkTaken patches a saved match in place,
 * so it needs the same match that Save last wrote.
 */
#include "match/kept_match.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/prefs/preference_store.h"

namespace Ferrowind::Glimra {

namespace {

constexpr std::string_view kPrefix = "KeptMatch.";
// The order must follow the object visits in ForEachWord, which index into this table. Save and
// Discard also go through it to delete an object's keys, and MarkTaken relies on "Kind" being
// entry 0.
constexpr const char* kObjectFields[] = {"Kind",   "Shape", "Column", "Row",
                                         "Number", "X",     "Y",      "Pulse"};
// Both bounds name the last enumerator, so a kind appended to either enum is rejected by
// KeptMatchProblem until they move with it.
constexpr int kLastKind = static_cast<int>(KeptObject::Kind::Taken);
constexpr int kLastDestroyerKind = static_cast<int>(KeptObject::DestroyerKind::Both);

// memcpy rather than std::bit_cast, which the browser build's library lacks.
std::int32_t Bits(float f) {
    // Copies the pattern, not the value: 1.0f becomes 1065353216 (0x3F800000), and FromBits gives
    // back exactly 1.0f.
    std::int32_t i = 0;
    std::memcpy(&i, &f, sizeof i);
    return i;
}
float FromBits(std::int32_t i) {
    float f = 0.0f;
    std::memcpy(&f, &i, sizeof f);
    return f;
}

/// A value's key without building it: "KeptMatch.<field>" or "KeptMatch.<index>.<field>".
/// The checksum walks every value at each coin collected, so it must not build strings.
struct Name {
    const char* field;
    // Negative means a value of the match itself; 0 and up is a position in `objects`.
    int index = -1;
};

std::string Key(std::string_view field) {
    std::string key(kPrefix);
    key += field;
    return key;
}

std::string Key(const Name& name) {
    if (name.index < 0) return Key(name.field);
    // Index 3 with field "Row" gives "KeptMatch.3.Row".
    return Key(std::to_string(name.index) + "." + name.field);
}

/// The match's 32-bit words in their stored order, each with its name. Load, Save and the
/// checksum all walk this one list, so they can never disagree about a key.
template <class Match, class Visit>
void ForEachWord(Match& m, Visit&& visit) {
    // The order here feeds the checksum, so moving, adding or removing a visit makes matches
    // already stored fail their check unless kFormatVersion changes too. Match is deduced as const
    // for Encode and as mutable for Load, which fills the fields through the same references.
    visit(Name{"Turn"}, m.turn);
    visit(Name{"ContinueCount"}, m.continueCount);
    visit(Name{"BallsToAdd"}, m.ballsToAdd);
    visit(Name{"Stock"}, m.stock);
    visit(Name{"LauncherX"}, m.launcherX);
    visit(Name{"LauncherY"}, m.launcherY);
    visit(Name{"MinNumber"}, m.minNumber);
    visit(Name{"MaxNumber"}, m.maxNumber);
    visit(Name{"MinStep"}, m.minStep);
    visit(Name{"MaxStep"}, m.maxStep);
    visit(Name{"PickUpChance"}, m.pickUpChance);
    visit(Name{"RngState"}, m.rng.state);
    visit(Name{"RngInc"}, m.rng.inc);
    visit(Name{"BricksDestroyed"}, m.bricksDestroyed);
    visit(Name{"ContinuesOffered"}, m.continuesOffered);
    for (std::size_t i = 0; i < m.objects.size(); ++i) {
        auto& o = m.objects[i];
        const int at = static_cast<int>(i);
        visit(Name{kObjectFields[0], at}, o.kind);
        visit(Name{kObjectFields[1], at}, o.shape);
        visit(Name{kObjectFields[2], at}, o.column);
        visit(Name{kObjectFields[3], at}, o.row);
        visit(Name{kObjectFields[4], at}, o.number);
        visit(Name{kObjectFields[5], at}, o.x);
        visit(Name{kObjectFields[6], at}, o.y);
        visit(Name{kObjectFields[7], at}, o.pulse);
    }
}

/// The two halves of a 64-bit value are stored as two words, "<field>Lo" and "<field>Hi".
const char* HalfName(const char* field, bool high) {
    // Any field other than "RngState" gets the RngInc names, so a further 64-bit field needs its
    // own case or it would share their keys.
    if (std::string_view(field) == "RngState") return high ? "RngStateHi" : "RngStateLo";
    return high ? "RngIncHi" : "RngIncLo";
}

// FNV-1a over the stored words: a match mixed from two saves, or a damaged value, no longer
// adds up.
struct Checksum {
    std::uint32_t value = 2166136261u;
    void Add(std::int32_t word) {
        auto u = static_cast<std::uint32_t>(word);
        for (int i = 0; i < 4; ++i) {
            // Low byte first by shifting, so the sum doesn't depend on the machine's byte order:
            // 0x01020304 goes in as 04, 03, 02, 01. The multiplication wraps modulo 2^32, which is
            // well defined for unsigned values.
            value ^= (u >> (8 * i)) & 0xffu;
            value *= 16777619u;
        }
    }
};

/// Hands every word of `match` to `put(name, word)` (the object count first of the board's);
/// returns the checksum of the words.
template <class Put>
std::uint32_t Encode(const KeptMatch& match, Put&& put) {
    Checksum sum;
    auto word = [&](const Name& name, std::int32_t w) {
        sum.Add(w);
        put(name, w);
    };
    bool countDone = false;
    auto visit = [&](const Name& name, const auto& field) {
        using T = std::decay_t<decltype(field)>;
        // The first visit with an index marks the start of the board, and the count goes in just
        // ahead of it. With an empty board no such visit comes, so the count is added after the
        // walk, in the same place in the sequence.
        if (!countDone && name.index >= 0) {
            countDone = true;
            word(Name{"Objects"}, static_cast<std::int32_t>(match.objects.size()));
        }
        if constexpr (std::is_same_v<T, float>) {
            word(name, Bits(field));
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            // Low half first: 0x0000000200000001 is stored as Lo = 1 and Hi = 2.
            word(Name{HalfName(name.field, false)},
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(field)));
            word(Name{HalfName(name.field, true)},
                 static_cast<std::int32_t>(static_cast<std::uint32_t>(field >> 32)));
        } else {
            word(name, static_cast<std::int32_t>(field));
        }
    };
    ForEachWord(match, visit);
    if (!countDone) word(Name{"Objects"}, 0);
    return sum.value;
}

bool Finite(float f) {
    return std::isfinite(f);
}

}  // namespace

std::int32_t KeptMatchChecksum(const KeptMatch& match) {
    // The words go nowhere; only the sum is kept, and no key string is built.
    return static_cast<std::int32_t>(Encode(match, [](const Name&, std::int32_t) {}));
}

std::string KeptMatchProblem(const KeptMatch& m, const KeptMatchLimits& limits) {
    if (m.turn < 1) return "turn " + std::to_string(m.turn) + " is below 1";
    if (m.stock < 1) return "the launcher has no balls";
    if (m.continueCount < 0 || m.continueCount > 3) return "continue count out of range";
    if (m.ballsToAdd < 0) return "negative balls to add";
    // A minimum above the maximum is accepted: a new KeptMatch itself starts with 1 and 0.
    if (m.minNumber < 0 || m.maxNumber < 0 || m.minStep < 0 || m.maxStep < 0)
        return "negative difficulty values";
    // Must come before the range test below, because a NaN compares false with both bounds and
    // would pass it.
    if (!Finite(m.launcherX) || !Finite(m.launcherY) || !Finite(m.pickUpChance))
        return "a position is not a number";
    if (m.pickUpChance < 0.0f || m.pickUpChance > 1.0f) return "pick-up chance outside 0..1";
    if ((m.rng.inc & 1u) == 0) return "the random generator's state is not one it can have";
    for (const KeptObject& o : m.objects) {
        const int kind = static_cast<int>(o.kind);
        if (kind < 0 || kind > kLastKind)
            return "an object of unknown kind " + std::to_string(kind);
        // Rows run from 0 down to -limits.rows inclusive, so 12 rows allow 13 values, 0 to -12.
        // Taken entries must fit as well.
        if (o.column < 0 || o.column >= limits.columns || o.row > 0 || o.row < -limits.rows)
            return "an object outside the grid (column " + std::to_string(o.column) + ", row " +
                   std::to_string(o.row) + ")";
        if (!Finite(o.x) || !Finite(o.y) || !Finite(o.pulse))
            return "an object's position is not a number";
        // Number and shape are checked just for the kinds that use them.
        if (o.kind == KeptObject::Kind::Brick) {
            if (o.number < 1) return "a brick numbered " + std::to_string(o.number);
            if (o.shape < 0 || o.shape >= limits.brickTemplates) return "a brick of unknown shape";
        }
        if (o.kind == KeptObject::Kind::Destroyer && (o.shape < 0 || o.shape > kLastDestroyerKind))
            return "a line destroyer of unknown kind";
    }
    return {};
}

namespace kept_match_store {

bool Exists(const engine::PreferenceStore& store) {
    return store.HasKey(Key("Version"));
}

Loaded Load(const engine::PreferenceStore& store, const KeptMatchLimits& limits) {
    Loaded out;
    // Nothing kept is not a problem: both members of the result stay empty.
    if (!Exists(store)) return out;
    const int version = store.GetInt(Key("Version"), 0);
    if (version != KeptMatch::kFormatVersion) {
        out.problem = "format version " + std::to_string(version) + " (this game keeps version " +
                      std::to_string(KeptMatch::kFormatVersion) + ")";
        return out;
    }
    // A missing count reads as -1 and is refused below. The upper bound is one object for each
    // cell: 7 columns and 12 rows give 7 * 13 = 91.
    const int count = store.GetInt(Key("Objects"), -1);
    // A damaged count must not make us read (or allocate) a huge board.
    if (count < 0 || count > limits.columns * (limits.rows + 1)) {
        out.problem = "an object count of " + std::to_string(count);
        return out;
    }
    KeptMatch m;
    // Sized before the walk, since ForEachWord visits only the objects already in the vector.
    m.objects.resize(static_cast<std::size_t>(count));
    bool missing = false;
    auto read = [&](const Name& name) {
        const std::string key = Key(name);
        // One absent key condemns the whole match, but the walk runs on with zeros and the flag is
        // tested after it.
        missing = missing || !store.HasKey(key);
        return store.GetInt(key, 0);
    };
    ForEachWord(m, [&](const Name& name, auto& field) {
        using T = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<T, float>) {
            field = FromBits(read(name));
        } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            // Going through uint32 keeps a negative stored word from spreading its sign bits over
            // the high half when the two are joined.
            const auto lo = static_cast<std::uint32_t>(read(Name{HalfName(name.field, false)}));
            const auto hi = static_cast<std::uint32_t>(read(Name{HalfName(name.field, true)}));
            field = (static_cast<std::uint64_t>(hi) << 32) | lo;
        } else {
            // An enum may hold an undeclared value here; KeptMatchProblem tests the kind before
            // the match is handed out.
            field = static_cast<T>(read(name));
        }
    });
    if (missing) {
        out.problem = "some of its values are missing";
        return out;
    }
    // The HasKey test matters when the sum happens to be 0, which a missing "Check" would also
    // read as.
    if (KeptMatchChecksum(m) != store.GetInt(Key("Check"), 0) || !store.HasKey(Key("Check"))) {
        out.problem = "its checksum does not match its values";
        return out;
    }
    out.problem = KeptMatchProblem(m, limits);
    // A match is returned only with an empty problem, so a caller never gets both.
    if (out.problem.empty()) out.match = std::move(m);
    return out;
}

void Save(engine::PreferenceStore& store, const KeptMatch& match) {
    // Read before Encode overwrites it. If the old board had 10 objects and the new one 7, the
    // loop below deletes entries 7, 8 and 9.
    const int before = store.GetInt(Key("Objects"), 0);
    const std::uint32_t sum =
        Encode(match, [&](const Name& name, std::int32_t word) { store.SetInt(Key(name), word); });
    store.SetInt(Key("Check"), static_cast<std::int32_t>(sum));
    store.SetInt(Key("Version"), KeptMatch::kFormatVersion);
    // A board that shrank leaves the rows of its old tail behind: drop them.
    for (int i = static_cast<int>(match.objects.size()); i < before; ++i) {
        for (const char* field : kObjectFields) store.DeleteKey(Key(Name{field, i}));
    }
}

void MarkTaken(engine::PreferenceStore& store, KeptMatch& match, std::size_t index) {
    if (index >= match.objects.size()) return;
    // The entry stays in the list, so the count and the indices of later entries still agree with
    // the store.
    match.objects[index].kind = KeptObject::Kind::Taken;
    store.SetInt(Key(Name{kObjectFields[0], static_cast<int>(index)}),
                 static_cast<std::int32_t>(KeptObject::Kind::Taken));
    // Summed from `match` in memory, not from the store; if the two differ anywhere, Load will
    // refuse the kept match.
    store.SetInt(Key("Check"), KeptMatchChecksum(match));
}

void Discard(engine::PreferenceStore& store) {
    // Bounded, so a damaged count cannot keep us here.
    const int count = std::clamp(store.GetInt(Key("Objects"), 0), 0, 4096);
    KeptMatch none;
    // An empty match yields just the match-level names and the count, which are the keys to
    // delete; the words themselves are ignored.
    Encode(none, [&](const Name& name, std::int32_t) { store.DeleteKey(Key(name)); });
    for (int i = 0; i < count; ++i) {
        for (const char* field : kObjectFields) store.DeleteKey(Key(Name{field, i}));
    }
    store.DeleteKey(Key("Check"));
    store.DeleteKey(Key("Version"));
}

}  // namespace kept_match_store

}  // namespace Ferrowind::Glimra
