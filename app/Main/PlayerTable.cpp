// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/PlayerTable.h"

#include <new>
#include <numeric>
#include <stdexcept>

std::array<TextColumn *, 12> PlayerTable::textColumns()
{
    return {&NameArr, &CountryArr, &ClubArr,   &PosArr,   &AgeArr, &TalentArr,
            &ZPArr,   &PowerArr,   &HealthArr, &PriceArr, &SVArr,  &TurArr};
}

void PlayerTable::SetNullArray()
{
    for (TextColumn *column : textColumns())
        column->clear();
    // Cleared, a list keeps its room; the next list, or the lack of memory, wants it back.
    SVScore = QList<int32_t>();
    CountryList.clear();
    ClubList.clear();
}

void PlayerTable::reserve(qsizetype players)
{
    try {
        for (TextColumn *column : textColumns())
            column->reserveLike(players);
        reserveScores(players);
    } catch (const std::bad_alloc &) {
        releaseSpare();
    } catch (const std::length_error &) {
        releaseSpare();
    }
}

void PlayerTable::releaseSpare()
{
    try {
        for (TextColumn *column : textColumns()) {
            if (column->hasMuchSpare())
                column->releaseSpare();
        }
        SVScore.squeeze();
    } catch (const std::bad_alloc &) {
        // Giving room back needs room for a moment; without it the room stays.
    }
}

void PlayerTable::reserveScores(qsizetype players)
{
    if (SVScore.capacity() >= players)
        return;
    const qsizetype scores = SVScore.size();
    SVScore.resize(players);
    // Made shorter, a list keeps its room.
    SVScore.resize(scores);
}

void PlayerTable::showAllPlayers()
{
    ViewIdx.resize(size());
    std::iota(ViewIdx.begin(), ViewIdx.end(), 0);
}

QString PlayerTable::ExtractData(QStringView s, uint8_t i)
{
    unsigned slashes = 0;
    QString result;
    for (QChar c : s) {
        if (slashes == i && c != u'/')
            result.append(c);
        if (c == u'/')
            ++slashes;
        if (slashes > i)
            break;
    }
    return result;
}
