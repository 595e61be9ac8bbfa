#pragma once

#include "PlayerTable.h"

#include <QList>
#include <QString>

// One player as the tests write it; every field but the one a test is about keeps a value
// that passes the start criteria.
struct Player
{
    QString pos = QStringLiteral("ЦП");
    QString name = QStringLiteral("Игрок");
    QString country = QStringLiteral("Россия");
    QString club = QStringLiteral("Зенит");
    QString age = QStringLiteral("24");
    QString talent = QStringLiteral("60");
    QString zp = QStringLiteral("35");
    QString power = QStringLiteral("70");
    QString health = QStringLiteral("95");
    QString price = QStringLiteral("2500");
    QString sv = QString();
    int32_t score = 0;
    QString tur = QStringLiteral("5");
};

inline void addPlayer(PlayerTable &table, const Player &player)
{
    table.SetAddArray();
    table.PosArr.setLast(player.pos);
    table.NameArr.setLast(player.name);
    table.CountryArr.setLast(player.country);
    table.ClubArr.setLast(player.club);
    table.AgeArr.setLast(player.age);
    table.TalentArr.setLast(player.talent);
    table.ZPArr.setLast(player.zp);
    table.PowerArr.setLast(player.power);
    table.HealthArr.setLast(player.health);
    table.PriceArr.setLast(player.price);
    table.SVArr.setLast(player.sv);
    table.SVScore.last() = player.score;
    table.TurArr.setLast(player.tur);
}

// A table of these players with all of them in the view, in this order.
inline void fillTable(PlayerTable &table, const QList<Player> &players)
{
    table = PlayerTable();
    for (const Player &player : players)
        addPlayer(table, player);
    table.showAllPlayers();
}

using View = QList<int32_t>;
