// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes in as a market list, then the queries on what was read, checking what must hold
// whatever the bytes: only the program's own errors escape, the columns keep one length, and
// every query gives a subset or a reordering of the view, or leaves it alone when it fails.

#include "Main/ColumnSort.h"
#include "Main/MarketListReader.h"
#include "Main/PlayerTable.h"
#include "Main/SalaryPriceFilter.h"
#include "Main/SearchFilter.h"
#include "platform/Errors.h"
#include "table/ParallelPass.h"

#include <QBuffer>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "Invariant failed: %s\n", what);
    std::abort();
}

void check(bool holds, const char *what)
{
    if (!holds)
        fail(what);
}

// The parameters of the queries, taken from the first bytes of the list (line 1, which the
// reader drops), so that a change there moves the queries without changing what is read.
class Parameters
{
public:
    Parameters(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(std::min<size_t>(size, 32))
    {}

    uint8_t next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Small sizes, so that inputs of a few KiB cross the reader's blocks, its stretches, the shares
// of up to three threads and the line limit, which the program's sizes keep from small inputs.
constexpr ReaderSizes FuzzSizes = {.blockBytes = 512,
                                   .stretchBytes = 1024,
                                   .leastShareBytes = 256,
                                   .mostThreads = 3,
                                   .lineLimit = 600};

void load(const QByteArray &bytes, PlayerTable &table)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    MarketListReader reader(buffer, QStringLiteral("fuzz.mkl"), {}, FuzzSizes);
    reader.readHeader();
    reader.readPlayers(table);
}

void checkColumns(const PlayerTable &table)
{
    const qsizetype n = table.size();
    for (const TextColumn *column :
         {&table.NameArr, &table.CountryArr, &table.ClubArr, &table.PosArr, &table.AgeArr,
          &table.TalentArr, &table.ZPArr, &table.PowerArr, &table.HealthArr, &table.PriceArr,
          &table.SVArr, &table.TurArr})
        check(column->size() == n, "every column as long as the score column");
    check(table.CountryList.size() <= n && table.ClubList.size() <= n,
          "no more countries or clubs than players");
}

void checkView(const PlayerTable &table)
{
    std::vector<bool> seen(size_t(table.size()));
    for (int32_t k : table.ViewIdx) {
        check(k >= 0 && k < table.size(), "every view entry a player of the table");
        check(!seen[size_t(k)], "no player twice in the view");
        seen[size_t(k)] = true;
    }
}

// Every entry of after is in before, in the same relative order.
bool isSubsequence(const QList<int32_t> &after, const QList<int32_t> &before)
{
    qsizetype i = 0;
    for (int32_t k : before) {
        if (i < after.size() && after[i] == k)
            ++i;
    }
    return i == after.size();
}

bool isPermutation(QList<int32_t> after, QList<int32_t> before)
{
    std::sort(after.begin(), after.end());
    std::sort(before.begin(), before.end());
    return after == before;
}

QList<int32_t> allPlayers(const PlayerTable &table)
{
    QList<int32_t> all(table.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        all[i] = int32_t(i);
    return all;
}

// A text criterion: empty, or the text of some player, so that it can match.
QString pick(const TextColumn &column, uint8_t byte)
{
    if (byte % 2 == 0 || column.isEmpty())
        return QString();
    return column[(byte / 2) % column.size()].toString();
}

void search(PlayerTable &table, Parameters &p)
{
    SearchTexts texts;
    texts.Pos = pick(table.PosArr, p.next());
    texts.Country = pick(table.CountryArr, p.next());
    texts.Club = pick(table.ClubArr, p.next());
    for (QString *bound : texts.bounds()) {
        const uint8_t byte = p.next();
        // Mostly no bound, the start values kept; else a small one, negative ones too.
        if (byte >= 160)
            *bound = QString::number(int(byte) - 208);
    }
    const bool inFound = p.next() % 2;
    const QList<int32_t> before = table.ViewIdx;
    try {
        searchPlayers(table, texts, inFound);
    } catch (const Error &) {
        check(table.ViewIdx == before, "a failed search leaves the view");
        return;
    }
    check(isSubsequence(table.ViewIdx, inFound ? before : allPlayers(table)),
          "a search keeps a subset in order");
}

void sort(PlayerTable &table, Parameters &p)
{
    const uint8_t byte = p.next();
    const QList<int32_t> before = table.ViewIdx;
    try {
        sortView(table, byte % 14, byte & 0x80);
    } catch (const Error &) {
        check(table.ViewIdx == before, "a failed sort leaves the view");
        return;
    }
    check(isPermutation(table.ViewIdx, before), "a sort reorders the view");
}

void filter(PlayerTable &table, Parameters &p)
{
    const QList<int32_t> before = table.ViewIdx;
    try {
        filterSalaryToPrice(table, p.next() % 11);
    } catch (const Error &) {
        check(table.ViewIdx == before, "a failed filter leaves the view");
        return;
    }
    check(isSubsequence(table.ViewIdx, before), "the filter keeps a subset in order");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The fuzzer's workers share the cores: threads that look long for their next pass would
    // keep the other workers from them.
    setSpinTime(std::chrono::microseconds(5));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    PlayerTable table;
    try {
        load(bytes, table);
    } catch (const Error &) {
        // A refused list keeps the players read before the fault, as the window shows them.
    }
    checkColumns(table);
    table.showAllPlayers();
    checkView(table);

    Parameters p(data, size);
    search(table, p);
    checkView(table);
    sort(table, p);
    checkView(table);
    filter(table, p);
    checkView(table);
    return 0;
}
