/*
 * Builds typed values and checks rows against their table's columns before they are used.
 */
#include "engine/prefs/rows.h"

#include <climits>
#include <utility>

namespace engine::store {

Value IntegerValue(std::int64_t v) {
    Value value;
    value.type = kInteger;
    value.integer = v;
    return value;
}

Value TextValue(std::string v) {
    Value value;
    value.type = kText;
    value.bytes = std::move(v);
    return value;
}

bool RowFits(const Table& table, const Row& row) {
    // Comes first because the loop indexes the columns by the row's positions.
    if (row.size() != table.columns.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const Value& v = row[i];
        switch (table.columns[i].kind) {
            case Kind::Int32:
                // The value is held in 64 bits, so 2147483648 is an integer yet fails here; a row
                // that passes can be cast to int without loss.
                if (v.type != kInteger || v.integer < INT_MIN || v.integer > INT_MAX) return false;
                break;
            case Kind::Int64:
                if (v.type != kInteger) return false;
                break;
            case Kind::Text:
                if (v.type != kText) return false;
                break;
        }
    }
    return true;
}

std::string KeyName(const Value& key) {
    if (key.type == kInteger) return std::to_string(key.integer);
    return '"' + key.bytes + '"';
}

}  // namespace engine::store
