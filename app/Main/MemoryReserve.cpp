#include "MemoryReserve.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace MemoryReserve {

namespace {

struct FreeDeleter
{
    void operator()(void *block) const { std::free(block); }
};

// Untouched, the block costs address space but no resident memory.
std::unique_ptr<void, FreeDeleter> reserve;

} // namespace

void fitMallocToLimits()
{
#ifdef __GLIBC__
    rlimit limit = {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 1);
#endif
}

bool hold()
{
    if (!reserve)
        reserve.reset(std::malloc(ReserveBytes));
    return bool(reserve);
}

void release()
{
    reserve.reset();
}

bool hasRoom(size_t bytes)
{
    // Volatile, so that the compiler cannot drop the allocation as unused.
    void *volatile block = std::malloc(bytes);
    std::free(block);
    return block != nullptr;
}

void requireRoom(size_t bytes)
{
    if (!hasRoom(bytes))
        throw std::bad_alloc();
}

bool canStartThread()
{
    try {
        std::thread([] {}).join();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

} // namespace MemoryReserve
