#include "engine/alignment/word_table_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace word_table_arena {
namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// What stays mapped between evaluations: the table of a test well past ten
// minutes; a larger table is unmapped when its evaluation ends.
constexpr std::size_t kRetainedLimit = 24 * 1024 * 1024;

struct Block
{
    void *start = nullptr;
    std::size_t capacity = 0;
    bool inUse = false;
};

struct Arena
{
    std::mutex mutex;
    std::vector<Block> blocks;
};

Arena &arena()
{
    static Arena *instance = new Arena; // never destroyed: tables may outlive static destruction
    return *instance;
}

std::size_t mapped_size(std::size_t bytes)
{
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

void *map_block(std::size_t capacity)
{
    void *start = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        throw std::bad_alloc();
    // Advice only: where huge pages or populating are not offered the pages
    // still fault in one at a time, as from the heap.
    madvise(start, capacity, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(start, capacity, MADV_POPULATE_WRITE);
#endif
    return start;
}

} // namespace

void *allocate(std::size_t bytes)
{
    if (bytes < kLargeBlockBytes)
        return ::operator new(bytes);
    Arena &a = arena();
    {
        std::lock_guard<std::mutex> lock(a.mutex);
        // The smallest free block that holds the table.
        Block *best = nullptr;
        for (Block &b : a.blocks) {
            if (!b.inUse && b.capacity >= bytes && (!best || b.capacity < best->capacity))
                best = &b;
        }
        if (best) {
            best->inUse = true;
            return best->start;
        }
    }
    const std::size_t capacity = mapped_size(bytes);
    void *start = map_block(capacity);
    std::lock_guard<std::mutex> lock(a.mutex);
    a.blocks.push_back({start, capacity, true});
    return start;
}

void deallocate(void *block, std::size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes < kLargeBlockBytes) {
        ::operator delete(block);
        return;
    }
    Arena &a = arena();
    std::lock_guard<std::mutex> lock(a.mutex);
    const auto it =
        std::find_if(a.blocks.begin(), a.blocks.end(), [block](const Block &b) { return b.start == block; });
    if (it == a.blocks.end())
        return;
    it->inUse = false;
    // Keep the free blocks, smallest first, within the limit; unmap the rest.
    std::sort(a.blocks.begin(), a.blocks.end(), [](const Block &x, const Block &y) {
        return x.inUse != y.inUse ? x.inUse : x.capacity < y.capacity;
    });
    std::size_t kept = 0;
    for (auto b = a.blocks.begin(); b != a.blocks.end();) {
        if (!b->inUse) {
            if (kept + b->capacity > kRetainedLimit) {
                munmap(b->start, b->capacity);
                b = a.blocks.erase(b);
                continue;
            }
            kept += b->capacity;
        }
        ++b;
    }
}

std::size_t retained_bytes()
{
    Arena &a = arena();
    std::lock_guard<std::mutex> lock(a.mutex);
    std::size_t kept = 0;
    for (const Block &b : a.blocks) {
        if (!b.inUse)
            kept += b.capacity;
    }
    return kept;
}

} // namespace word_table_arena
