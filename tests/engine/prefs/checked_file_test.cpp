// The checked file's bytes: what reads back sound, and what a damaged file still gives.
#include "engine/prefs/checked_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace engine::store {
// Failures print values, not their bytes (this file's own, as other tests have theirs).
static void PrintTo(const Value& v, std::ostream* out) {
    *out << (v.type == kInteger ? std::to_string(v.integer) : KeyName(v));
}
}  // namespace engine::store

namespace {

using namespace engine::store;

const Schema kSchema{
    "test",
    "rows",
    {{"prefs", "", {{"key", Kind::Text}, {"value", Kind::Int32}}},
     {"scores", "", {{"seq", Kind::Int64}, {"board", Kind::Text}, {"score", Kind::Int64}}}},
    {}};

std::vector<std::vector<Row>> SampleRows() {
    return {{{TextValue("COINS"), IntegerValue(517)},
             {TextValue("BEST_SCORE"), IntegerValue(42)},
             {TextValue(""), IntegerValue(INT_MIN)},
             {TextValue(std::string("nul\0in", 6)), IntegerValue(INT_MAX)}},
            {{IntegerValue(1), TextValue("high"), IntegerValue(INT64_MAX)},
             {IntegerValue(-2), TextValue("tab1row2"), IntegerValue(INT64_MIN)}}};
}

/// Every row salvaged is one of `saved`, whole; returns how many of saved came back, and
/// checks each missing one is named.
std::size_t CheckSalvage(const std::vector<SalvagedTable>& got,
                         const std::vector<std::vector<Row>>& saved) {
    std::size_t back = 0;
    EXPECT_EQ(got.size(), saved.size());
    for (std::size_t t = 0; t < got.size() && t < saved.size(); ++t) {
        for (const Row& row : got[t].rows) {
            bool known = false;
            for (const Row& s : saved[t]) known = known || s == row;
            EXPECT_TRUE(known) << "a row that was never saved: " << testing::PrintToString(row);
            back += known ? 1 : 0;
        }
    }
    return back;
}

TEST(CheckedFileTest, Crc32IsTheUsualOne) {
    EXPECT_EQ(checked::Crc32(""), 0u);
    EXPECT_EQ(checked::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(checked::Crc32("56789", checked::Crc32("1234")), 0xCBF43926u) << "in pieces";
}

TEST(CheckedFileTest, RowsReadBackAsWritten) {
    const auto rows = SampleRows();
    const checked::Decoded back = checked::Decode(checked::Encode(kSchema, rows), kSchema);
    ASSERT_TRUE(back.sound) << back.problem;
    EXPECT_EQ(back.rows, rows);

    const checked::Decoded none = checked::Decode(checked::Encode(kSchema, {}), kSchema);
    ASSERT_TRUE(none.sound) << none.problem;
    EXPECT_EQ(none.rows, std::vector<std::vector<Row>>(2));
    EXPECT_TRUE(checked::Decode("", kSchema).sound) << "no bytes: a new store";
}

// A single damaged byte anywhere fails the check, and the other copy brings every row back.
TEST(CheckedFileTest, EveryFlippedByteIsCaughtAndOutvoted) {
    const auto rows = SampleRows();
    const std::string file = checked::Encode(kSchema, rows);
    for (unsigned char mask : {0x01, 0x80, 0xff}) {
        for (std::size_t at = 0; at < file.size(); ++at) {
            SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(mask));
            std::string damaged = file;
            damaged[at] = static_cast<char>(damaged[at] ^ mask);
            EXPECT_FALSE(checked::Decode(damaged, kSchema).sound);
            const auto got = checked::Salvage(damaged, kSchema);
            EXPECT_EQ(CheckSalvage(got, rows), 6u);
            for (const SalvagedTable& t : got) EXPECT_TRUE(t.badKeys.empty());
        }
    }
}

// A cut anywhere fails the check; a row whose first copy lies before the cut comes back,
// one cut inside its only copy left is named, and nothing comes back wrong.
TEST(CheckedFileTest, EveryCutLengthIsCaughtAndKeepsTheRowsBeforeIt) {
    const auto rows = SampleRows();
    const std::string file = checked::Encode(kSchema, rows);
    // Where the second copy starts, from the file's own bytes.
    const std::size_t secondCopy = file.find("tab2");
    ASSERT_NE(secondCopy, std::string::npos);
    for (std::size_t length = 1; length < file.size(); ++length) {
        SCOPED_TRACE("cut to " + std::to_string(length) + " of " + std::to_string(file.size()));
        const std::string cut = file.substr(0, length);
        EXPECT_FALSE(checked::Decode(cut, kSchema).sound);
        const auto got = checked::Salvage(cut, kSchema);
        const std::size_t back = CheckSalvage(got, rows);
        if (length >= secondCopy) {
            EXPECT_EQ(back, 6u);
        }
        std::size_t named = 0;
        for (const SalvagedTable& t : got) named += t.badKeys.size();
        EXPECT_LE(named, 1u) << "only the row the cut goes through can be lost and known";
    }
}

TEST(CheckedFileTest, AFileOfAnotherSchemaIsDamageAndOnlyOurTablesAreSalvaged) {
    const auto rows = SampleRows();
    const std::string file = checked::Encode(kSchema, rows);
    struct Case {
        const char* name;
        Schema reader;
        std::size_t prefsBack, scoresBack;
    };
    const Table prefs = kSchema.tables[0], scores = kSchema.tables[1];
    Table otherKind = prefs, otherName = prefs, moreColumns = scores;
    otherKind.columns[1].kind = Kind::Text;
    otherName.columns[1].name = "amount";
    moreColumns.columns.push_back({"player", Kind::Text});
    const Case cases[] = {
        {"a column of another kind", {"test", "rows", {otherKind, scores}, {}}, 0, 2},
        {"a column of another name", {"test", "rows", {otherName, scores}, {}}, 0, 2},
        {"a column more", {"test", "rows", {prefs, moreColumns}, {}}, 4, 0},
        {"a table it does not know", {"test", "rows", {prefs}, {}}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(checked::Decode(file, c.reader).sound);
        const auto got = checked::Salvage(file, c.reader);
        ASSERT_EQ(got.size(), c.reader.tables.size());
        EXPECT_EQ(got[0].rows.size(), c.prefsBack);
        if (got.size() > 1) {
            EXPECT_EQ(got[1].rows.size(), c.scoresBack);
        }
        for (const SalvagedTable& t : got) EXPECT_TRUE(t.badKeys.empty());
    }

    // A table the file lacks is empty, not damage: a later version may add one.
    Schema wider = kSchema;
    wider.tables.push_back({"extra", "", {{"id", Kind::Int64}}});
    const checked::Decoded read = checked::Decode(file, wider);
    ASSERT_TRUE(read.sound) << read.problem;
    EXPECT_EQ(read.rows[1], rows[1]);
    EXPECT_TRUE(read.rows[2].empty());
}

TEST(CheckedFileTest, RowsThatCannotBeTrustedAreDamageAndNamed) {
    auto rows = SampleRows();
    const std::string good = checked::Encode(kSchema, rows);
    rows[0][0][1] = IntegerValue(518);
    const std::string other = checked::Encode(kSchema, rows);
    const std::size_t half = good.find("tab2");

    auto badRows = SampleRows();
    badRows[0][1][1] = IntegerValue(1LL << 40);  // beyond its column's 32 bits
    badRows[1][0][2] = TextValue("lots");
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> prefsNamed, scoresNamed;
    };
    const Case cases[] = {
        {"copies that disagree", good.substr(0, half) + other.substr(half), {"\"COINS\""}, {}},
        {"values of the wrong kind", checked::Encode(kSchema, badRows), {"\"BEST_SCORE\""}, {"1"}},
        {"a row twice", checked::Encode(kSchema, {{rows[0][0], rows[0][0]}, {}}), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const checked::Decoded read = checked::Decode(c.file, kSchema);
        EXPECT_FALSE(read.sound);
        EXPECT_FALSE(read.problem.empty());
        const auto got = checked::Salvage(c.file, kSchema);
        EXPECT_EQ(got[0].badKeys, c.prefsNamed);
        EXPECT_EQ(got[1].badKeys, c.scoresNamed);
    }
}

}  // namespace

namespace {

// A damaged size makes a record seem to run on over the next one; the next one must still
// be found where it starts.
TEST(CheckedFileTest, ADamagedSizeDoesNotHideTheRecordsAfterIt) {
    const std::vector<std::vector<Row>> rows = {
        {{TextValue("A"), IntegerValue(1)}, {TextValue("B"), IntegerValue(2)}}, {}};
    std::string file = checked::Encode(kSchema, rows);
    const std::size_t firstA = file.find("row1"), firstB = file.find("row1", firstA + 1);
    const std::size_t secondB = file.find("row2", file.find("row2") + 1);
    ASSERT_NE(secondB, std::string::npos);
    // A's key size (after the tag, the table and the value's type) now covers B's first copy.
    file[firstA + 9] = static_cast<char>(firstB - firstA + 8);
    file[secondB + 12] = static_cast<char>(file[secondB + 12] ^ 1);  // and B's second is damaged
    const auto got = checked::Salvage(file, kSchema);
    EXPECT_EQ(CheckSalvage(got, rows), 2u);
    EXPECT_TRUE(got[0].badKeys.empty());
}

}  // namespace
