// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/ParallelPass.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <immintrin.h>
#endif

static std::thread startStdThread(std::function<void()> work)
{
    return std::thread(std::move(work));
}

static std::atomic<ThreadStart> threadStart = startStdThread;
static std::atomic<int64_t> spinMicroseconds = 100;

namespace {

// Waking a sleeping thread takes a tenth of a millisecond and more on some machines, as long as
// a short pass itself: a thread that waits for a pass that is about to come looks for it a
// while before it sleeps.
template <typename Ready> bool spinUntil(const Ready &ready)
{
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::microseconds(spinMicroseconds.load(std::memory_order_relaxed));
    for (int round = 1;; ++round) {
        if (ready())
            return true;
        if (round % 64 == 0 && std::chrono::steady_clock::now() > until)
            return false;
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
        _mm_pause();
#endif
    }
}

// The calls of one runTogether that its caller waits for.
class Group final
{
public:
    void add() { m_pending.fetch_add(1, std::memory_order_relaxed); }
    void done()
    {
        // Under the lock, so that the caller, which takes it before it returns, cannot end the
        // group while this is still at it.
        const std::lock_guard lock(m_mutex);
        if (m_pending.fetch_sub(1, std::memory_order_acq_rel) == 1)
            m_allDone.notify_all();
    }
    void wait()
    {
        spinUntil([this] { return m_pending.load(std::memory_order_acquire) == 0; });
        std::unique_lock lock(m_mutex);
        m_allDone.wait(lock, [this] { return m_pending.load(std::memory_order_acquire) == 0; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::atomic<int> m_pending = 0;
};

// A task handed to a worker: it calls run(context, index), which never throws.
struct Assignment
{
    void (*run)(void *context, int index) = nullptr;
    void *context = nullptr;
    int index = 0;
    Group *group = nullptr;
};

// A thread kept between passes, waiting for its next task: a load runs a few passes over each
// stretch of the list, and starting their threads anew each time cost more than some passes.
struct Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    Assignment assignment;
    // Whether assignment holds a task, read without the lock while the worker looks for one.
    std::atomic<bool> assigned = false;
    bool retire = false;
    std::thread thread;
};

class WorkerPool final
{
public:
    // Room for every worker there may be, so that keeping one never needs memory.
    WorkerPool()
    {
        m_workers.reserve(MostWorkers);
        m_idle.reserve(MostWorkers);
    }

    // An idle worker, or a new one; nullptr when no thread is to be had.
    Worker *take()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_idle.empty()) {
                Worker *worker = m_idle.back();
                m_idle.pop_back();
                return worker;
            }
            if (m_starting + qsizetype(m_workers.size()) >= MostWorkers)
                return nullptr;
            ++m_starting;
        }
        std::unique_ptr<Worker> worker;
        try {
            worker = std::make_unique<Worker>();
            Worker *const w = worker.get();
            worker->thread = threadStart.load()([this, w] { work(w); });
        } catch (const std::exception &) {
            const std::lock_guard lock(m_mutex);
            --m_starting;
            return nullptr;
        }
        const std::lock_guard lock(m_mutex);
        --m_starting;
        m_workers.push_back(std::move(worker));
        return m_workers.back().get();
    }

    static void assign(Worker *worker, const Assignment &assignment)
    {
        {
            const std::lock_guard lock(worker->mutex);
            worker->assignment = assignment;
            worker->assigned.store(true, std::memory_order_release);
        }
        worker->wake.notify_one();
    }

    // Ends the idle workers, so that the next passes start their threads through the present
    // start: a test that refuses threads then sees every task ask for one.
    void retireIdle()
    {
        std::vector<Worker *> idle;
        {
            const std::lock_guard lock(m_mutex);
            // Cleared, the list keeps its room.
            idle.assign(m_idle.begin(), m_idle.end());
            m_idle.clear();
        }
        for (Worker *worker : idle) {
            {
                const std::lock_guard lock(worker->mutex);
                worker->retire = true;
            }
            worker->wake.notify_one();
            worker->thread.join();
        }
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_workers,
                      [](const std::unique_ptr<Worker> &worker) { return worker->retire; });
    }

private:
    // Enough for the passes that may run at once, each with a thread per core it uses.
    static constexpr qsizetype MostWorkers = 64;

    void work(Worker *worker)
    {
        for (;;) {
            spinUntil([worker] { return worker->assigned.load(std::memory_order_acquire); });
            Assignment assignment;
            {
                std::unique_lock lock(worker->mutex);
                worker->wake.wait(lock, [worker] { return worker->assigned || worker->retire; });
                if (!worker->assigned)
                    return;
                assignment = std::exchange(worker->assignment, Assignment());
                worker->assigned = false;
            }
            assignment.run(assignment.context, assignment.index);
            // Idle again before its caller hears of it, so that the caller's next pass finds it.
            giveBack(worker);
            assignment.group->done();
        }
    }

    void giveBack(Worker *worker)
    {
        const std::lock_guard lock(m_mutex);
        m_idle.push_back(worker);
    }

    std::mutex m_mutex;
    // Every worker, at work or idle; the idle ones also in m_idle.
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker *> m_idle;
    // Workers whose threads are being started, counted against the most.
    qsizetype m_starting = 0;
};

// Kept to the end of the process, whose end stops its waiting threads.
WorkerPool &workerPool()
{
    static WorkerPool *const pool = new WorkerPool;
    return *pool;
}

} // namespace

ThreadStart setThreadStart(ThreadStart start)
{
    const ThreadStart before = threadStart.exchange(start ? start : startStdThread);
    workerPool().retireIdle();
    return before;
}

void setSpinTime(std::chrono::microseconds time)
{
    spinMicroseconds.store(time.count(), std::memory_order_relaxed);
}

void runTogether(int count, const std::function<void(int)> &task)
{
    struct Tasks
    {
        const std::function<void(int)> &task;
        std::vector<std::exception_ptr> errors;

        static void run(void *context, int index)
        {
            Tasks &tasks = *static_cast<Tasks *>(context);
            try {
                tasks.task(index);
            } catch (...) {
                tasks.errors[size_t(index)] = std::current_exception();
            }
        }
    };
    Tasks tasks{task, std::vector<std::exception_ptr>(static_cast<size_t>(std::max(count, 0)))};
    Group group;
    for (int index = 1; index < count; ++index) {
        // Without a thread to spare (std::system_error) or the memory for one (std::bad_alloc)
        // the task runs here; the tasks handed out are still waited for below.
        Worker *worker = workerPool().take();
        if (!worker) {
            Tasks::run(&tasks, index);
            continue;
        }
        group.add();
        WorkerPool::assign(worker, {&Tasks::run, &tasks, index, &group});
    }
    if (count > 0)
        Tasks::run(&tasks, 0);
    group.wait();
    for (const std::exception_ptr &error : tasks.errors) {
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
