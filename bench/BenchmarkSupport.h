// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MarketListGenerator.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <map>
#include <string>

// A generated market list of this many players (seed 1, as the generator's command writes it),
// written once per run into a temporary folder.
inline QString generatedListPath(int players, MarketListShape shape = MarketListShape::Usual)
{
    static QTemporaryDir dir;
    static std::map<std::pair<int, MarketListShape>, QString> paths;
    auto found = paths.find({players, shape});
    if (found != paths.end())
        return found->second;
    const QString path =
        dir.filePath(QStringLiteral("list-%1-%2.mkl").arg(players).arg(int(shape)));
    const QString error = writeMarketList(path, players, 1, shape);
    if (!error.isEmpty())
        qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return paths[{players, shape}] = path;
}

// Takes the option --large out of the command line: the benchmarks then add three million
// players, to show that the costs grow linearly. It is left out by default, as writing and
// reading such a list takes a while.
inline bool takeLargeOption(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0) {
            std::memmove(argv + i, argv + i + 1, sizeof(char *) * size_t(argc - i));
            --argc;
            return true;
        }
    }
    return false;
}

// The memory a piece of work adds at its peak: the resident set's high-water mark, reset just
// before the work, less the resident set then. Free heap is given back first, so that blocks
// the work allocates show as new pages rather than hide in memory freed earlier.
class PeakMemory
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
        m_resettable = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
        m_before = statusKilobytes("VmRSS:");
    }

    // Megabytes above the resident set at the start; -1 where the system cannot tell.
    double extraMegabytes() const
    {
        if (!m_resettable)
            return -1;
        return double(statusKilobytes("VmHWM:") - m_before) / 1024.0;
    }

private:
    static long statusKilobytes(const char *field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray text = status.readAll();
        const qsizetype at = text.indexOf(field);
        if (at < 0)
            return 0;
        return text.mid(at + qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }

    bool m_resettable = false;
    long m_before = 0;
};

// Remembers each benchmark's time, so that a baseline can be printed as a ratio at the end.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
                for (const auto &[name, counter] : run.counters)
                    m_counters[run.run_name.str() + "." + name] = counter.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Prints how many times slower the baseline ran than the benchmark, when both ran.
    void printRatio(const std::string &baseline, const std::string &fast) const
    {
        const auto slow = m_times.find(baseline);
        const auto quick = m_times.find(fast);
        if (slow != m_times.end() && quick != m_times.end() && quick->second > 0)
            std::printf("%s / %s: %.1f\n", baseline.c_str(), fast.c_str(),
                        slow->second / quick->second);
    }

    // The same for a counter of both, e.g. their memory.
    void printCounterRatio(const std::string &baseline, const std::string &other,
                           const std::string &counter) const
    {
        const auto base = m_counters.find(baseline + "." + counter);
        const auto that = m_counters.find(other + "." + counter);
        if (base != m_counters.end() && that != m_counters.end() && base->second > 0)
            std::printf("%s / %s, %s: %.2f\n", other.c_str(), baseline.c_str(), counter.c_str(),
                        that->second / base->second);
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_counters;
};
