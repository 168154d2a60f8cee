#include "HugePageHeap.h"

#include <cstdint>
#include <cstdlib>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {
// Room the main heap is given at once; only what is used is ever backed by memory.
constexpr std::size_t HeapRoom = std::size_t(512) << 20;
constexpr std::uintptr_t PageSize = 4096;
// The largest the C library lets a block be and still come from the heap.
constexpr int LargestHeapBlock = 32 << 20;
} // namespace

void UseHugePageHeap() {
    // Large blocks come from the heap too, and the heap keeps its room: a block mapped on its own,
    // or a part of the heap handed back and taken again, would be in small pages.
    if (::mallopt(M_MMAP_THRESHOLD, LargestHeapBlock) == 0 || ::mallopt(M_TOP_PAD, int(HeapRoom)) == 0 ||
        ::mallopt(M_TRIM_THRESHOLD, int(HeapRoom)) == 0)
        return;
    const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    // More than the heap has free, so that it grows now by its room; volatile, so that the compiler
    // keeps a block that is freed at once.
    void* volatile grow = std::malloc(std::size_t(1) << 20);
    std::free(grow);
    const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
    const std::uintptr_t start = (before + PageSize - 1) & ~(PageSize - 1);
    if (before == std::uintptr_t(-1) || after <= start)
        return;
    ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}
