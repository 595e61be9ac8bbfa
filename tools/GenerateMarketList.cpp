// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarketListGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription("Writes an invented market list (.mkl) for Меркат.");
    parser.addHelpOption();
    parser.addOption({"players", "Number of players (default 500).", "N", "500"});
    parser.addOption({"seed", "Seed of the random choices (default 1).", "S", "1"});
    parser.addPositionalArgument("OUTPUT", "The market-list file to write.");
    parser.process(app);

    bool playersOk = false;
    bool seedOk = false;
    const qint64 players = parser.value("players").toLongLong(&playersOk);
    const quint64 seed = parser.value("seed").toULongLong(&seedOk);
    if (!playersOk || players < 0 || !seedOk || parser.positionalArguments().size() != 1) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }

    const QString output = parser.positionalArguments().constFirst();
    const QString error = writeMarketList(output, players, seed);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "GenerateMarketList: %s: %s\n", qPrintable(output), qPrintable(error));
        return 1;
    }
    return 0;
}
