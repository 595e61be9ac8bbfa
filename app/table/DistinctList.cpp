// SPDX-License-Identifier: GPL-3.0-or-later
#include "table/DistinctList.h"

#include "table/ParallelPass.h"

#include <QCollator>
#include <QLocale>
#include <QThread>

#include <algorithm>
#include <numeric>
#include <optional>

DistinctList::DistinctList(const TextColumn &values)
    : m_values(&values)
{}

DistinctList &DistinctList::operator=(DistinctList &&other)
{
    m_order = std::move(other.m_order);
    m_listed = std::move(other.m_listed);
    return *this;
}

bool DistinctList::addIndex(int32_t index)
{
    if (size_t(index) < m_listed.size() && m_listed[size_t(index)])
        return false;
    if (size_t(index) >= m_listed.size())
        m_listed.resize(std::max(size_t(index) + 1, m_listed.size() * 3 / 2), 0);
    m_order.push_back(index);
    m_listed[size_t(index)] = 1;
    return true;
}

void DistinctList::truncate(qsizetype count)
{
    while (size() > count) {
        m_listed[size_t(m_order.back())] = 0;
        m_order.pop_back();
    }
}

void DistinctList::clear()
{
    m_order = std::vector<int32_t>();
    m_listed = std::vector<uint8_t>();
}

namespace {

// Thrown inside an ordering that is given up, to leave the sort and the threads at once.
struct OrderingStopped
{};

} // namespace

std::vector<int32_t> DistinctList::sortedOrder(const std::atomic<bool> &stop) const
{
#ifdef Q_OS_WIN
    // Qt's collation keys on Windows (from LCMapStringEx) do not rank as its comparison does.
    constexpr bool UseKeys = false;
#else
    constexpr bool UseKeys = true;
#endif
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    // Each value's collation key is made once; a long list is cut into parts, each keyed and
    // sorted on a thread of its own with a collator of its own, and the parts are then merged.
    std::vector<std::optional<QCollatorSortKey>> keys(m_order.size());
    std::vector<int32_t> order(m_order.size());
    std::iota(order.begin(), order.end(), 0);
    // The collator may rank different texts equal; code units then keep the order fixed.
    const auto beforeBy = [&](const QCollator &collator) {
        return [&](int32_t a, int32_t b) {
            if (stop.load(std::memory_order_relaxed))
                throw OrderingStopped();
            const int ranked = UseKeys ? keys[size_t(a)]->compare(*keys[size_t(b)])
                                       : collator.compare(at(a), at(b));
            return ranked != 0 ? ranked < 0 : at(a) < at(b);
        };
    };
    // Up to eight parts: a list this long comes with a load that had eight threads at work.
    const int parts =
        std::clamp(int(size() >> 16), 1, std::clamp(QThread::idealThreadCount(), 1, 8));
    const auto partStart = [&](int part) { return order.begin() + size() * part / parts; };
    try {
        runTogether(parts, [&](int part) {
            const QCollator collator(russian);
            if (UseKeys) {
                for (auto k = partStart(part); k != partStart(part + 1); ++k) {
                    if (stop.load(std::memory_order_relaxed))
                        throw OrderingStopped();
                    keys[size_t(*k)].emplace(collator.sortKey(at(*k).toString()));
                }
            }
            std::sort(partStart(part), partStart(part + 1), beforeBy(collator));
        });
        const QCollator collator(russian);
        for (int width = 1; width < parts; width *= 2) {
            for (int part = 0; part + width < parts; part += 2 * width) {
                std::inplace_merge(partStart(part), partStart(part + width),
                                   partStart(std::min(part + 2 * width, parts)),
                                   beforeBy(collator));
            }
        }
    } catch (const OrderingStopped &) {
        return {};
    }
    return order;
}
