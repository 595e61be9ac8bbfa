// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLine.h"

#include "Main/MarketListReader.h"
#include "Main/PlayerTable.h"
#include "Windows1251Encoder.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/FileNameBytes.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The result is unwrapped at once, so the text may hold only characters that Windows-1251 has.
QByteArray cp1251(const QString &text)
{
    return encodeWindows1251(text).value();
}

// The arguments as the system hands the program its argv.
QStringList argumentsOf(const QByteArray &argument)
{
    // argv needs writable strings, so both are local arrays; data() on the copy detaches it and
    // leaves the caller's bytes alone. The closing null pointer follows the C rule for argv and is
    // not in the count of 2.
    QByteArray program("Mercat");
    QByteArray given = argument;
    char *argv[] = {program.data(), given.data(), nullptr};
    return commandLineArguments(2, argv);
}

} // namespace

// Which market list the program's arguments name; Qt never sees them.
class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void marketList_data();
    void marketList();
    void namesKeepTheirBytes_data();
    void namesKeepTheirBytes();
    void listNamedInWindows1251Opens();
};

void CommandLineTest::marketList_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("list");

    // An empty expected text means that no list was named. A null and an empty QString compare
    // equal, so either answer passes.
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("a list") << QStringList({"list.mkl"}) << "list.mkl";
    // A leading dash does not make an option: the argument is taken as a file name as it stands.
    QTest::newRow("named like a Qt option") << QStringList({"-reverse"}) << "-reverse";
    // Only the separator is dropped here; what follows it is the list, dash and all.
    QTest::newRow("after --") << QStringList({"--", "-style"}) << "-style";
    QTest::newRow("a lone --") << QStringList({"--"}) << QString();
    QTest::newRow("-- after the list") << QStringList({"list.mkl", "--"}) << "list.mkl";
}

void CommandLineTest::marketList()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, list);
    QCOMPARE(marketListArgument(arguments), list);
}

// On Linux a name is bytes in any encoding: each argument gives them back to open the file, and
// reads as well as they decode.
void CommandLineTest::namesKeepTheirBytes_data()
{
    // The first column must come back byte for byte, the second is only what a person reads.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");

    QTest::newRow("ASCII") << QByteArray("list.mkl") << "list.mkl";
    QTest::newRow("UTF-8") << QString("Рынок 😀.mkl").toUtf8() << "Рынок 😀.mkl";
    // These bytes start with D0 FB, and FB cannot continue a UTF-8 sequence that D0 opens, so the
    // name has to be read as Windows-1251.
    QTest::newRow("Windows-1251") << cp1251("Рынок.mkl") << "Рынок.mkl";
    // One name may mix encodings, so a single choice for the whole path would spoil either the
    // folder or the file name.
    QTest::newRow("UTF-8 folder, Windows-1251 name")
        << QString("/tmp/Папка/").toUtf8() + cp1251("Трансферы №3.mkl")
        << "/tmp/Папка/Трансферы №3.mkl";
    // U+F780 and U+F7FF are valid private use characters. Each must come back as its own three
    // bytes, EF 9E 80 and EF 9F BF, and not as one byte.
    QTest::newRow("a character that stands for a byte")
        << QString(QChar(0xF780)).toUtf8() + "\xEF\x9F\xBF"
        << QString(QChar(0xF780)) + QChar(0xF7FF);
    // C0 AF is a two-byte spelling of "/", which UTF-8 forbids. Each byte is then read as
    // Windows-1251: C0 is А and AF is Ї.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF") << "aАЇ";
    // ED A0 80 would decode to U+D800, half of a surrogate pair, so it is invalid too and reads as
    // three Windows-1251 characters.
    QTest::newRow("UTF-8 of a surrogate") << QByteArray("\xED\xA0\x80") << "н\u00A0Ђ";
    // D0 opens a two-byte sequence that never ends, so it alone falls back to Windows-1251, where
    // it is Р.
    QTest::newRow("cut at the end") << QString("Ры").toUtf8() + "\xD0"
                                    << "РыР";
}

void CommandLineTest::namesKeepTheirBytes()
{
#ifdef Q_OS_WIN
    QSKIP("Windows gives the arguments in UTF-16");
#else
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);

    const QStringList arguments = argumentsOf(bytes);
    // The program's own name must be gone, or arguments[0] below would be the wrong string.
    QCOMPARE(arguments.size(), 1);
    QCOMPARE(QByteArray::fromStdString(FileNameBytes::system(arguments[0].toStdString())), bytes);
    QCOMPARE(shownFileName(arguments[0]), shown);
#endif
}

void CommandLineTest::listNamedInWindows1251Opens()
{
#ifdef Q_OS_WIN
    QSKIP("Windows names files in UTF-16");
#else
    QTemporaryDir dir;
    // The path is put together as bytes, and open() takes them as they are; QFile would encode a
    // QString by its own rules.
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + cp1251("Рынок.mkl");
    // The second line is what readHeader returns below, and the -999 line ends up adding no player
    // to the table.
    const QByteArray list = cp1251("Торнео\r\nСезон 27\r\n"
                                   "1/Иван Петров/Россия/Зенит/ЦП/24/60/35/70/95/120/2500/"
                                   "25/10/10/10/10/10/10/10/10/10/5\r\n-999/\r\n");
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    QVERIFY(fd >= 0);
    // A short write would leave a cut list and make the reader fail for the wrong reason.
    QCOMPARE(::write(fd, list.constData(), size_t(list.size())), ssize_t(list.size()));
    ::close(fd);

    PlayerTable table;
    // The header has to be read before the players, as both calls move through the same file.
    MarketListReader reader(marketListArgument(argumentsOf(path)));
    QCOMPARE(reader.readHeader(), "Сезон 27");
    reader.readPlayers(table);
    QCOMPARE(table.size(), 1);
    QCOMPARE(table.NameArr[0].toString(), "Иван Петров");

    // A name that the folder lacks is named as it reads.
    QString message;
    // If nothing is thrown, message stays empty and the comparison after the block fails.
    try {
        MarketListReader missing(marketListArgument(argumentsOf(path + cp1251("ь"))));
    } catch (const InputOutputError &error) {
        message = error.text();
    }
    QCOMPARE(message, "Не удаётся открыть файл \"" + dir.path() +
                          "/Рынок.mklь\": нет такого файла или папки");

    // Where the bytes were lost before the name reached the program, the message says so.
    const QString lost = dir.filePath(QString::fromUtf8(cp1251("Рынок.mkl")));
    // fromUtf8 puts U+FFFD in place of bytes it cannot decode, so the real name can't be rebuilt
    // from this text. The check makes sure that the case is set up as meant.
    QVERIFY(lost.contains(QChar::ReplacementCharacter));
    // Without an exception message would still hold the previous error, which differs from the
    // text expected below.
    try {
        MarketListReader garbled(lost);
    } catch (const InputOutputError &error) {
        message = error.text();
    }
    QCOMPARE(message, "Не удаётся открыть файл \"" + lost +
                          "\": имя файла дошло без части своих байтов, которые не в UTF-8; "
                          "откройте файл из файлового менеджера или переименуйте его");
#endif
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
