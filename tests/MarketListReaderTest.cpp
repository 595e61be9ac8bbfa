#include "MarketListReader.h"

#include "Errors.h"
#include "PlayerTable.h"
#include "Windows1251.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString Header = QStringLiteral("Торнео: трансферный рынок\nСезон 27, тур 14\n");
const QString EndLine = QStringLiteral("-999/\n");

// A record line: id, name, country, club, position, age, talent, salary, power, health,
// experience, price, the ten ability levels and "Тур".
QString record(const QString &name, const QStringList &levels = QStringList(10, "10"),
               const QString &tur = "5", const QString &country = "Россия",
               const QString &club = "Зенит")
{
    return QStringList(
               {"100001", name, country, club, "ЦП", "24", "60", "35", "70", "95", "120", "2500"})
               .join(u'/') +
           u'/' + levels.join(u'/') + (tur.isNull() ? QString() : u'/' + tur) + u'\n';
}

QByteArray cp1251(const QString &text)
{
    return Windows1251::encode(text).value();
}

} // namespace

class MarketListReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsFile_data();
    void readsFile();
    void abilities_data();
    void abilities();
    void encodings_data();
    void encodings();
    void errorNamesLineAndText();
    void failureKeepsCompletePlayers();
    void missingFile();
    void longLineWithoutLineFeed();
    void manyBlocks_data();
    void manyBlocks();

private:
    QString write(const QByteArray &bytes);
    // Reads the file into the table; returns the error text, empty when none.
    QString load(const QString &path, QString *secondLine = nullptr);

    QTemporaryDir m_dir;
    PlayerTable m_table;
};

void MarketListReaderTest::init()
{
    m_table = PlayerTable();
}

QString MarketListReaderTest::write(const QByteArray &bytes)
{
    static int counter = 0;
    const QString path = m_dir.filePath(QStringLiteral("list%1.mkl").arg(++counter));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

QString MarketListReaderTest::load(const QString &path, QString *secondLine)
{
    try {
        MarketListReader reader(path);
        const QString line2 = reader.readHeader();
        if (secondLine)
            *secondLine = line2;
        reader.readPlayers(m_table);
    } catch (const Error &error) {
        return error.text();
    }
    return QString();
}

void MarketListReaderTest::readsFile_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("errorLine");

    const QString two = record("Иван Петров") + record("Пауло Силва");
    QTest::newRow("LF") << Header + two + EndLine << 2 << 0;
    QString crlf = Header + two + EndLine;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF") << crlf << 2 << 0;
    QTest::newRow("end line without line feed") << Header + two + "-999/" << 2 << 0;
    QTest::newRow("no players") << Header + EndLine << 0 << 0;
    QTest::newRow("lines after the end line are not read")
        << Header + two + EndLine + "garbage/x\n\n" + record("Ещё Один") << 2 << 0;
    QTest::newRow("same name twice")
        << Header + record("Иван Петров") + record("Иван Петров") + EndLine << 2 << 0;
    QTest::newRow("22 fields") << Header + record("Без Тура", QStringList(10, "10"), QString()) +
                                      EndLine
                               << 1 << 0;
    QTest::newRow("no end line") << Header + two << 2 << 5;
    QTest::newRow("end line with a trailing space") << Header + two + "-999/ \n" << 2 << 5;
    QTest::newRow("end line with a lone carriage return") << Header + two + "-999/\r\r\n" << 2 << 5;
    QTest::newRow("empty line among the records")
        << Header + record("Иван Петров") + "\n" + record("Пауло Силва") + EndLine << 1 << 4;
    QTest::newRow("only one line") << "Торнео\n" << 0 << 3;
    QTest::newRow("empty file") << "" << 0 << 3;
    QTest::newRow("bytes that are not text")
        << Header + QString::fromLatin1("\x00\x01\x7f/\x02\x03", 6) + "\n" + EndLine << 0 << 3;
}

void MarketListReaderTest::readsFile()
{
    QFETCH(QString, content);
    QFETCH(int, players);
    QFETCH(int, errorLine);

    const QString error = load(write(cp1251(content)));
    if (errorLine == 0)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    else
        QVERIFY2(error.contains(QStringLiteral("строка %1:").arg(errorLine)), qPrintable(error));
    QCOMPARE(m_table.size(), players);
    for (int i = 0; i < m_table.size(); ++i) {
        QVERIFY(!m_table.NameArr[i].contains(u'\r'));
        QVERIFY(!m_table.TurArr[i].contains(u'\r'));
    }
}

void MarketListReaderTest::abilities_data()
{
    QTest::addColumn<QStringList>("levels");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("score");

    QStringList levels(10, "20");
    QTest::newRow("level 20 counts nothing") << levels << "" << 0;
    levels[0] = "21";
    QTest::newRow("level 21 counts one") << levels << "у21" << 1;
    levels[0] = "25";
    levels[7] = "30";
    QTest::newRow("two letters for field 19") << levels << "у25вг30" << 15;
    QTest::newRow("all ten in order")
        << QStringList({"21", "22", "23", "24", "25", "26", "27", "28", "29", "30"})
        << "у21т22р23п24н25д26о27вг28с29ф30" << 55;
    levels = QStringList(10, "0");
    levels[2] = "-35";
    QTest::newRow("negative level") << levels << "" << 0;
    levels[2] = "  25";
    levels[9] = "+22";
    QTest::newRow("digits as written") << levels << "р  25ф+22" << 7;
}

void MarketListReaderTest::abilities()
{
    QFETCH(QStringList, levels);
    QFETCH(QString, text);
    QFETCH(int, score);

    const QString error = load(write(cp1251(Header + record("Иван Петров", levels) + EndLine)));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_table.SVArr[0], text);
    QCOMPARE(m_table.SVScore[0], score);
}

void MarketListReaderTest::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");

    const QString content =
        Header + record("Пауло Силва", QStringList(10, "10"), "5", "Кот Д`Ивуар", "Ёлки-Палки") +
        EndLine;
    QTest::newRow("Windows-1251") << cp1251(content) << false;
    QTest::newRow("UTF-8") << content.toUtf8() << true;
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + content.toUtf8() << true;
}

void MarketListReaderTest::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);

    const QString path = write(bytes);
    QString secondLine;
    const QString error = load(path, &secondLine);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(MarketListReader(path).isUtf8(), utf8);
    QCOMPARE(secondLine, "Сезон 27, тур 14");
    QCOMPARE(m_table.NameArr[0], u"Пауло Силва");
    QCOMPARE(m_table.CountryArr[0], u"Кот Д`Ивуар");
    QCOMPARE(m_table.ClubArr[0], u"Ёлки-Палки");
}

void MarketListReaderTest::errorNamesLineAndText()
{
    QStringList levels(10, "10");
    levels[3] = "1x";
    const QString path =
        write(cp1251(Header + record("Иван Петров") + record("Пауло", levels) + EndLine));
    const QString error = load(path);
    QVERIFY2(error.contains(u"строка 4"), qPrintable(error));
    QVERIFY2(error.contains(u"\"1x\""), qPrintable(error));
    QVERIFY2(error.contains(QFileInfo(path).fileName()), qPrintable(error));
}

void MarketListReaderTest::failureKeepsCompletePlayers()
{
    QStringList bad(10, "10");
    bad[9] = "";
    const QString error = load(
        write(cp1251(Header + record("Иван Петров", QStringList(10, "10"), "5", "Россия", "A") +
                     record("Пауло Силва", QStringList(10, "10"), "5", "Бразилия", "B") +
                     record("Плохой", bad, "5", "Чили", "C") + EndLine)));
    QVERIFY(!error.isEmpty());
    QCOMPARE(m_table.size(), 2);
    QCOMPARE(m_table.NameArr.size(), 2);
    QCOMPARE(m_table.TurArr.size(), 2);
    QCOMPARE(m_table.NameArr[1], u"Пауло Силва");
    QCOMPARE(m_table.CountryList.values(), QStringList({"Россия", "Бразилия"}));
    QCOMPARE(m_table.ClubList.values(), QStringList({"A", "B"}));
}

void MarketListReaderTest::missingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("absent.mkl"));
    QFile probe(path);
    QVERIFY(!probe.open(QIODevice::ReadOnly));
    try {
        MarketListReader reader(path);
        QFAIL("opened a missing file");
    } catch (const InputOutputError &error) {
        QVERIFY2(error.text().contains(u"absent.mkl"), qPrintable(error.text()));
        QVERIFY2(error.text().contains(probe.errorString()), qPrintable(error.text()));
    }
}

void MarketListReaderTest::longLineWithoutLineFeed()
{
    const QString error = load(write(QByteArray(3 * MarketListReader::MaxLineBytes, 'a')));
    QVERIFY2(error.contains(u"строка 1"), qPrintable(error));
    QCOMPARE(m_table.size(), 0);
}

void MarketListReaderTest::manyBlocks_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::newRow("Windows-1251") << false;
    QTest::newRow("UTF-8") << true;
}

// Lists of several megabytes are read in blocks; no record may be lost or cut at their seams.
void MarketListReaderTest::manyBlocks()
{
    QFETCH(bool, utf8);
    const int players = 60000;
    QString content = Header;
    for (int i = 0; i < players; ++i)
        content += record(QStringLiteral("Игрок №%1").arg(i), QStringList(10, "10"),
                          QString::number(i % 31));
    content += EndLine;
    const QString error = load(write(utf8 ? content.toUtf8() : cp1251(content)));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_table.size(), players);
    for (int i = 0; i < players; ++i) {
        if (m_table.NameArr[i] != QStringLiteral("Игрок №%1").arg(i))
            QFAIL(qPrintable(QStringLiteral("player %1 reads %2").arg(i).arg(m_table.NameArr[i])));
        QCOMPARE(m_table.TurArr[i], QString::number(i % 31));
    }
}

QTEST_GUILESS_MAIN(MarketListReaderTest)
#include "MarketListReaderTest.moc"
