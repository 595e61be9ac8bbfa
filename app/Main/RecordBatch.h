// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table/TextColumn.h"

#include <QString>
#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

class PlayerTable;

// The record lines of one stretch of a market list, cut on their bytes and turned into the
// forms the player table keeps, without touching the table: stretches are read side by side
// on worker threads and then added to the table one after another, in order.
class RecordBatch final
{
public:
    enum class Failure
    {
        None,
        // An ability field that is no whole number; failureText() says which.
        Conversion,
        LineTooLong,
        // Anything else thrown while reading, kept in exception().
        Exception
    };

    // Only the decoded fields differ between the encodings.
    explicit RecordBatch(bool utf8);

    // Reads the lines of [begin, end), which starts at a line's start and holds whole lines
    // (the last one may end at end without a line feed), stopping at the first bad line.
    // Never throws: a failure is kept for the one who adds the batch to the table. Each new
    // name, country, club and position is looked up in the table, which no one may change
    // meanwhile, so that adding the batch only has to add what the table lacks.
    void read(const char *begin, const char *end, qsizetype maxLineBytes, const PlayerTable &table);

    // The players read, which are the lines read before any failure.
    qsizetype players() const { return qsizetype(m_rows.size()); }
    Failure failure() const { return m_failure; }
    const QString &failureText() const { return m_failureText; }
    std::exception_ptr exception() const { return m_exception; }

    // Where the players of a batch go in the table.
    struct Placement
    {
        TextPool::Room sv;
        std::array<int32_t *, 11> cells;
        int32_t *scores;
        std::array<std::vector<int32_t>, 4> distinctIndex;
        std::array<int32_t, 7> exceptionBases;
    };

    // Adds the players of the batches, in their order, to the table after those it holds, their
    // texts still to be filled in, and the new names, countries and clubs to its distinct
    // values and lists. When memory runs out, the table and its lists stay as they were, but
    // for distinct values that no player names.
    static std::vector<Placement> place(PlayerTable &table,
                                        const std::vector<const RecordBatch *> &batches);
    // Writes the players into their place; the batches of one stretch may do it side by side.
    void fill(const Placement &placement) const;

private:
    // The cells of one player: name, country, club and position, then the numbers of age,
    // talent, salary, power, health, price and "Тур"; the score; where the abilities end.
    struct Row
    {
        std::array<int32_t, 11> cells;
        int32_t score;
        uint32_t svEnd;
    };
    static constexpr int DistinctColumns = 4;
    // Which of the distinct columns have their values checked into the table's lists.
    static constexpr int NameDistinct = 0;
    static constexpr int CountryDistinct = 1;
    static constexpr int ClubDistinct = 2;
    static constexpr int NumberColumns = 7;

    // The distinct texts of one column met in the batch, found by their bytes.
    class DistinctBytes
    {
    public:
        // Empties the batch's texts; they are looked up in this column of the table.
        void clear(const TextColumn *column);
        // The index of the text of these bytes in texts(), decoding and adding it when new.
        // The hash of the bytes, after asking the processor for the slot it leads to.
        uint64_t prefetch(const char *bytes, uint32_t size) const;
        int32_t indexOf(const char *bytes, uint32_t size, uint64_t hash, RecordBatch &batch);
        const TextPool &texts() const { return m_texts; }
        // qHash of each of texts(), worked out on the reading thread.
        const std::vector<size_t> &hashes() const { return m_hashes; }
        // The index of each of texts() in the table's column, -1 where the column lacks it.
        const std::vector<int32_t> &known() const { return m_known; }
        // Finds each of texts() in the table's column, for known().
        void lookUpInTable();
        // Doubles the slots, to at least atLeast.
        void grow(size_t atLeast = 0);

    private:
        struct Slot
        {
            const char *bytes;
            uint32_t size;
            int32_t index;
        };
        std::vector<Slot> m_slots;
        TextPool m_texts;
        std::vector<size_t> m_hashes;
        std::vector<int32_t> m_known;
        const TextColumn *m_column = nullptr;
    };

    void clear(const PlayerTable &table);
    // Makes room in the table for the players of the batches, so that placing them moves nothing.
    static void reserve(PlayerTable &table, const std::vector<const RecordBatch *> &batches);
    bool readRecord(const char *const *starts, const char *const *ends);
    // Appends the text of the bytes to the characters; returns how many were added.
    size_t decode(RawVector<char16_t> &to, const char *bytes, size_t size);
    QString decoded(const char *bytes, size_t size);
    int32_t numberSlot(int column, const char *bytes, size_t size);

    bool m_utf8;
    QStringDecoder m_decoder;
    std::vector<Row> m_rows;
    RawVector<char16_t> m_svChars;
    std::array<DistinctBytes, DistinctColumns> m_distinct;
    std::array<TextPool, NumberColumns> m_exceptions;
    Failure m_failure = Failure::None;
    QString m_failureText;
    std::exception_ptr m_exception;
};
