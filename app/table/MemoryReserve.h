// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// The program at the edge of its memory. Between commands it holds a reserve that is given
// back when a command runs out of memory, so that the error can still be shown and the window
// painted; and it keeps malloc from spending a limited address space on arenas it never fills.
namespace MemoryReserve {

// The size of the reserve: room for a message box, a repaint and the grid of an empty view.
constexpr size_t ReserveBytes = size_t(32) << 20;

// What work that grows with its input leaves free as it goes, for the program's other threads.
constexpr size_t HeadroomBytes = size_t(64) << 20;

// Sets malloc up for a program that stays open for hours and loads list after list: its large
// blocks go back to the system when freed, rather than stay in the arenas of the threads that
// read and queried. Under an address-space limit (ulimit -v, prlimit --as) each thread that
// allocates would get a malloc arena of its own, 64 MiB of the limit each: there the program
// keeps to one arena. Call it first in main, before any thread starts.
void setUpMalloc();

// Gives the free memory inside malloc's heaps back to the system, which glibc does not do by
// itself for memory between blocks still in use: called once a list has been read, when the
// reading threads have freed what they held and the last list's columns are gone.
void giveBackFreeMemory();

// Holds the reserve unless it is held already; false when the memory is not there.
bool hold();
// Gives the reserve back to the system.
void release();

// Whether this many bytes could be allocated now, besides the reserve: mapped untouched (on
// Windows allocated), then given back, and on Linux also as much memory available in the
// machine (MemAvailable).
bool hasRoom(size_t bytes);
// Throws std::bad_alloc unless hasRoom(bytes): called before work that may not fail halfway.
void requireRoom(size_t bytes);

// Whether the process can still start a thread.
bool canStartThread();

} // namespace MemoryReserve
