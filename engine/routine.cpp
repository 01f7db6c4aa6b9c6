#include "engine/routine.h"

#include <cstdlib>
#include <new>
#include <vector>

namespace engine {

namespace {
// Free lists by 64-byte size class; frames larger than the last class use the heap.
constexpr std::size_t kClassBytes = 64;
constexpr std::size_t kClasses = 16;

struct FreeNode {
    FreeNode* next;
};

FreeNode* g_free[kClasses] = {};

std::size_t ClassOf(std::size_t size) {
    return (size + kClassBytes - 1) / kClassBytes - 1;
}
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    if (FreeNode* n = g_free[c]) {
        g_free[c] = n->next;
        return n;
    }
    return ::operator new((c + 1) * kClassBytes);
}

void FreeRoutineFrame(void* p, std::size_t size) {
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* n = static_cast<FreeNode*>(p);
    n->next = g_free[c];
    g_free[c] = n;
}

}  // namespace engine
