#include "PlayerTable.h"

#include <numeric>

std::array<TextColumn *, 12> PlayerTable::textColumns()
{
    return {&NameArr, &CountryArr, &ClubArr,   &PosArr,   &AgeArr, &TalentArr,
            &ZPArr,   &PowerArr,   &HealthArr, &PriceArr, &SVArr,  &TurArr};
}

void PlayerTable::SetNullArray()
{
    for (TextColumn *column : textColumns())
        column->clear();
    SVScore.clear();
    CountryList.clear();
    ClubList.clear();
}

void PlayerTable::SetAddArray()
{
    for (TextColumn *column : textColumns())
        column->append();
    SVScore.append(0);
}

void PlayerTable::reserve(qsizetype players)
{
    for (TextColumn *column : textColumns())
        column->reserveLike(players);
    SVScore.reserve(players);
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
