#include "ParallelPass.h"

#include <algorithm>
#include <system_error>
#include <thread>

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
    for (int index = 1; index < count; ++index) {
        // Without a thread to spare the task runs here; the others are still joined below.
        try {
            threads.emplace_back(guarded, index);
        } catch (const std::system_error &) {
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
