/*
 * Gathers the rows of each copy under a text form of their key, then settles every key by counting
 * how many copies hold each distinct row.
 */
#include "engine/prefs/row_copies.h"

#include <utility>

namespace engine::store {
namespace {

// The type is part of the id, so the integer 5 ("1:5:") and the text "5" ("3:0:5") stay separate
// keys.
std::string KeyId(const Value& key) {
    return std::to_string(key.type) + ':' + std::to_string(key.integer) + ':' + key.bytes;
}

}  // namespace

std::string CopyIndexName(const Table& table, int copy) {
    return std::string(table.name) + (copy == 0 ? "_copy_a" : "_copy_b");
}

void Copy::Add(Row row) {
    std::vector<Row>& seen = byKey[KeyId(row[0])];
    for (const Row& r : seen)
        if (r == row) return;
    seen.push_back(std::move(row));
}

void Vote(const Table& table, const std::vector<Copy>& copies, SalvagedTable& out, int quorum) {
    // Points into the copies, which must stay unchanged during the vote.
    std::map<std::string, const Value*> keys;
    for (const Copy& copy : copies)
        for (const auto& [id, rows] : copy.byKey) keys.emplace(id, &rows.front()[0]);
    for (const auto& [id, key] : keys) {
        std::vector<std::pair<const Row*, int>> tally;
        int lacking = 0;
        for (const Copy& copy : copies) {
            auto it = copy.byKey.find(id);
            if (it == copy.byKey.end()) {
                lacking += copy.complete ? 1 : 0;
                continue;
            }
            for (const Row& row : it->second) {
                bool counted = false;
                for (auto& [candidate, votes] : tally) {
                    if (*candidate == row) {
                        ++votes;
                        counted = true;
                    }
                }
                if (!counted) tally.emplace_back(&row, 1);
            }
        }
        int best = 0, bestCount = 0;
        const Row* winner = nullptr;
        for (const auto& [row, votes] : tally) {
            if (votes > best) {
                best = votes;
                bestCount = 1;
                winner = row;
            } else if (votes == best) {
                ++bestCount;
            }
        }
        // With three complete copies and a key found in just one, lacking is 2 against 1 vote, so
        // the key is dropped.
        if (tally.size() == 1 && lacking > best) continue;
        // Votes of 2 and 1 give a winner; 1 and 1 is a tie and goes to badKeys. A lone row with
        // one vote passes at quorum 1 but not at 2.
        if (bestCount != 1 || (tally.size() > 1 && best < 2) || best < quorum ||
            !RowFits(table, *winner)) {
            out.badKeys.push_back(KeyName(*key));
            continue;
        }
        out.rows.push_back(*winner);
    }
}

}  // namespace engine::store
