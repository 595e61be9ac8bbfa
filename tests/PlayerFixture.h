#pragma once

#include "PlayerTable.h"

#include <QStringList>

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
