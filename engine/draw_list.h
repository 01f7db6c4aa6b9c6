#pragma once
// The world's sprites and labels in drawing order, kept between frames, so a frame never walks
// the whole scene nor sorts thousands of balls. A piece joins when it becomes live (OnEnable)
// and leaves when it stops (OnDisable); joining, leaving, a new sortingOrder or a move in the
// hierarchy costs that piece alone.
//
// Order: sortingOrder, ties in hierarchy order (roots in the order they became roots, parents
// before children, components in attachment order).
#include <cstddef>
#include <vector>

namespace engine {

class Drawable;
class GameObject;

class DrawList {
  public:
    struct Entry {
        int order;  // the sortingOrder it was placed with
        Drawable* piece;
    };

    void Add(Drawable& piece);
    void Remove(Drawable& piece);
    /// The object changed parents: its pieces and its descendants' take their new places.
    void Moved(GameObject& object);

    /// Every live piece in drawing order, with the changes since the last call applied.
    const std::vector<Entry>& Ordered();

    /// True when `a` draws before `b` (distinct pieces, both in a live hierarchy).
    static bool DrawsBefore(const Drawable& a, const Drawable& b);

  private:
    void Requeue(Drawable& piece);
    void Place();

    std::vector<Entry> placed_;
    std::vector<Drawable*> pending_;  // joined since the last Ordered, in no order
    std::vector<std::size_t> at_;     // scratch: where each pending piece goes
};

}  // namespace engine
