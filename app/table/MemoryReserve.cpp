// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/MemoryReserve.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif
#ifdef __unix__
#include <sys/mman.h>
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

void setUpMalloc()
{
#ifdef __GLIBC__
    // glibc raises both thresholds as large blocks are freed, to where free memory stays for the
    // rest of the day in the heap of each thread that read or queried. Fixed, blocks of 32 MiB
    // and more (the most glibc raises the first to) are mapped by themselves, and free memory
    // past 8 MiB at the top of any heap goes back to the system; with less, a load would pay
    // again for the pages of the blocks it frees and allocates anew.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);
    rlimit limit = {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        mallopt(M_ARENA_MAX, 1);
#endif
}

void giveBackFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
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

// The memory the system could still give without swapping, or -1 where it does not say: Linux
// promises memory it does not have and ends a process that uses it (the OOM killer), so an
// allocation that succeeds proves nothing there.
static long long systemAvailableBytes()
{
#ifdef __linux__
    std::FILE *info = std::fopen("/proc/meminfo", "r");
    if (!info)
        return -1;
    long long kilobytes = -1;
    char line[128];
    while (std::fgets(line, sizeof line, info)) {
        if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1)
            break;
    }
    std::fclose(info);
    return kilobytes < 0 ? -1 : kilobytes * 1024;
#else
    return -1;
#endif
}

// Whether a block of this many bytes could be had now. Malloc maps a block of megabytes by
// itself, so mapping one directly asks the system the same question without touching its
// pages, which a sanitizer's malloc would fill and poison, at every stretch of a load.
static bool canAllocate(size_t bytes)
{
#ifdef __unix__
    void *block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return false;
    munmap(block, bytes);
    return true;
#else
    // Volatile, so that the compiler cannot drop the allocation as unused.
    void *volatile block = std::malloc(bytes);
    std::free(block);
    return block != nullptr;
#endif
}

bool hasRoom(size_t bytes)
{
    const long long available = systemAvailableBytes();
    if (available >= 0 && available < (long long)bytes)
        return false;
    return canAllocate(bytes);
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
