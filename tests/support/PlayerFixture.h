// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/PlayerTable.h"
#include "Main/RecordBatch.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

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
    // The levels of у, т, р, п, н, д, о, вг, с and ф: those above 20 make "СВ" and its score.
    std::array<int32_t, 10> abilities{};
    QString tur = QStringLiteral("5");
};

// Appends the player's record line as a market list in UTF-8 holds it.
inline void appendRecordLine(QByteArray &lines, const Player &player)
{
    const auto field = [&lines](QStringView text) {
        if (text.contains(u'/') || text.contains(u'\n'))
            qFatal("a field of a record line holds no \"/\" and no line feed: %s",
                   qPrintable(text.toString()));
        lines += text.toUtf8();
        lines += '/';
    };
    // Fields 0 and 10 are not read.
    lines += '/';
    for (const QString *text :
         {&player.name, &player.country, &player.club, &player.pos, &player.age, &player.talent,
          &player.zp, &player.power, &player.health})
        field(*text);
    lines += '/';
    field(player.price);
    for (const int32_t level : player.abilities) {
        lines += QByteArray::number(level);
        lines += '/';
    }
    field(player.tur);
    lines.back() = '\n';
}

// Adds the players after those the table holds as the reader adds a stretch of a list: their
// record lines are read in batches of a share's size, which are placed in the table together
// and filled in. The new countries and clubs join the table's lists.
inline void appendPlayers(PlayerTable &table, const QList<Player> &players)
{
    constexpr qsizetype BatchPlayers = 2048;
    std::vector<QByteArray> lines;
    std::vector<std::unique_ptr<RecordBatch>> batches;
    std::vector<const RecordBatch *> ordered;
    for (qsizetype first = 0; first < players.size(); first += BatchPlayers) {
        QByteArray &share = lines.emplace_back();
        share.reserve(BatchPlayers * 128);
        for (qsizetype p = first; p < std::min(first + BatchPlayers, players.size()); ++p)
            appendRecordLine(share, players[p]);
        RecordBatch &batch = *batches.emplace_back(std::make_unique<RecordBatch>(true));
        batch.read(share.constData(), share.constData() + share.size(),
                   std::numeric_limits<qsizetype>::max(), table);
        if (batch.failure() != RecordBatch::Failure::None)
            qFatal("the players' record lines do not read: %s", qPrintable(batch.failureText()));
        ordered.push_back(&batch);
    }
    const std::vector<RecordBatch::Placement> placements = RecordBatch::place(table, ordered);
    for (size_t b = 0; b < ordered.size(); ++b)
        ordered[b]->fill(placements[b]);
}

inline void addPlayer(PlayerTable &table, const Player &player)
{
    appendPlayers(table, {player});
}

// A table of these players with all of them in the view, in this order.
inline void fillTable(PlayerTable &table, const QList<Player> &players)
{
    table = PlayerTable();
    appendPlayers(table, players);
    table.showAllPlayers();
}

using View = QList<int32_t>;

// The values of a distinct list, in the order first met.
inline QStringList listValues(const DistinctList &list)
{
    QStringList values;
    for (qsizetype k = 0; k < list.size(); ++k)
        values.append(list.at(k).toString());
    return values;
}

// Count players of varied texts. Some texts look like numbers that a conversion would change:
// a leading zero, a number too long for a double.
inline QList<Player> variedPlayers(int count)
{
    const QStringList positions = {"ВР", "ЛЗ", "ЦЗ", "ПЗ", "ЛП", "ЦП", "ПП", "ЛФ", "ЦФ", "ПФ"};
    const QStringList countries = {"Россия", "Бразилия", "Кот-д'Ивуар", "Чехия"};
    const QStringList clubs = {"Зенит", "Сантос", "\"Спарта\", Прага", "Арсенал"};
    QList<Player> players;
    players.reserve(count);
    for (int i = 0; i < count; ++i) {
        Player player{
            .pos = positions[i % positions.size()],
            .name = i % 9 == 4 ? QStringLiteral("Иван \"Тигр\" Петров, мл.")
                               : QStringLiteral("Игрок %1").arg(i + 1),
            .country = countries[i % countries.size()],
            .club = clubs[i % clubs.size()],
            .age = QString::number(17 + i % 20),
            .talent = QString::number(40 + i % 60),
            .zp = i % 7 == 0 ? QStringLiteral("007") : QString::number(i % 300),
            .power = QString::number(50 + i % 50),
            .health = QString::number(100 - i % 30),
            .price = i % 50 == 13 ? QStringLiteral("12345678901234567890")
                                  : QString::number(100 + i * 37 % 5000),
            .tur = QString::number(i % 31),
        };
        if (i % 3 != 0) {
            player.abilities[0] = 21 + i % 25;
            player.abilities[7] = i % 2 == 0 ? 30 : 0;
        }
        players.append(player);
    }
    return players;
}

// Adds count players of varied texts and shows all of the table's players.
inline void addPlayers(PlayerTable &table, int count)
{
    appendPlayers(table, variedPlayers(count));
    table.showAllPlayers();
}
