#pragma once
// The bytes of a checked store file: every row written twice, each copy with its own
// checksums, all first copies before all second copies, so one damaged region of the file
// hits one copy of a row and the other still vouches for it.
//
//   file      = magic tables('1') row('1')* tables('2') row('2')*
//   magic     = "plinkstone rows 1\n"                    (the 1 is the format's version)
//   tables(c) = "tab" c  u32 count  { text name  u32 count  { text name  u8 kind } }  u32 crc
//   row(c)    = "row" c  u32 table  value key  u32 keyCrc  u32 count  value*  u32 crc
//   value     = u8 type  ( i64 when 1 (integer) | nothing when 5 (null) | u32 size  bytes )
//   text      = u32 size  bytes
//
// c is the copy, '1' or '2'. Numbers are little-endian. A row's table is the CRC-32 of that
// table's entry in tables(), so a row read against another schema matches no table. keyCrc
// covers the record up to the key, crc the whole record before it (CRC-32, reflected
// 0xEDB88320): a damaged value still tells which row it belongs to.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/rows.h"

namespace engine::store::checked {

/// CRC-32 as zlib and PNG compute it.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

/// The whole file holding `rows`, table by table in schema order.
std::string Encode(const Schema& schema, const std::vector<std::vector<Row>>& rows);

struct Decoded {
    bool sound = false;
    std::string problem;                 // why not sound, for messages
    std::vector<std::vector<Row>> rows;  // when sound: every row, table by table
};

/// The full check: sound when every record checks, both copies agree, the file's tables are
/// the schema's (a table it lacks is empty) and every value is of its column's kind. No bytes
/// at all are a new, empty store.
Decoded Decode(std::string_view bytes, const Schema& schema);

/// What a damaged file still holds: each row some copy that checks vouches for, unless
/// copies that check disagree. A row with no such copy, whose key still checks, is named.
std::vector<SalvagedTable> Salvage(std::string_view bytes, const Schema& schema);

}  // namespace engine::store::checked
