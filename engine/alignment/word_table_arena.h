#pragma once

#include <cstddef>
#include <memory>

// Memory for the word table (the DP's cost and op matrices). The table is
// the one large block an evaluation writes, and in ordinary 4 KiB pages
// each page faults separately on first touch: most of the time of the first
// evaluation in a process. Large blocks are mapped in huge pages where the
// system gives them, populated in one call, and kept for the next
// evaluation, so the first test costs about what the next ones do.
namespace word_table_arena {

// Blocks below this size come from the ordinary heap.
constexpr std::size_t kLargeBlockBytes = 256 * 1024;

void *allocate(std::size_t bytes);
void deallocate(void *block, std::size_t bytes) noexcept;

// Bytes mapped and kept for reuse while no table uses them.
std::size_t retained_bytes();

} // namespace word_table_arena

// Allocator of the word table's vectors.
template <typename T> struct WordTableAllocator
{
    using value_type = T;

    WordTableAllocator() noexcept = default;
    template <typename U> WordTableAllocator(const WordTableAllocator<U> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(word_table_arena::allocate(n * sizeof(T))); }
    void deallocate(T *p, std::size_t n) noexcept { word_table_arena::deallocate(p, n * sizeof(T)); }

    template <typename U> bool operator==(const WordTableAllocator<U> &) const noexcept { return true; }
    template <typename U> bool operator!=(const WordTableAllocator<U> &) const noexcept { return false; }
};
