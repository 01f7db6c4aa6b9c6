#pragma once
// What a store keeps, whatever holds the file: tables of rows whose first column is the key,
// and the checks every back end applies to a row it reads back.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::store {

enum class Kind { Int32, Int64, Text };

struct Column {
    const char* name;
    Kind kind;
};

/// A table whose first column is each row's key. Every value must be of its column's kind.
struct Table {
    const char* name;
    const char* create;  // CREATE TABLE IF NOT EXISTS ..., declaring the columns below in order
    std::vector<Column> columns;
};

struct Schema {
    const char* label;  // starts every message: "prefs"
    const char* what;   // what the rows are, for messages: "preferences"
    std::vector<Table> tables;
    std::vector<const char*> indexes;  // the owner's own CREATE INDEX IF NOT EXISTS statements
};

/// A value's type as read. The numbers are SQLite's own, so its files read without a table.
enum ValueType : int { kInteger = 1, kFloat = 2, kText = 3, kBlob = 4, kNull = 5 };

struct Value {
    int type = kNull;
    std::int64_t integer = 0;
    std::string bytes;  // text, blob or a real number's bytes
    bool operator==(const Value& other) const {
        return type == other.type && integer == other.integer && bytes == other.bytes;
    }
};
using Row = std::vector<Value>;

Value IntegerValue(std::int64_t v);
Value TextValue(std::string v);

/// True when every value is of its column's kind.
bool RowFits(const Table& table, const Row& row);
/// How a message names a row: its key, quoted when text.
std::string KeyName(const Value& key);

struct SalvagedTable {
    std::vector<Row> rows;  // rows every readable copy agrees on, each fitting its columns
    std::vector<std::string> badKeys;  // rows left out: their copies disagree or do not fit
};

}  // namespace engine::store
