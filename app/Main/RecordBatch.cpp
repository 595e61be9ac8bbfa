// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/RecordBatch.h"

#include "Main/IntegerConversion.h"
#include "Main/PlayerTable.h"
#include "platform/Errors.h"
#include "platform/Windows1251.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

// MERCAT_NO_SIMD builds the plain loop of processors without SSE2 here too, to test it.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(MERCAT_NO_SIMD)
#include <emmintrin.h>
#define MERCAT_SSE2 1
#endif

namespace {

// The fields of a record line that the table keeps, and where the abilities are.
constexpr std::array<int, 4> DistinctFields = {1, 2, 3, 4};
constexpr std::array<int, 7> NumberFields = {5, 6, 7, 8, 9, 11, 22};
constexpr int FirstAbilityField = 12;
constexpr int FieldCount = 23;

constexpr std::array<std::u16string_view, 10> AbilityLetters = {u"у", u"т", u"р",  u"п", u"н",
                                                                u"д", u"о", u"вг", u"с", u"ф"};

// Finds the field separators "/" and the line feeds of a stretch, sixteen bytes at a time where
// the processor allows.
class SeparatorScanner final
{
public:
    SeparatorScanner(const char *begin, const char *end)
        : m_block(begin)
        , m_end(end)
    {
        if (m_block < m_end)
            load();
    }

    // The next separator, or end when there is none.
    const char *next()
    {
#ifdef MERCAT_SSE2
        while (m_mask == 0) {
            m_block += 16;
            if (m_block >= m_end)
                return m_end;
            load();
        }
        const char *found = m_block + std::countr_zero(m_mask);
        m_mask &= m_mask - 1;
        return found;
#else
        while (m_block < m_end && *m_block != '/' && *m_block != '\n')
            ++m_block;
        return m_block < m_end ? m_block++ : m_end;
#endif
    }

private:
    void load()
    {
#ifdef MERCAT_SSE2
        const qsizetype left = m_end - m_block;
        __m128i bytes;
        if (left >= 16) {
            bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(m_block));
        } else {
            alignas(16) char tail[16] = {};
            std::memcpy(tail, m_block, size_t(left));
            bytes = _mm_load_si128(reinterpret_cast<const __m128i *>(tail));
        }
        const __m128i separators = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/')),
                                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        m_mask = unsigned(_mm_movemask_epi8(separators));
        if (left < 16)
            m_mask &= (1u << left) - 1;
#endif
    }

    const char *m_block;
    const char *m_end;
    unsigned m_mask = 0;
};

// toInt32 on the bytes: a whole number is ASCII in both encodings, so the bytes decide alike.
bool parseLevel(const char *text, size_t size, int32_t &level)
{
    // Nearly every level has one or two digits: read without a loop, whose length the
    // processor cannot foresee.
    if (size - 1 < 2) {
        const unsigned first = unsigned(uint8_t(text[0])) - unsigned('0');
        const unsigned last = unsigned(uint8_t(text[size - 1])) - unsigned('0');
        if (first <= 9 && last <= 9) {
            level = int32_t(size == 1 ? first : first * 10 + last);
            return true;
        }
    }
    size_t i = 0;
    while (i < size && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == size)
        return false;
    int64_t value = 0;
    for (; i < size; ++i) {
        const unsigned digit = unsigned(uint8_t(text[i])) - unsigned('0');
        if (digit > 9)
            return false;
        value = value * 10 + digit;
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return false;
    level = int32_t(value);
    return true;
}

uint64_t hashBytes(const char *bytes, size_t size)
{
    uint64_t hash = 0x9E3779B97F4A7C15ULL ^ size;
    const char *const end = bytes + size;
    for (; end - bytes > 8; bytes += 8) {
        uint64_t word;
        std::memcpy(&word, bytes, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
        hash ^= hash >> 32;
    }
    // The last one to eight bytes in loads of a fixed size, overlapping the bytes before where
    // there are some: a copy of a varying size calls memcpy and stalls the load that follows.
    uint64_t word = 0;
    if (size >= 8) {
        std::memcpy(&word, end - 8, 8);
    } else if (size >= 4) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, bytes, 4);
        std::memcpy(&high, end - 4, 4);
        word = low | uint64_t(high) << 32;
    } else if (size > 0) {
        word = uint64_t(uint8_t(bytes[0])) | uint64_t(uint8_t(bytes[size / 2])) << 8 |
               uint64_t(uint8_t(end[-1])) << 16;
    }
    hash = (hash ^ word) * 0xC4CEB9FE1A85EC53ULL;
    return hash ^ (hash >> 29);
}

// Windows-1251 by a table of all 256 bytes, without a branch for the lower half.
const std::array<char16_t, 256> &windows1251Table()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> units{};
        for (int byte = 0; byte < 256; ++byte)
            units[size_t(byte)] = Windows1251::toUnicode(uchar(byte));
        return units;
    }();
    return table;
}

} // namespace

RecordBatch::RecordBatch(bool utf8)
    : m_utf8(utf8)
{
    if (utf8) {
        m_decoder =
            QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    }
    windows1251Table();
}

namespace {

// The columns of repeating texts, of a table to change or only to read.
template <typename Table> auto distinctColumns(Table &table)
{
    return std::array{&table.NameArr, &table.CountryArr, &table.ClubArr, &table.PosArr};
}

std::array<TextColumn *, 7> numberColumns(PlayerTable &table)
{
    return {&table.AgeArr,    &table.TalentArr, &table.ZPArr, &table.PowerArr,
            &table.HealthArr, &table.PriceArr,  &table.TurArr};
}

} // namespace

void RecordBatch::clear(const PlayerTable &table)
{
    m_rows.clear();
    m_svChars.clear();
    const std::array<const TextColumn *, DistinctColumns> columns = distinctColumns(table);
    for (int d = 0; d < DistinctColumns; ++d)
        m_distinct[size_t(d)].clear(columns[size_t(d)]);
    for (TextPool &texts : m_exceptions)
        texts.clear();
    m_failure = Failure::None;
    m_failureText.clear();
    m_exception = nullptr;
}

size_t RecordBatch::decode(RawVector<char16_t> &to, const char *bytes, size_t size)
{
    const size_t at = to.size();
    // Neither encoding needs more UTF-16 units than it has bytes.
    to.resize(at + size);
    char16_t *out = to.data() + at;
    if (m_utf8) {
        QChar *end = m_decoder.appendToBuffer(reinterpret_cast<QChar *>(out),
                                              QByteArrayView(bytes, qsizetype(size)));
        to.resize(size_t(reinterpret_cast<char16_t *>(end) - to.data()));
    } else {
        const std::array<char16_t, 256> &table = windows1251Table();
        for (size_t i = 0; i < size; ++i)
            out[i] = table[uint8_t(bytes[i])];
    }
    return to.size() - at;
}

QString RecordBatch::decoded(const char *bytes, size_t size)
{
    RawVector<char16_t> units;
    decode(units, bytes, size);
    return QString(reinterpret_cast<const QChar *>(units.data()), qsizetype(units.size()));
}

void RecordBatch::DistinctBytes::clear(const TextColumn *column)
{
    // The slots keep their number: the next stretch likely meets as many texts as this one.
    std::fill(m_slots.begin(), m_slots.end(), Slot{nullptr, 0, -1});
    m_texts.clear();
    m_hashes.clear();
    m_known.clear();
    m_column = column;
}

// Looked up all at once, each a few texts ahead of its turn: the table is far larger than the
// processor's cache, and waiting on memory for each text in turn would cost most of the time.
void RecordBatch::DistinctBytes::lookUpInTable()
{
    constexpr size_t Ahead = 16;
    const size_t count = m_hashes.size();
    m_known.resize(count);
    for (size_t k = 0; k < count; ++k) {
        if (k + Ahead < count)
            m_column->prefetchDistinct(m_hashes[k + Ahead]);
        m_known[k] = m_column->findDistinct(m_texts[qsizetype(k)], m_hashes[k]);
    }
}

void RecordBatch::DistinctBytes::grow(size_t atLeast)
{
    std::vector<Slot> old(std::max<size_t>({64, m_slots.size() * 2, std::bit_ceil(atLeast)}),
                          Slot{nullptr, 0, -1});
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot &slot : old) {
        if (slot.index < 0)
            continue;
        size_t at = hashBytes(slot.bytes, slot.size) & mask;
        while (m_slots[at].index >= 0)
            at = (at + 1) & mask;
        m_slots[at] = slot;
    }
}

uint64_t RecordBatch::DistinctBytes::prefetch(const char *bytes, uint32_t size) const
{
    const uint64_t hash = hashBytes(bytes, size);
#if defined(__GNUC__)
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
#endif
    return hash;
}

int32_t RecordBatch::DistinctBytes::indexOf(const char *bytes, uint32_t size, uint64_t hash,
                                            RecordBatch &batch)
{
    if (size_t(m_texts.size()) * 2 >= m_slots.size())
        grow();
    const size_t mask = m_slots.size() - 1;
    size_t at = hash & mask;
    for (;; at = (at + 1) & mask) {
        const Slot &slot = m_slots[at];
        if (slot.index < 0)
            break;
        if (slot.size == size && std::memcmp(slot.bytes, bytes, size) == 0)
            return slot.index;
    }
    const int32_t index = int32_t(m_texts.size());
    m_texts.appendWritten(size,
                          [&](RawVector<char16_t> &chars) { batch.decode(chars, bytes, size); });
    try {
        m_hashes.push_back(qHash(m_texts[index]));
    } catch (...) {
        m_texts.truncate(index);
        throw;
    }
    m_slots[at] = {bytes, size, index};
    return index;
}

int32_t RecordBatch::numberSlot(int column, const char *bytes, size_t size)
{
    const int32_t kept = TextColumn::keptNumber(bytes, qsizetype(size));
    if (kept >= 0)
        return kept;
    if (size == 0)
        return TextColumn::EmptySlot;
    TextPool &texts = m_exceptions[size_t(column)];
    texts.appendWritten(size, [&](RawVector<char16_t> &chars) { decode(chars, bytes, size); });
    return -int32_t(texts.size());
}

// The abilities are checked first, so a bad line adds nothing.
bool RecordBatch::readRecord(const char *const *starts, const char *const *ends)
{
    // The slots of the distinct texts are fetched while the numbers are read.
    std::array<uint64_t, DistinctColumns> hashes;
    for (int d = 0; d < DistinctColumns; ++d) {
        const int f = DistinctFields[size_t(d)];
        hashes[size_t(d)] =
            m_distinct[size_t(d)].prefetch(starts[f], uint32_t(ends[f] - starts[f]));
    }
    std::array<int32_t, 10> levels;
    int64_t score = 0;
    for (int a = 0; a < 10; ++a) {
        const int f = FirstAbilityField + a;
        const size_t size = size_t(ends[f] - starts[f]);
        if (!parseLevel(starts[f], size, levels[size_t(a)])) {
            try {
                levels[size_t(a)] = toInt32(decoded(starts[f], size));
            } catch (const ConversionError &error) {
                m_failure = Failure::Conversion;
                m_failureText = error.text();
                return false;
            }
        }
        if (levels[size_t(a)] > 20)
            score += int64_t(levels[size_t(a)]) - 20;
    }

    Row row;
    for (int a = 0; a < 10; ++a) {
        if (levels[size_t(a)] <= 20)
            continue;
        const int f = FirstAbilityField + a;
        const std::u16string_view letters = AbilityLetters[size_t(a)];
        m_svChars.insert(m_svChars.end(), letters.begin(), letters.end());
        // The level passed as a whole number, so its bytes are ASCII.
        m_svChars.insert(m_svChars.end(), starts[f], ends[f]);
    }
    row.svEnd = uint32_t(m_svChars.size());
    row.score = int32_t(std::min<int64_t>(score, INT32_MAX));
    for (int d = 0; d < DistinctColumns; ++d) {
        const int f = DistinctFields[size_t(d)];
        row.cells[size_t(d)] = m_distinct[size_t(d)].indexOf(
            starts[f], uint32_t(ends[f] - starts[f]), hashes[size_t(d)], *this);
    }
    for (int n = 0; n < NumberColumns; ++n) {
        const int f = NumberFields[size_t(n)];
        row.cells[size_t(DistinctColumns + n)] =
            numberSlot(n, starts[f], size_t(ends[f] - starts[f]));
    }
    m_rows.push_back(row);
    return true;
}

void RecordBatch::read(const char *begin, const char *end, qsizetype maxLineBytes,
                       const PlayerTable &table)
{
    clear(table);
    try {
        // Texts larger than the batch itself cannot come of it.
        if (size_t(end - begin) > std::numeric_limits<uint32_t>::max())
            throw std::length_error("batch");
        m_rows.reserve(size_t(end - begin) / 64);
        m_svChars.reserve(size_t(end - begin) / 8);
        SeparatorScanner scanner(begin, end);
        std::array<const char *, FieldCount> starts;
        std::array<const char *, FieldCount> ends;
        for (const char *line = begin; line < end;) {
            int field = 0;
            const char *fieldStart = line;
            const char *separator;
            for (;;) {
                separator = scanner.next();
                if (separator == end || *separator == '\n')
                    break;
                if (field < FieldCount) {
                    starts[size_t(field)] = fieldStart;
                    ends[size_t(field)] = separator;
                }
                ++field;
                fieldStart = separator + 1;
            }
            const char *lineEnd = separator;
            if (lineEnd > line && lineEnd[-1] == '\r')
                --lineEnd;
            for (; field < FieldCount; ++field) {
                starts[size_t(field)] = fieldStart;
                ends[size_t(field)] = lineEnd;
                fieldStart = lineEnd;
            }
            if (lineEnd - line > maxLineBytes) {
                m_failure = Failure::LineTooLong;
                break;
            }
            if (!readRecord(starts.data(), ends.data()))
                break;
            line = separator == end ? end : separator + 1;
        }
        for (DistinctBytes &distinct : m_distinct)
            distinct.lookUpInTable();
    } catch (...) {
        m_failure = Failure::Exception;
        m_exception = std::current_exception();
    }
}

void RecordBatch::reserve(PlayerTable &table, const std::vector<const RecordBatch *> &batches)
{
    qsizetype players = 0;
    size_t svChars = 0;
    for (const RecordBatch *batch : batches) {
        players += batch->players();
        if (batch->players() > 0) {
            svChars += batch->m_rows.back().svEnd;
        }
    }
    table.SVArr.reserveMore(players, svChars);
    for (TextColumn *column : distinctColumns(table))
        column->reserveMore(players, 0);
    for (TextColumn *column : numberColumns(table))
        column->reserveMore(players, 0);
    if (table.SVScore.capacity() < table.SVScore.size() + players)
        table.reserveScores(
            std::max(table.SVScore.size() + players, table.SVScore.capacity() * 3 / 2));
}

std::vector<RecordBatch::Placement>
RecordBatch::place(PlayerTable &table, const std::vector<const RecordBatch *> &batches)
{
    reserve(table, batches);
    const std::array<TextColumn *, DistinctColumns> distinct = distinctColumns(table);
    const std::array<TextColumn *, NumberColumns> numbers = numberColumns(table);
    const qsizetype countries = table.CountryList.size();
    const qsizetype clubs = table.ClubList.size();
    std::array<qsizetype, NumberColumns> exceptionCounts;
    for (int n = 0; n < NumberColumns; ++n)
        exceptionCounts[size_t(n)] = numbers[size_t(n)]->exceptionTexts().size();
    std::vector<Placement> placements(batches.size());

    // Everything that can fail comes first; the room taken after it is reserved already.
    try {
        for (int n = 0; n < NumberColumns; ++n) {
            TextPool &texts = numbers[size_t(n)]->exceptionTexts();
            for (size_t b = 0; b < batches.size(); ++b) {
                placements[b].exceptionBases[size_t(n)] = int32_t(texts.size());
                const TextPool &own = batches[b]->m_exceptions[size_t(n)];
                for (qsizetype k = 0; k < own.size(); ++k)
                    texts.append(own[k]);
            }
        }
        // The reading threads found most texts in the table already; the others of all batches
        // are added at once. New countries and clubs are checked into their lists, which hold
        // what the columns hold, in the order the columns took them.
        for (int d = 0; d < DistinctColumns; ++d) {
            std::vector<TextColumn::NewValues> values;
            for (const RecordBatch *batch : batches) {
                const DistinctBytes &texts = batch->m_distinct[size_t(d)];
                values.push_back({&texts.texts(), &texts.hashes(), &texts.known()});
            }
            TextColumn &column = *distinct[size_t(d)];
            const qsizetype before = column.distinctCount();
            std::vector<std::vector<int32_t>> indices = column.addDistinctValues(values);
            for (size_t b = 0; b < batches.size(); ++b)
                placements[b].distinctIndex[size_t(d)] = std::move(indices[b]);
            DistinctList *list = d == CountryDistinct ? &table.CountryList
                                 : d == ClubDistinct  ? &table.ClubList
                                                      : nullptr;
            for (qsizetype k = before; list && k < column.distinctCount(); ++k)
                list->addIndex(int32_t(k));
        }
    } catch (...) {
        for (int n = 0; n < NumberColumns; ++n)
            numbers[size_t(n)]->exceptionTexts().truncate(exceptionCounts[size_t(n)]);
        table.CountryList.truncate(countries);
        table.ClubList.truncate(clubs);
        throw;
    }

    for (size_t b = 0; b < batches.size(); ++b) {
        const qsizetype players = batches[b]->players();
        if (players == 0)
            continue;
        Placement &placement = placements[b];
        placement.sv = table.SVArr.appendTexts(players, batches[b]->m_rows.back().svEnd);
        for (int d = 0; d < DistinctColumns; ++d)
            placement.cells[size_t(d)] = distinct[size_t(d)]->appendSlots(players);
        for (int n = 0; n < NumberColumns; ++n)
            placement.cells[size_t(DistinctColumns + n)] = numbers[size_t(n)]->appendSlots(players);
        const qsizetype scoreBase = table.SVScore.size();
        table.SVScore.resize(scoreBase + players);
        placement.scores = table.SVScore.data() + scoreBase;
    }
    return placements;
}

void RecordBatch::fill(const Placement &placement) const
{
    const qsizetype players = this->players();
    if (players == 0)
        return;
    std::copy(m_svChars.begin(), m_svChars.begin() + m_rows.back().svEnd, placement.sv.chars);
    for (qsizetype i = 0; i < players; ++i) {
        const Row &row = m_rows[size_t(i)];
        placement.sv.ends[i] = placement.sv.base + row.svEnd;
        placement.scores[i] = row.score;
    }
    for (int d = 0; d < DistinctColumns; ++d) {
        const std::vector<int32_t> &index = placement.distinctIndex[size_t(d)];
        int32_t *cells = placement.cells[size_t(d)];
        for (qsizetype i = 0; i < players; ++i)
            cells[i] = index[size_t(m_rows[size_t(i)].cells[size_t(d)])];
    }
    for (int n = 0; n < NumberColumns; ++n) {
        const int32_t base = placement.exceptionBases[size_t(n)];
        int32_t *cells = placement.cells[size_t(DistinctColumns + n)];
        for (qsizetype i = 0; i < players; ++i) {
            const int32_t cell = m_rows[size_t(i)].cells[size_t(DistinctColumns + n)];
            cells[i] = cell >= 0 || cell == TextColumn::EmptySlot ? cell : cell - base;
        }
    }
}
