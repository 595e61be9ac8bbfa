// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/IntegerConversion.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// An allocator whose resize leaves new elements uninitialised: the reader writes every one of
// them, and zeroing a hundred megabytes first would cost a pass of its own.
template <typename T> struct UninitializedAllocator : std::allocator<T>
{
    UninitializedAllocator() = default;
    template <typename U> UninitializedAllocator(const UninitializedAllocator<U> &) noexcept {}
    template <typename U> struct rebind
    {
        using other = UninitializedAllocator<U>;
    };
    template <typename U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <typename U, typename... Args> void construct(U *p, Args &&...args)
    {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

template <typename T> using RawVector = std::vector<T, UninitializedAllocator<T>>;

// Texts one after another in one character buffer, so a million short texts cost their
// characters and four bytes each instead of a heap block each.
class TextPool final
{
public:
    qsizetype size() const { return qsizetype(m_ends.size()); }
    size_t charCount() const { return m_chars.size(); }

    QStringView operator[](qsizetype i) const
    {
        const uint32_t begin = i == 0 ? 0 : m_ends[size_t(i - 1)];
        return QStringView(m_chars.data() + begin, qsizetype(m_ends[size_t(i)] - begin));
    }

    // Both keep the pool as it was when memory runs out.
    void append(QStringView text);
    // Appends a text of at most most characters that write appends to the characters itself,
    // without a copy of its own first.
    template <typename Write> void appendWritten(size_t most, const Write &write)
    {
        const size_t begin = m_chars.size();
        checkCapacity(begin + most);
        try {
            write(m_chars);
            m_ends.push_back(uint32_t(m_chars.size()));
        } catch (...) {
            m_chars.resize(begin);
            throw;
        }
    }
    void truncate(qsizetype count);
    void clear();
    void reserve(size_t texts, size_t chars);
    // Room for this many more, growing by half at least so that adding stays linear.
    void reserveMore(size_t texts, size_t chars);
    void releaseSpare();
    // Whether much more room is held than used.
    bool hasMuchSpare() const;
    // Room for count more texts of chars characters in all, at the end: the caller writes the
    // characters, and each text's end counted from the first character of the room.
    struct Room
    {
        char16_t *chars;
        uint32_t *ends;
        uint32_t base;
    };
    Room appendRoom(qsizetype count, size_t chars);

private:
    // Throws when the pool's ends could no longer count this many characters.
    static void checkCapacity(size_t chars);

    RawVector<char16_t> m_chars;
    RawVector<uint32_t> m_ends;
};

// One column of the player table: a text per player, kept in the form that suits the column.
// Plain texts are held as they are. A column of repeating values keeps each once and an
// index per player. A column of numbers keeps the number itself when its text is the number's
// usual form ("7", never "007", " 7", "+7" or "-0") and small; any other text is kept as it is.
// Whatever the form, the column gives back each text exactly as stored.
class TextColumn final
{
public:
    enum class Kind
    {
        Plain,
        Distinct,
        Number
    };

    explicit TextColumn(Kind kind = Kind::Plain)
        : m_kind(kind)
    {}

    Kind kind() const { return m_kind; }
    qsizetype size() const
    {
        return m_kind == Kind::Plain ? m_texts.size() : qsizetype(m_slots.size());
    }
    bool isEmpty() const { return size() == 0; }

    // The view stays valid until the column changes.
    QStringView operator[](qsizetype i) const
    {
        if (m_kind == Kind::Plain)
            return m_texts[i];
        const int32_t slot = m_slots[size_t(i)];
        if (m_kind == Kind::Distinct)
            return m_texts[slot];
        if (slot >= 0)
            return numberText(slot);
        return slot == EmptySlot ? QStringView() : m_texts[-1 - slot];
    }

    // What toInt32(column[i]) gives, throwing the same ConversionError; without reading the
    // text for a number kept as a number.
    int32_t number(qsizetype i) const
    {
        if (m_kind == Kind::Number) {
            const int32_t slot = m_slots[size_t(i)];
            if (slot >= 0)
                return slot;
        }
        return toInt32((*this)[i]);
    }
    // For a column of distinct values: the position of entry i's text among distinctValue(),
    // in the order the texts were first met.
    int32_t index(qsizetype i) const { return m_slots[size_t(i)]; }
    qsizetype distinctCount() const { return m_kind == Kind::Distinct ? m_texts.size() : 0; }
    QStringView distinctValue(qsizetype k) const { return m_texts[k]; }
    // The rank of each distinct value by the sort's order, made by make() once and kept while
    // no value is added: the values do not change, so neither does their order.
    template <typename Make> const std::vector<uint32_t> &distinctRanks(const Make &make) const
    {
        if (m_ranks.size() != size_t(distinctCount()))
            m_ranks = make();
        return m_ranks;
    }

    void clear();
    // Makes room for this many entries as long as the present ones on average.
    void reserveLike(qsizetype entries);
    // Room for this many more entries of chars characters in all (the latter for plain texts).
    void reserveMore(qsizetype entries, size_t chars);
    // Gives back the room made beyond the present entries.
    void releaseSpare();
    bool hasMuchSpare() const;

    // The numbers below this are kept as numbers when written in their usual form.
    static constexpr int32_t KeptNumbers = 100000;
    static constexpr int32_t EmptySlot = INT32_MIN;
    // The usual text of 0 <= n < KeptNumbers, from a table shared by every column.
    static QStringView numberText(int32_t n)
    {
        const qsizetype digits = 1 + (n >= 10) + (n >= 100) + (n >= 1000) + (n >= 10000);
        return QStringView(s_numberTexts + size_t(n) * NumberWidth, digits);
    }
    // The number a text stands for when it is the usual form of one below KeptNumbers; -1 else.
    template <typename Unit> static int32_t keptNumber(const Unit *text, qsizetype size)
    {
        if (size == 0 || size > 5 || (text[0] == '0' && size > 1))
            return -1;
        int32_t value = 0;
        for (qsizetype i = 0; i < size; ++i) {
            const unsigned digit = unsigned(text[i]) - unsigned('0');
            if (digit > 9)
                return -1;
            value = value * 10 + int32_t(digit);
        }
        return value;
    }

    // For the reader, which fills many entries at once from its worker threads.
    // Plain: room for count texts of chars characters in all.
    TextPool::Room appendTexts(qsizetype count, size_t chars);
    // Distinct and Number: room for count slots. A slot is the index of a distinct value, or a
    // kept number, or EmptySlot for the empty text, or -1 - k for the k-th text of
    // exceptionTexts().
    int32_t *appendSlots(qsizetype count);
    // Distinct: the index of the value, or -1 when the column does not hold it. Reading only,
    // so threads may look values up side by side while no one adds any.
    int32_t findDistinct(QStringView value, size_t hash) const;
    // Distinct: starts reading where the value of this hash is looked for, so that looking up
    // many values in turn does not wait on memory for each.
    void prefetchDistinct(size_t hash) const
    {
#if defined(__GNUC__)
        const std::vector<DistinctSlot> &part = m_distinctIndex[indexPart(hash)];
        if (!part.empty())
            __builtin_prefetch(&part[hash & (part.size() - 1)]);
#else
        Q_UNUSED(hash);
#endif
    }
    // Distinct: values to add, a list of them: qHash of each, and the index of each that the
    // column holds already, -1 for one that it may lack (and for those past the end of known).
    struct NewValues
    {
        const TextPool *texts;
        const std::vector<size_t> *hashes;
        const std::vector<int32_t> *known;
    };
    // Distinct: adds the values of the lists, list after list and each in its order, those the
    // column lacks as new distinct values, and gives the index of each value, list by list.
    // Threads share the work by parts of the index. When memory runs out, the column gives back
    // no index and holds what it held, and at most some of the new values.
    std::vector<std::vector<int32_t>> addDistinctValues(const std::vector<NewValues> &lists);
    // Number: the texts that are kept as texts.
    TextPool &exceptionTexts()
    {
        return m_texts;
    }

private:
    // The phases of addDistinctValues, in TextColumn.cpp.
    friend class DistinctValuesAdding;

    static constexpr size_t NumberWidth = 5;
    static const char16_t *const s_numberTexts;

    // Distinct: open-addressed tables of positions in m_texts (-1 for none), with the lower half
    // of each text's hash to pass over most other texts unread: a million distinct values cost a
    // few bytes each rather than a hashed copy of each. The values are cut by their hashes into
    // parts of a table each, so that threads may add values to different parts side by side.
    struct DistinctSlot
    {
        uint32_t check;
        int32_t index;
    };
    static constexpr int IndexParts = 16;
    // The part is told by the top bits of the lower half, the slot within it by the low bits.
    static size_t indexPart(size_t hash)
    {
        return size_t(uint32_t(hash) >> 28);
    }
    // Makes the part's table hold at least this many values at most half full.
    void growDistinctIndex(size_t part, size_t values);
    // Where the value of this hash lies in its part, or the free slot it would take.
    size_t distinctSlotOf(QStringView value, size_t hash) const;

    Kind m_kind;
    // Plain: the texts; Distinct: the distinct values; Number: the texts kept as texts.
    TextPool m_texts;
    RawVector<int32_t> m_slots;
    std::array<std::vector<DistinctSlot>, IndexParts> m_distinctIndex;
    std::array<size_t, IndexParts> m_distinctCounts{};
    mutable std::vector<uint32_t> m_ranks;
};
