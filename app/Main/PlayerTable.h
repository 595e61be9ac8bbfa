// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "table/DistinctList.h"
#include "table/TextColumn.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

// The players of one market list as parallel columns indexed by player index (0 for the
// first record line), the view the grid shows, and the state the grid leaves for queries.
class PlayerTable final
{
public:
    // Names, countries, clubs and positions repeat: each distinct text is kept once. The numbers
    // are kept as numbers where their texts allow it.
    TextColumn NameArr{TextColumn::Kind::Distinct};
    TextColumn CountryArr{TextColumn::Kind::Distinct};
    TextColumn ClubArr{TextColumn::Kind::Distinct};
    TextColumn PosArr{TextColumn::Kind::Distinct};
    TextColumn AgeArr{TextColumn::Kind::Number};
    TextColumn TalentArr{TextColumn::Kind::Number};
    TextColumn ZPArr{TextColumn::Kind::Number};
    TextColumn PowerArr{TextColumn::Kind::Number};
    TextColumn HealthArr{TextColumn::Kind::Number};
    TextColumn PriceArr{TextColumn::Kind::Number};
    TextColumn SVArr;
    TextColumn TurArr{TextColumn::Kind::Number};
    QList<int32_t> SVScore;

    // Entry k is the player shown in grid row k + 1.
    QList<int32_t> ViewIdx;
    QList<int32_t> FoundIdx;
    QList<int32_t> SortTmp;

    // They share their texts with the columns, whose distinct values they are.
    DistinctList CountryList{CountryArr};
    DistinctList ClubList{ClubArr};

    int32_t MouseCol = 0;
    int32_t MouseRow = 0;
    bool HeaderHit = false;
    bool SortUp = false;

    qsizetype size() const { return SVScore.size(); }

    // Empties the columns and the distinct lists; the view and the grid state stay.
    void SetNullArray();
    // Players come in through RecordBatch::place, which does what SetAddArray, CheckCountry
    // and CheckClub do for one player, for a whole stretch of the list at once.

    // Makes room for this many players, judging the texts by those already held. Only a hint:
    // when the memory is not there, nothing is reserved and nothing fails.
    void reserve(qsizetype players);
    // Gives back room held beyond the players, where it is much.
    void releaseSpare();
    // Room for this many scores, or std::bad_alloc. Not QList::reserve, which in Qt 6.4 writes
    // through the null pointer of an allocation that failed; growing by resize checks it.
    void reserveScores(qsizetype players);

    // The view becomes every player in file order.
    void showAllPlayers();

    // Field i of a "/"-separated line, counting from 0; empty when the line does not reach it.
    static QString ExtractData(QStringView s, uint8_t i);

private:
    std::array<TextColumn *, 12> textColumns();
};
