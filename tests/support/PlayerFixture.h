// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/PlayerTable.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// Fills the table with count players of varied texts and shows all of them. Some texts look
// like numbers that a conversion would change: a leading zero, a number too long for a double.
inline void addPlayers(PlayerTable &table, int count)
{
    const QStringList positions = {"ВР", "ЛЗ", "ЦЗ", "ПЗ", "ЛП", "ЦП", "ПП", "ЛФ", "ЦФ", "ПФ"};
    const QStringList countries = {"Россия", "Бразилия", "Кот-д'Ивуар", "Чехия"};
    const QStringList clubs = {"Зенит", "Сантос", "\"Спарта\", Прага", "Арсенал"};
    for (int i = 0; i < count; ++i) {
        table.SetAddArray();
        table.NameArr.setLast(i % 9 == 4 ? QStringLiteral("Иван \"Тигр\" Петров, мл.")
                                         : QStringLiteral("Игрок %1").arg(i + 1));
        table.CountryArr.setLast(countries[i % countries.size()]);
        table.ClubArr.setLast(clubs[i % clubs.size()]);
        table.PosArr.setLast(positions[i % positions.size()]);
        table.AgeArr.setLast(QString::number(17 + i % 20));
        table.TalentArr.setLast(QString::number(40 + i % 60));
        table.PowerArr.setLast(QString::number(50 + i % 50));
        table.HealthArr.setLast(QString::number(100 - i % 30));
        table.SVArr.setLast(i % 3 == 0 ? QString() : QStringLiteral("у%1 кр").arg(i % 25));
        table.PriceArr.setLast(i % 50 == 13 ? QStringLiteral("12345678901234567890")
                                            : QString::number(100 + i * 37 % 5000));
        table.ZPArr.setLast(i % 7 == 0 ? QStringLiteral("007") : QString::number(i % 300));
        table.TurArr.setLast(QString::number(i % 31));
        table.CheckCountry(countries[i % countries.size()]);
        table.CheckClub(clubs[i % clubs.size()]);
    }
    table.showAllPlayers();
}
