#include "ParallelPass.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

static std::thread startStdThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

static std::atomic<ThreadStart> threadStart = startStdThread;

ThreadStart setThreadStart(ThreadStart start)
{
    return threadStart.exchange(start ? start : startStdThread);
}

void runTogether(int count, const std::function<void(int)> &task)
{
    std::vector<std::exception_ptr> errors(static_cast<size_t>(count));
    const auto guarded = [&](int index) {
        try {
            task(index);
        } catch (...) {
            errors[size_t(index)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(size_t(std::max(count - 1, 0)));
    for (int index = 1; index < count; ++index) {
        // Without a thread to spare (std::system_error) or the memory for one (std::bad_alloc)
        // the task runs here; the threads started are still joined below.
        try {
            threads.push_back(threadStart.load()([&guarded, index] { guarded(index); }));
        } catch (const std::exception &) {
            guarded(index);
        }
    }
    guarded(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
}

int partsFor(qsizetype entries)
{
    constexpr qsizetype EntriesPerPart = 1 << 16;
    constexpr unsigned MostParts = 4;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::clamp<qsizetype>(entries / EntriesPerPart, 1, std::min(MostParts, cores)));
}

bool startQtThreadPool(int threads)
{
    // Converting an image needs little stack; the default would take 8 MiB of address space.
    constexpr uint StackBytes = 1 << 20;
    constexpr int StartMs = 5000;
    QThreadPool *pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setStackSize(StackBytes);
    pool->setMaxThreadCount(threads);
    // Each task holds its thread until all have started, so that each gets a thread of its own.
    // Shared, since a task whose thread starts after the wait gave up still reads them.
    const auto started = std::make_shared<QSemaphore>();
    const auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < threads; ++i) {
        pool->start([started, go] {
            started->release();
            go->acquire();
        });
    }
    const bool allStarted = started->tryAcquire(threads, StartMs);
    go->release(threads);
    return allStarted;
}
