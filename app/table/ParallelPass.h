// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>
#include <vector>

// Runs task(0) to task(count - 1) at once, each on a thread of its own but the first, and
// waits for all of them; an exception of a task comes out here. A task that gets no thread
// (the process may have no more, or no memory for one) runs on the calling thread. The threads
// are kept for the next calls once their tasks are done.
void runTogether(int count, const std::function<void(int)> &task);

// Qt converts large images on its global thread pool and waits for the pool without end, also
// when the pool could not start a thread; a pool thread that starts late may also find no
// memory for its event loop and abort. So the pool's threads are started once, early, and kept:
// false when they could not all be started within a few seconds.
bool startQtThreadPool(int threads);

// How many the program keeps: enough for the image conversions it sets off.
constexpr int QtPoolThreads = 2;

// How runTogether starts a thread: a std::thread, unless a test puts a start that throws, as
// the system's does when no thread is to be had. Returns the one it replaces. The threads kept
// idle end, so that the next calls start theirs by the new way.
using ThreadStart = std::thread (*)(std::function<void()> work);
ThreadStart setThreadStart(ThreadStart start);

// How long a thread that waits for its next task, or for its tasks to end, looks for it before
// it sleeps: 100 µs unless set. A process whose threads share the cores with many others, as
// the fuzzer's workers do, makes it short, since threads that look keep the others from them.
void setSpinTime(std::chrono::microseconds time);

// How many parts a pass over this many entries is worth cutting into, each for a thread: one
// per 65536 entries, at most four and no more than the machine's cores.
int partsFor(qsizetype entries);

// Makes found the players playerAt(0) to playerAt(count - 1) for which keep holds, in that
// order. Long lists are cut into consecutive parts filtered side by side, each writing what it
// keeps where its part begins; the parts are then closed up. When keep throws for a player,
// found holds the players kept before it, and the exception comes out.
template <typename PlayerAt, typename Keep>
void filterPlayers(qsizetype count, const PlayerAt &playerAt, QList<int32_t> &found,
                   const Keep &keep)
{
    const int parts = partsFor(count);
    found.clear();
    if (parts == 1) {
        found.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (keep(playerAt(i)))
                found.append(playerAt(i));
        }
        return;
    }
    found.resize(count);
    int32_t *const out = found.data();
    std::vector<qsizetype> kept(static_cast<size_t>(parts), 0);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(parts));
    const auto partBegin = [&](int part) { return count * part / parts; };
    runTogether(parts, [&](int part) {
        const qsizetype begin = partBegin(part);
        const qsizetype end = partBegin(part + 1);
        // Counted apart from the other parts' counts, which share a cache line with it.
        qsizetype partKept = 0;
        try {
            for (qsizetype i = begin; i < end; ++i) {
                if (keep(playerAt(i)))
                    out[begin + partKept++] = playerAt(i);
            }
        } catch (...) {
            errors[size_t(part)] = std::current_exception();
        }
        kept[size_t(part)] = partKept;
    });
    qsizetype total = kept[0];
    for (int part = 1; part < parts && !errors[size_t(part - 1)]; ++part) {
        std::copy_n(out + partBegin(part), kept[size_t(part)], out + total);
        total += kept[size_t(part)];
    }
    found.resize(total);
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

// The same for the players of a view.
template <typename Keep>
void filterView(const QList<int32_t> &view, QList<int32_t> &found, const Keep &keep)
{
    filterPlayers(
        view.size(), [&view](qsizetype i) { return view[i]; }, found, keep);
}
