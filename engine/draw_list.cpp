#include "engine/draw_list.h"

#include <algorithm>

#include "engine/object.h"
#include "engine/render_components.h"
#include "engine/world.h"

namespace engine {
namespace {

int Depth(const GameObject* o) {
    int depth = 0;
    for (o = o->parent(); o != nullptr; o = o->parent()) ++depth;
    return depth;
}

std::size_t IndexOn(const GameObject& o, const Component& c) {
    const auto& all = o.components();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].get() == &c) return i;
    }
    return all.size();
}

}  // namespace

void Drawable::OnEnable() {
    world().drawList().Add(*this);
}

void Drawable::OnDisable() {
    world().drawList().Remove(*this);
}

bool DrawList::DrawsBefore(const Drawable& a, const Drawable& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    const GameObject* oa = &a.gameObject();
    const GameObject* ob = &b.gameObject();
    if (oa == ob) return IndexOn(*oa, a) < IndexOn(*ob, b);
    int da = Depth(oa);
    int db = Depth(ob);
    const GameObject* xa = oa;
    const GameObject* xb = ob;
    for (; da > db; --da) xa = xa->parent();
    for (; db > da; --db) xb = xb->parent();
    // One is the other's ancestor: the ancestor's pieces come first.
    if (xa == xb) return xa == oa;
    while (xa->parent() != xb->parent()) {
        xa = xa->parent();
        xb = xb->parent();
    }
    // Siblings (or roots) are listed in the order they joined their parent.
    return xa->siblingStamp() < xb->siblingStamp();
}

void DrawList::Add(Drawable& piece) {
    if (piece.listed_) return;
    piece.listed_ = true;
    piece.slot_ = -1;
    piece.pending_ = static_cast<int>(pending_.size());
    pending_.push_back(&piece);
}

void DrawList::Remove(Drawable& piece) {
    if (!piece.listed_) return;
    piece.listed_ = false;
    // Left as holes: closing them up waits for the next frame's single pass.
    if (piece.slot_ >= 0) {
        placed_[static_cast<std::size_t>(piece.slot_)].piece = nullptr;
    } else if (piece.pending_ >= 0) {
        // Pending pieces are sorted when placed, so the last one may fill the gap. A world
        // that is never drawn (headless) thus keeps at most its live pieces here.
        Drawable* last = pending_.back();
        pending_[static_cast<std::size_t>(piece.pending_)] = last;
        last->pending_ = piece.pending_;
        pending_.pop_back();
    }
    piece.slot_ = -1;
    piece.pending_ = -1;
}

void DrawList::Requeue(Drawable& piece) {
    if (!piece.listed_ || piece.slot_ < 0) return;
    placed_[static_cast<std::size_t>(piece.slot_)].piece = nullptr;
    piece.slot_ = -1;
    piece.pending_ = static_cast<int>(pending_.size());
    pending_.push_back(&piece);
}

void DrawList::Moved(GameObject& object) {
    for (const auto& c : object.components()) {
        if (auto* piece = dynamic_cast<Drawable*>(c.get())) Requeue(*piece);
    }
    for (GameObject* child : object.children()) Moved(*child);
}

const std::vector<DrawList::Entry>& DrawList::Ordered() {
    // Pieces whose sortingOrder changed are placed again; a quiet frame only reads.
    std::size_t first = placed_.size();  // where the list first changed
    std::size_t kept = 0;
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const Entry e = placed_[i];
        if (e.piece != nullptr && e.piece->sortingOrder == e.order) {
            if (kept != i) {
                placed_[kept] = e;
                first = std::min(first, kept);
            }
            ++kept;
            continue;
        }
        first = std::min(first, kept);
        if (e.piece != nullptr) {
            e.piece->slot_ = -1;
            e.piece->pending_ = static_cast<int>(pending_.size());
            pending_.push_back(e.piece);
        }
    }
    placed_.resize(kept);
    if (!pending_.empty()) {
        Place();
        first = std::min(first, at_.front());
    }
    for (std::size_t i = first; i < placed_.size(); ++i) {
        placed_[i].piece->slot_ = static_cast<int>(i);
    }
    return placed_;
}

void DrawList::Place() {
    std::sort(pending_.begin(), pending_.end(),
              [](const Drawable* a, const Drawable* b) { return DrawsBefore(*a, *b); });
    at_.clear();
    for (const Drawable* piece : pending_) {
        const auto after = std::upper_bound(
            placed_.begin(), placed_.end(), piece,
            [](const Drawable* p, const Entry& e) { return DrawsBefore(*p, *e.piece); });
        at_.push_back(static_cast<std::size_t>(after - placed_.begin()));
    }
    // Merged from the back, so every placed piece moves at most once.
    std::size_t from = placed_.size();
    placed_.resize(placed_.size() + pending_.size());
    std::size_t to = placed_.size();
    for (std::size_t j = pending_.size(); j-- > 0;) {
        while (from > at_[j]) placed_[--to] = placed_[--from];
        Drawable* piece = pending_[j];
        piece->pending_ = -1;
        placed_[--to] = Entry{piece->sortingOrder, piece};
    }
    pending_.clear();
}

}  // namespace engine
