// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/MarketListReader.h"

#include "Main/IntegerConversion.h"
#include "Main/PlayerTable.h"
#include "PlayerFixture.h"
#include "Windows1251Encoder.h"
#include "platform/Errors.h"
#include "platform/SystemErrorText.h"
#include "platform/Windows1251.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <future>
#include <new>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#include <sys/resource.h>
#endif

namespace {

// Checks how MarketListReader fills a PlayerTable and words its errors. Helpers in the unnamed
// namespace build lists as text or bytes, and fake devices deliver them in pieces, break off or go
// on without end. The tests pass these to one of the two load() functions, which return the error
// text, then compare that text and the table. m_table is shared by the tests and renewed by init()
// before each row, so a test that loads several times into it has to care for its state itself.
const QString Header = QStringLiteral("Торнео: трансферный рынок\nСезон 27, тур 14\n");
const QString EndLine = QStringLiteral("-999/\n");

// A record line: id, name, country, club, position, age, talent, salary, power, health,
// experience, price, the ten ability levels and "Тур".
QString record(const QString &name, const QStringList &levels = QStringList(10, "10"),
               const QString &tur = "5", const QString &country = "Россия",
               const QString &club = "Зенит")
{
    // Twelve fixed fields (0 to 11) are followed by the abilities as fields 12 to 21 and "Тур" as
    // field 22. A null tur leaves out the last field and its slash, which gives 22 fields; an
    // empty but non-null one would still write the slash.
    return QStringList(
               {"100001", name, country, club, "ЦП", "24", "60", "35", "70", "95", "120", "2500"})
               .join(u'/') +
           u'/' + levels.join(u'/') + (tur.isNull() ? QString() : u'/' + tur) + u'\n';
}

// Windows-1251 takes one byte for each character, so sizes and cut positions in the encoded list
// can be counted in letters. Test texts have to keep to characters this code page holds.
QByteArray cp1251(const QString &text)
{
    return encodeWindows1251(text).value();
}

// A record line of exactly this many bytes in Windows-1251, its line feed not counted.
QByteArray recordOfBytes(qsizetype bytes)
{
    QByteArray line = cp1251(record(QStringLiteral("Длинный")));
    line.chop(1);
    // The second slash ends the name: in "100001/Длинный/..." the slashes are at 6 and 14, and the
    // padding goes in at 14. Only the name grows, so the record keeps its field count and its
    // valid abilities.
    const qsizetype nameEnd = line.indexOf('/', line.indexOf('/') + 1);
    // When bytes is smaller than the unpadded line, the count is negative and QByteArray gives an
    // empty padding. lineLengthLimit() uses recordOfBytes(0) in this way to learn the unpadded
    // length.
    line.insert(nameEnd, QByteArray(bytes - line.size(), 'x'));
    return line + '\n';
}

// A stream that hands out its bytes a few at a time, then fails or throws instead of ending, or
// gives the lines after the first two again for ever, as `yes` into a FIFO does.
class ChunkedDevice final : public QIODevice
{
public:
    enum class Ending
    {
        End,
        ReadError,
        OutOfMemory,
        Endless
    };

    ChunkedDevice(const QByteArray &bytes, qsizetype chunk, Ending ending)
        : m_bytes(bytes)
        , m_chunk(chunk)
        , m_ending(ending)
    {
        // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so the reader
        // meets the small chunks and the ending just when it asks for more.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // A sequential device has no size to rely on and no seeking, which makes the reader treat it
    // as a stream, like a pipe.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_pos == m_bytes.size() && m_ending == Ending::Endless)
            m_pos = m_bytes.indexOf('\n', m_bytes.indexOf('\n') + 1) + 1;
        // The ending is met by a call of its own, after all bytes were handed out. It throws,
        // returns -1 with an error string the reader can quote, or returns 0 for a plain end.
        if (m_pos == m_bytes.size()) {
            if (m_ending == Ending::OutOfMemory)
                throw std::bad_alloc();
            if (m_ending == Ending::ReadError) {
                setErrorString(QStringLiteral("сбой устройства"));
                return -1;
            }
            return 0;
        }
        // The smallest of three bounds wins: with a chunk of 7 and 10 bytes left, one call gives 7
        // bytes and the next gives 3.
        const qint64 size = std::min({maxSize, qint64(m_chunk), qint64(m_bytes.size() - m_pos)});
        memcpy(data, m_bytes.constData() + m_pos, size_t(size));
        m_pos += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qsizetype m_chunk;
    Ending m_ending;
    qsizetype m_pos = 0;
};

// A buffer that claims to be far larger than it is, as a file with a sparse tail does.
class OversizedBuffer final : public QBuffer
{
public:
    using QBuffer::QBuffer;
    // Reading still goes through QBuffer, which stops where its array ends; just the claimed size
    // is wrong, at 2 to the power of 50 bytes.
    qint64 size() const override { return qint64(1) << 50; }
};

// Runs the work on a thread of its own and says whether it ended within the time; a reading
// that blocks for ever fails the test instead of hanging it.
bool endsWithin(std::chrono::seconds limit, std::function<void()> work)
{
    // The promise is shared because the detached thread may outlive this function when the time
    // runs out. For the same reason the work must own whatever it touches if it can block. It must
    // also catch its exceptions: one that leaves the thread's function ends the whole program.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ended = done->get_future();
    std::thread([done, work = std::move(work)] {
        work();
        done->set_value();
    }).detach();
    // A future taken from a promise does not wait in its destructor, unlike one from std::async,
    // so a blocked reading cannot hold up the return.
    return ended.wait_for(limit) == std::future_status::ready;
}

// Record lines of random fields, among them texts that a conversion would change ("007", " 7",
// "+5", "-0", huge numbers), empty fields, lines short of "Тур" or longer than 23 fields, and
// carriage returns; the line badLine (from 0) has an ability that is no number.
QByteArray randomList(QRandomGenerator &random, int count, bool utf8, int badLine)
{
    const QStringList numbers = {
        "0",  "7",  "25",  "99999", "100000", "007",        " 7",
        "+5", "-0", "-12", "",      "7 ",     "2147483647", "12345678901234567890",
        "x"};
    // The word "-999" among the names and clubs must not be taken for the end line, which is the
    // whole line "-999/".
    const QStringList words = {"Иван Петров", "Кот Д`Ивуар", "Буэнос-Айрес", "ЦП", "ВР",   "",
                               " ",           "Ёлки",        "Sao Paulo",    "-",  "-999", "Ъ"};
    const QStringList levels = {"0", "20", "21", "35", "007", " 25", "+30", "-4", "2147483647"};
    const auto pick = [&](const QStringList &from) { return from[random.bounded(from.size())]; };
    QString text = Header;
    for (int i = 0; i < count; ++i) {
        // Names keep coming new in every stretch, and repeat within and across stretches.
        const QString name = pick(words) + QString::number(random.bounded(std::max(9, count / 4)));
        // The first field is the record's number, so fields 0 to 4 are set here, 5 to 11 by the
        // next loop and 12 to 21 by the one after it.
        QStringList fields = {QString::number(i), name, pick(words), pick(words) + pick(words),
                              pick(words)};
        // About a quarter of these fields come from the odd texts, such as "x" or a number beyond
        // 64 bits. A good list still has to load, since a number is demanded of the abilities
        // alone.
        for (int f = 5; f < 12; ++f)
            fields.append(random.bounded(4) == 0 ? pick(numbers)
                                                 : QString::number(random.bounded(300)));
        for (int f = 12; f < 22; ++f)
            fields.append(pick(levels));
        // With badLine -1 no line matches and the list is good. The index 12 + 0..9 stays within
        // the abilities, and toInt32() refuses each of the five texts; 2147483648 is one above the
        // largest value.
        if (i == badLine)
            fields[12 + random.bounded(10)] = pick({"", "1x", " ", "-", "2147483648"});
        // One of eight equally likely shapes: 0 leaves out "Тур" and gives 22 fields, 1 adds text
        // after it, 2 ends the line with a carriage return and line feed. The other five are
        // ordinary lines.
        const int shape = random.bounded(8);
        if (shape != 0)
            fields.append(pick(numbers));
        if (shape == 1)
            fields.append({"лишнее", "/"});
        text += fields.join(u'/') + (shape == 2 ? "\r\n" : "\n");
    }
    text += EndLine;
    return utf8 ? text.toUtf8() : cp1251(text);
}

// The end line is left out on purpose: callers append EndLine for a complete list, or leave it off
// to try one that breaks off. The names carry their index, so a lost or shifted record shows at
// once.
QString players(int count)
{
    QString content = Header;
    for (int i = 0; i < count; ++i)
        content += record(QStringLiteral("Игрок №%1").arg(i));
    return content;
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
    void openErrorsInRussian_data();
    void openErrorsInRussian();
    void systemErrorsInRussian();
    void percentSignsInTheName();
    void longLineWithoutLineFeed();
    void manyBlocks_data();
    void manyBlocks();
    void missingEndLine_data();
    void missingEndLine();
    void nothingReadAfterEndLine_data();
    void nothingReadAfterEndLine();
    void lineLengthLimit_data();
    void lineLengthLimit();
    void deviceErrors_data();
    void deviceErrors();
    void oversizedDevice();
    void sparseTail();
    void pipe();
    void fifo();
    void endlessInput();
    void sameAsLineByLine_data();
    void sameAsLineByLine();
    void cutList_data();
    void cutList();
    void pausedPipe();
    void memoryGivenBack();

private:
    QString write(const QByteArray &bytes, const QString &name = QString());
    // Reads the file into the table; returns the error text, empty when none.
    QString load(const QString &path, QString *secondLine = nullptr);
    QString load(QIODevice &device, const QString &name, const ReaderSizes &sizes = {});

    QTemporaryDir m_dir;
    // Holds what the last load read, also when that load failed; many tests check the players kept
    // after an error.
    PlayerTable m_table;
};

// QTest calls this before each data row as well as before each plain test, so every row starts
// with an empty table. m_dir is not renewed, and files written by earlier rows stay there.
void MarketListReaderTest::init()
{
    m_table = PlayerTable();
}

// Without a name each call makes a new file, so a path returned earlier keeps its content. With a
// name the file is replaced. A failed write aborts the run, since a short file would look like a
// fault of the reader.
QString MarketListReaderTest::write(const QByteArray &bytes, const QString &name)
{
    static int counter = 0;
    const QString path =
        m_dir.filePath(name.isEmpty() ? QStringLiteral("list%1.mkl").arg(++counter) : name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The header has to be read before the players. secondLine is set between the two calls, so it is
// filled even if a record fails, and left untouched if the header does.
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

// Only Error is turned into text. Other exceptions pass through to the test, which deviceErrors()
// and memoryGivenBack() need in order to see std::bad_alloc; m_table then still holds the players
// read before it.
QString MarketListReaderTest::load(QIODevice &device, const QString &name, const ReaderSizes &sizes)
{
    try {
        MarketListReader reader(device, name, {}, sizes);
        reader.readHeader();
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
    // 0 expects a load without error; a positive number is the line, counted from 1, that the
    // message must name.
    QTest::addColumn<int>("errorLine");

    const QString two = record("Иван Петров") + record("Пауло Силва");
    QTest::newRow("LF") << Header + two + EndLine << 2 << 0;
    QString crlf = Header + two + EndLine;
    crlf.replace("\n", "\r\n");
    QTest::newRow("CRLF") << crlf << 2 << 0;
    QTest::newRow("end line without line feed") << Header + two + "-999/" << 2 << 0;
    QTest::newRow("end line ended by a carriage return and the end of the file")
        << Header + two + "-999/\r" << 2 << 0;
    QTest::newRow("no players") << Header + EndLine << 0 << 0;
    QTest::newRow("lines after the end line are not read")
        << Header + two + EndLine + "garbage/x\n\n" + record("Ещё Один") << 2 << 0;
    QTest::newRow("same name twice")
        << Header + record("Иван Петров") + record("Иван Петров") + EndLine << 2 << 0;
    QTest::newRow("22 fields") << Header + record("Без Тура", QStringList(10, "10"), QString()) +
                                      EndLine
                               << 1 << 0;
    QTest::newRow("no end line") << Header + two << 2 << 4;
    QTest::newRow("end line with a trailing space") << Header + two + "-999/ \n" << 2 << 5;
    // One carriage return before the line feed belongs to the line ending. The other stays in the
    // text, and "-999/\r" is not the end line.
    QTest::newRow("end line with a lone carriage return") << Header + two + "-999/\r\r\n" << 2 << 5;
    QTest::newRow("empty line among the records")
        << Header + record("Иван Петров") + "\n" + record("Пауло Силва") + EndLine << 1 << 4;
    QTest::newRow("only one line") << "Торнео\n" << 0 << 1;
    // No line to name: -1.
    QTest::newRow("empty file") << "" << 0 << -1;
    // The length 6 has to be given because the text begins with a zero byte, at which a plain
    // string would end.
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
    else if (errorLine < 0)
        QVERIFY2(error.contains(u"файл пуст") && !error.contains(u"строка"), qPrintable(error));
    else
        QVERIFY2(error.contains(QStringLiteral("строка %1:").arg(errorLine)), qPrintable(error));
    QCOMPARE(m_table.size(), players);
    // "Тур" is the last field of a record, so a carriage return not taken off the line would end
    // up there.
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

    // An ability counts when its level is above 20: its letters and its digits go into the text,
    // and level - 20 into the score. The rows walk around that border, as 20 gives nothing and 21
    // gives "у21" and 1.
    QStringList levels(10, "20");
    QTest::newRow("level 20 counts nothing") << levels << "" << 0;
    levels[0] = "21";
    QTest::newRow("level 21 counts one") << levels << "у21" << 1;
    levels[0] = "25";
    // Index 7 is field 12 + 7 = 19, the one with two letters. The score is (25 - 20) + (30 - 20) =
    // 15.
    levels[7] = "30";
    QTest::newRow("two letters for field 19") << levels << "у25вг30" << 15;
    // The levels 21 to 30 add 1 + 2 + ... + 10 = 55, and the text shows the order of the letters.
    QTest::newRow("all ten in order")
        << QStringList({"21", "22", "23", "24", "25", "26", "27", "28", "29", "30"})
        << "у21т22р23п24н25д26о27вг28с29ф30" << 55;
    levels = QStringList(10, "0");
    levels[2] = "-35";
    QTest::newRow("negative level") << levels << "" << 0;
    // The text keeps the field's characters, spaces and plus sign included, while the score uses
    // the converted numbers: 5 + 2 = 7.
    levels[2] = "  25";
    levels[9] = "+22";
    QTest::newRow("digits as written") << levels << "р  25ф+22" << 7;
    levels = QStringList(10, "0");
    // Each of the two adds 2147483627, together 4294967254. That is beyond a 32-bit score, which
    // has to stop at its largest value and not wrap round.
    levels[0] = levels[1] = "2147483647";
    QTest::newRow("a score beyond 32 bits stays the largest")
        << levels << "у2147483647т2147483647" << std::numeric_limits<int32_t>::max();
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

    // "Ё" and the backquote are here because they lie outside the run of ordinary Russian letters,
    // where a decoding that is nearly right would slip.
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
    // A second reader is made, and neither readHeader() nor readPlayers() is called on it: the
    // encoding has to be known once the constructor is done.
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
    // The last ability is the empty one, so the fault is met after the record's name, country and
    // club. None of these may stay in the table: "Чили" and "C" have to be missing from the lists
    // below.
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
    QCOMPARE(listValues(m_table.CountryList), QStringList({"Россия", "Бразилия"}));
    QCOMPARE(listValues(m_table.ClubList), QStringList({"A", "B"}));
}

void MarketListReaderTest::openErrorsInRussian_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

#ifdef Q_OS_WIN
    // Windows' open call has words of its own, in the style of the system's messages.
    QTest::newRow("missing") << "absent.mkl"
                             << "Файл не найден.";
    QTest::newRow("a folder") << "folder"
                              << "Это папка, а не файл.";
#else
    QTest::newRow("missing") << "absent.mkl"
                             << "нет такого файла или папки";
    QTest::newRow("a folder") << "folder"
                              << "это папка, а не файл";
#endif
#ifdef Q_OS_UNIX
    QTest::newRow("a file taken for a folder") << "list.mkl/x.mkl"
                                               << "часть пути не является папкой";
    // The 300 letters take 600 bytes in UTF-8, beyond the 255 that common Unix file systems allow
    // for a name.
    QTest::newRow("name too long") << QString(300, u'я') << "слишком длинное имя файла";
    QTest::newRow("symbolic link loop") << "loop.mkl"
                                        << "слишком много уровней символических ссылок";
    // Root may read a file whatever its permissions say, so the row would fail there and is left
    // out.
    if (geteuid() != 0)
        QTest::newRow("no access") << "locked.mkl"
                                   << "нет прав доступа";
#endif
}

// The system's own texts are English under a Russian locale unless it carries translations.
void MarketListReaderTest::openErrorsInRussian()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder")));
    write(cp1251(Header + EndLine), QStringLiteral("list.mkl"));
    write(cp1251(Header + EndLine), QStringLiteral("locked.mkl"));
    // Write permission alone is enough for write() to replace the file in the next row, yet
    // reading it is refused.
    QFile::setPermissions(m_dir.filePath(QStringLiteral("locked.mkl")), QFileDevice::WriteOwner);
    // A link that points to itself can never be resolved. On Unix it already exists from the
    // second row on, and the call then changes nothing.
    QFile::link(m_dir.filePath(QStringLiteral("loop.mkl")),
                m_dir.filePath(QStringLiteral("loop.mkl")));

    const QString path = m_dir.filePath(name);
    try {
        MarketListReader reader(path);
        QFAIL("the file opened");
    } catch (const InputOutputError &error) {
        // Both values go into one arg() call, which fills the two places at once; a percent sign
        // in the path is then not taken for a place.
        QCOMPARE(error.text(), QStringLiteral("Не удаётся открыть файл \"%1\": %2")
                                   .arg(QDir::toNativeSeparators(path), reason));
    }
}

// Every errno value that opening, reading or writing a file can give reads in Russian.
void MarketListReaderTest::systemErrorsInRussian()
{
    const int values[] = {EACCES, EPERM, ENOENT, ENOTDIR, EISDIR,    EROFS,  ENAMETOOLONG,
                          ELOOP,  EIO,   ENOSPC, EFBIG,   EOVERFLOW, EMFILE, ENFILE,
                          ENOMEM, ENXIO, ENODEV, ETXTBSY, EBUSY,     EEXIST, EXDEV,
                          EAGAIN, EINTR, EINVAL, EPIPE,   ETIMEDOUT};
    // The set shows that the values have texts of their own. Of the 26 values more than 20 must
    // differ, so a few may share a wording but one catch-all text fails the test.
    QSet<QString> texts;
    for (const int value : values) {
        const QString text = systemErrorText(value);
        QVERIFY2(!text.startsWith(u"системная ошибка"), qPrintable(QString::number(value)));
        texts << text;
    }
    // An unknown value still says which it was.
    QVERIFY(systemErrorText(4000).startsWith(u"системная ошибка 4000"));
    QVERIFY(texts.size() > 20);
}

// A name holding "%1" or "%2" is shown as it is, and the line's number where it belongs.
void MarketListReaderTest::percentSignsInTheName()
{
    QStringList bad(10, "10");
    bad[0] = "x";
    const QString path =
        write(cp1251(Header + record("Иван", bad) + EndLine), QStringLiteral("plain%1%2.mkl"));
    const QString error = load(path);
    // The line number 3 is written out and arg() is called once, so the "%1%2" in the file name
    // stays. Had the reader filled its message with one arg() after another, the number would land
    // inside the name.
    QVERIFY2(error.startsWith(
                 QStringLiteral("Файл \"%1\", строка 3: ").arg(QDir::toNativeSeparators(path))),
             qPrintable(error));
}

void MarketListReaderTest::longLineWithoutLineFeed()
{
    const QString error = load(write(QByteArray(3 * ReaderSizes().lineLimit, 'a')));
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
    // "Тур" is i % 31 and the name holds i, so a record that is lost, doubled or joined to its
    // neighbour at a seam shows in one column or the other.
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

void MarketListReaderTest::missingEndLine_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("players");
    QTest::addColumn<QString>("message");

    QTest::newRow("records without the end line")
        << Header + record("Иван Петров") + record("Пауло Силва") << 2
        << "строка 4: список кончается без последней строки \"-999/\".";
    QTest::newRow("header only") << Header << 0
                                 << "строка 2: список кончается без последней строки";
    QTest::newRow("one line") << "Торнео\n"
                              << 0 << "строка 1: список кончается без последней строки";
    // The expected text starts with the quote that closes the file name, which proves that no line
    // number stands between the name and the reason.
    QTest::newRow("empty file") << "" << 0
                                << "\": файл пуст, в нём нет последней строки \"-999/\".";
}

// The load still fails and keeps the players read, but says what is wrong with the list.
void MarketListReaderTest::missingEndLine()
{
    QFETCH(QString, content);
    QFETCH(int, players);
    QFETCH(QString, message);

    const QString path = write(cp1251(content));
    const QString error = load(path);
    QVERIFY2(error.startsWith(QStringLiteral("Файл \"%1\"").arg(QDir::toNativeSeparators(path))),
             qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
    QCOMPARE(m_table.size(), players);
}

void MarketListReaderTest::nothingReadAfterEndLine_data()
{
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<ChunkedDevice::Ending>("ending");

    QTest::newRow("Windows-1251 bytes") << cp1251("Иванов/Россия\n") << ChunkedDevice::Ending::End;
    // The length 5 keeps the zero byte inside. These bytes are not valid UTF-8, so judging the
    // encoding by them would turn the list before them into Windows-1251.
    QTest::newRow("bytes that are no text")
        << QByteArray("\xFF\xFE\x00\x80\n", 5) << ChunkedDevice::Ending::End;
    QTest::newRow("a read error") << QByteArray() << ChunkedDevice::Ending::ReadError;
    QTest::newRow("a failure of memory") << QByteArray() << ChunkedDevice::Ending::OutOfMemory;
}

// What follows the end line can neither change the encoding nor fail the load, however the
// list arrives: a whole file or a stream that gives a few bytes at a time.
void MarketListReaderTest::nothingReadAfterEndLine()
{
    QFETCH(QByteArray, after);
    QFETCH(ChunkedDevice::Ending, ending);

    const QByteArray list = (Header + record("Пауло Силва") + EndLine).toUtf8() + after;
    // With the whole list as one chunk, the end line and what follows arrive in a single read.
    // With 7 bytes at a time the reader can stop before it ever meets the bytes or the failure
    // behind the end line.
    for (const qsizetype chunk : {qsizetype(list.size()), qsizetype(7)}) {
        ChunkedDevice device(list, chunk, ending);
        m_table = PlayerTable();
        const QString error = load(device, QStringLiteral("список"));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_table.size(), 1);
        QCOMPARE(m_table.NameArr[0], u"Пауло Силва");
    }
    // A file can hold the bytes that follow but not a read error or a failure of memory, so just
    // these rows are tried from a file too.
    if (ending == ChunkedDevice::Ending::End) {
        const QString path = write(list);
        QVERIFY(MarketListReader(path).isUtf8());
        QCOMPARE(load(path), QString());
        QCOMPARE(m_table.NameArr[0], u"Пауло Силва");
    }
}

void MarketListReaderTest::lineLengthLimit_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<qsizetype>("bytes");
    QTest::addColumn<bool>("loads");

    const qsizetype limit = ReaderSizes().lineLimit;
    // With 0 the long line is the first record, close to where the encoding is judged; with 3000
    // it starts far into the file.
    for (const int before : {0, 3000}) {
        const QByteArray where = before == 0 ? "first record" : "a record after many";
        QTest::newRow(where + ", at the limit") << before << limit << true;
        QTest::newRow(where + ", one byte over") << before << limit + 1 << false;
        QTest::newRow(where + ", 1.9 MiB") << before << qsizetype(1.9 * (1 << 20)) << false;
    }
}

// One limit for every line, wherever it starts in the blocks the file is read in.
void MarketListReaderTest::lineLengthLimit()
{
    QFETCH(int, before);
    QFETCH(qsizetype, bytes);
    QFETCH(bool, loads);

    const QByteArray content =
        cp1251(players(before)) + recordOfBytes(bytes) + cp1251(record("Последний") + EndLine);
    const QString error = load(write(content));
    if (loads) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(m_table.size(), before + 2);
        // The name is its own 7 letters plus the padding. recordOfBytes(0) counts the line feed,
        // hence the + 1: the unpadded line has 86 bytes, so 1000 bytes would give 1000 - 87 + 1 +
        // 7 = 921.
        QCOMPARE(m_table.NameArr[before].size(), bytes - recordOfBytes(0).size() + 1 + 7);
        return;
    }
    QVERIFY2(error.contains(QStringLiteral("строка %1: строка длиннее %2 байт")
                                .arg(before + 3)
                                .arg(ReaderSizes().lineLimit)),
             qPrintable(error));
    QCOMPARE(m_table.size(), before);
}

void MarketListReaderTest::deviceErrors_data()
{
    QTest::addColumn<ChunkedDevice::Ending>("ending");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("longMessage");

    QTest::newRow("read error") << ChunkedDevice::Ending::ReadError
                                << "Ошибка чтения файла \"поток\", строка 5: сбой устройства"
                                << "Ошибка чтения файла \"поток\", строка 200003: сбой устройства";
    QTest::newRow("end without the end line")
        << ChunkedDevice::Ending::End
        << "Файл \"поток\", строка 4: список кончается без последней строки \"-999/\"."
        << "Файл \"поток\", строка 200002: список кончается без последней строки \"-999/\".";
}

// A stream that breaks off keeps the players read completely; the error names the stream.
void MarketListReaderTest::deviceErrors()
{
    QFETCH(ChunkedDevice::Ending, ending);
    QFETCH(QString, message);
    QFETCH(QString, longMessage);

    const QByteArray list = cp1251(players(2));
    ChunkedDevice device(list, 5, ending);
    QCOMPARE(load(device, QStringLiteral("поток")), message);
    QCOMPARE(m_table.size(), 2);
    QCOMPARE(m_table.NameArr[1], u"Игрок №1");

    // Past the first lines, where the encoding is judged, an error of any kind keeps them too.
    const int many = 2000;
    // The 30 bytes at the end are a record cut off after its position field. It must not count as
    // a player when the exception comes.
    ChunkedDevice throwing(cp1251(players(many)) + cp1251(record("Третий")).first(30), 4096,
                           ChunkedDevice::Ending::OutOfMemory);
    m_table = PlayerTable();
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, load(throwing, QStringLiteral("поток")));
    // Several columns are measured, not just the table's size, since an exception in the middle of
    // adding players could leave them with different lengths.
    QCOMPARE(m_table.size(), many);
    QCOMPARE(m_table.TurArr.size(), many);
    QCOMPARE(m_table.SVArr.size(), many);

    // An end met while the stretch before it is still being read counts that stretch's lines.
    const int longCount = 200000;
    const QByteArray longList = cp1251(players(longCount));
    // This guards the case itself: if the list fitted into one stretch, the end would not be met
    // while an earlier stretch is being read.
    QVERIFY(longList.size() > ReaderSizes().stretchBytes);
    ChunkedDevice longDevice(longList, 1 << 20, ending);
    m_table = PlayerTable();
    QCOMPARE(load(longDevice, QStringLiteral("поток")), longMessage);
    QCOMPARE(m_table.size(), longCount);
    QCOMPARE(m_table.NameArr[longCount - 1], QStringLiteral("Игрок №%1").arg(longCount - 1));
}

// Room is made from the size a device claims, but a size no list can fill is no reason to fail.
void MarketListReaderTest::oversizedDevice()
{
    const int count = 5000;
    QByteArray list = cp1251(players(count) + EndLine);
    // The buffer points to the list and does not copy it, so the list has to live as long as the
    // device.
    OversizedBuffer device(&list);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const QString error = load(device, QStringLiteral("список"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_table.size(), count);
    QCOMPARE(m_table.NameArr[count - 1], QStringLiteral("Игрок №%1").arg(count - 1));
}

// A list followed by a huge sparse tail of zero bytes: the tail is one endless line.
void MarketListReaderTest::sparseTail()
{
    const int count = 5000;
    const QString path = write(cp1251(players(count)));
    QFile file(path);
    // Growing the file this way writes no data, so it costs next to no disk space where sparse
    // files are supported. Elsewhere the call may fail, and the test is skipped.
    if (!file.resize(qint64(200) << 30))
        QSKIP("the file system holds no sparse file of 200 GiB");
    const QString error = load(path);
    // The file is emptied before the checks, because a failed check returns at once and would
    // leave the huge file behind.
    file.resize(0);
    QVERIFY2(error.contains(QStringLiteral("строка %1: строка длиннее").arg(count + 3)),
             qPrintable(error));
    QCOMPARE(m_table.size(), count);
}

// A list given through a pipe, as the shell's <(command) gives it, is read to its end.
void MarketListReaderTest::pipe()
{
#ifdef Q_OS_UNIX
    const int count = 60000;
    const QByteArray list = cp1251(players(count) + EndLine);
    int ends[2];
    // The :: is needed because pipe and write are also members of this class and would hide the
    // system's calls.
    QCOMPARE(::pipe(ends), 0);
    // A pipe holds far less than this list, so the writing needs a thread of its own; done before
    // load(), it would block for want of a reader.
    std::thread writer([&] {
        for (qsizetype written = 0; written < list.size();) {
            const ssize_t n = ::write(ends[1], list.constData() + written,
                                      size_t(std::min<qsizetype>(list.size() - written, 4096)));
            if (n <= 0)
                break;
            // write() may take fewer bytes than it was offered, so the loop goes on from what was
            // really written.
            written += n;
        }
        ::close(ends[1]);
    });
    // The path leads to the pipe's reading end, which therefore has to stay open until the load is
    // over.
    const QString error = load(QStringLiteral("/dev/fd/%1").arg(ends[0]));
    writer.join();
    ::close(ends[0]);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_table.size(), count);
    QCOMPARE(m_table.NameArr[count - 1], QStringLiteral("Игрок №%1").arg(count - 1));
#else
    QSKIP("no pipes as files here");
#endif
}

// Opening a FIFO waits for no writer: one that comes soon is read, none at all ends the load.
void MarketListReaderTest::fifo()
{
#ifdef Q_OS_UNIX
    const QString path = m_dir.filePath(QStringLiteral("list.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);

    QString error;
    std::thread writer([&] {
        // The pause lets the load open the FIFO first, so the reader really has to wait for its
        // writer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QFile fifo(path);
        if (fifo.open(QIODevice::WriteOnly))
            fifo.write(cp1251(players(3) + EndLine));
    });
    const bool ended = endsWithin(std::chrono::seconds(20), [&] { error = load(path); });
    // The thread is joined before the first check. A failed check returns from the test, and
    // destroying a thread that was not joined ends the program.
    writer.join();
    QVERIFY(ended);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(m_table.size(), 3);

    // The reading thread is left behind if it blocks; it must own what it uses.
    auto silent = std::make_shared<QString>();
    // Nobody writes this time. The lambda has a table of its own and shares the text, since
    // m_table and local variables could be gone before a blocked thread ends.
    QVERIFY(endsWithin(std::chrono::seconds(20), [silent, path] {
        PlayerTable table;
        try {
            MarketListReader reader(path);
            reader.readHeader();
            reader.readPlayers(table);
        } catch (const Error &e) {
            *silent = e.text();
        }
    }));
    QCOMPARE(*silent,
             QStringLiteral("Файл \"%1\", строка 1: данные не поступают дольше секунды: в этот "
                            "канал никто не пишет.")
                 .arg(path));
#else
    QSKIP("no FIFOs here");
#endif
}

// Endless bytes without a line feed end in the line-length error, not in an endless read.
void MarketListReaderTest::endlessInput()
{
    if (!QFile::exists(QStringLiteral("/dev/zero")))
        QSKIP("no /dev/zero here");
    // Shared for the same reason as in fifo(): the reading thread may still hold it after the test
    // has given up.
    auto error = std::make_shared<QString>();
    QVERIFY(endsWithin(std::chrono::seconds(20), [error] {
        PlayerTable table;
        try {
            MarketListReader reader(QStringLiteral("/dev/zero"));
            reader.readHeader();
            reader.readPlayers(table);
        } catch (const Error &e) {
            *error = e.text();
        }
    }));
    QCOMPARE(*error, QStringLiteral("Файл \"/dev/zero\", строка 1: строка длиннее %1 байт")
                         .arg(ReaderSizes().lineLimit));
}

void MarketListReaderTest::sameAsLineByLine_data()
{
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<int>("players");
    QTest::addColumn<int>("badLine");

    // Lists of many stretches, each read by several threads, and lists of one short stretch.
    QTest::newRow("Windows-1251, long") << false << 120000 << -1;
    QTest::newRow("UTF-8, long") << true << 100000 << -1;
    QTest::newRow("Windows-1251, short") << false << 300 << -1;
    QTest::newRow("bad line in a later stretch") << false << 120000 << 101234;
    QTest::newRow("bad line within the first stretch") << true << 60000 << 33333;
    QTest::newRow("bad first line") << false << 500 << 0;
}

// The reader gives the table that reading the list a line at a time and a field at a time gives.
void MarketListReaderTest::sameAsLineByLine()
{
    QFETCH(bool, utf8);
    QFETCH(int, players);
    QFETCH(int, badLine);

    // The seed depends on the row alone, so a failure comes back with the same list on the next
    // run.
    QRandomGenerator random(quint32(players + badLine));
    const QByteArray list = randomList(random, players, utf8, badLine);
    if (players > 100000)
        QVERIFY(list.size() > ReaderSizes().stretchBytes);
    const QString error = load(write(list));

    // Indexed by field number - 12; the entry with two letters is field 19.
    static const QStringList letters = {"у", "т", "р", "п", "н", "д", "о", "вг", "с", "ф"};
    QList<QByteArray> lines = list.split('\n');
    QStringList countries;
    QStringList clubs;
    QStringList names;
    QHash<QString, qsizetype> nameIndex;
    // The players before the bad line are kept, and counted from 0 the bad line's index is also
    // their number.
    const int expectedPlayers = badLine < 0 ? players : badLine;
    QCOMPARE(m_table.size(), expectedPlayers);
    // The loop takes in the bad line itself, so that its error is checked too: with badLine 0 it
    // runs once, for p = 0. In a good list both limits are the same and p < players ends it.
    for (int p = 0; p <= expectedPlayers && p < players; ++p) {
        QByteArray bytes = lines[p + 2];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        // Each line is decoded by itself, while the reader decodes larger pieces; a character
        // damaged at a seam would make the two differ.
        const QString line = utf8 ? QString::fromUtf8(bytes) : Windows1251::decode(bytes);
        const auto field = [&](int f) { return PlayerTable::ExtractData(line, uint8_t(f)); };
        QString sv;
        // Ten levels of up to 2147483647 add up to more than 32 bits hold, so the sum is kept in
        // 64 bits and capped only when it is compared.
        int64_t score = 0;
        try {
            for (int f = 12; f <= 21; ++f) {
                const int32_t level = toInt32(field(f));
                if (level > 20) {
                    score += level - 20;
                    sv += letters[f - 12] + field(f);
                }
            }
        } catch (const ConversionError &conversion) {
            // Only the chosen line may fail to convert. The error must end with its number, p + 3,
            // and the same words that toInt32() gives here.
            QCOMPARE(p, badLine);
            QVERIFY2(error.endsWith(QStringLiteral("строка %1: ").arg(p + 3) + conversion.text()),
                     qPrintable(error));
            break;
        }
        QVERIFY(p < expectedPlayers);
        const std::array<const TextColumn *, 10> columns = {
            &m_table.NameArr,   &m_table.CountryArr, &m_table.ClubArr, &m_table.PosArr,
            &m_table.AgeArr,    &m_table.TalentArr,  &m_table.ZPArr,   &m_table.PowerArr,
            &m_table.HealthArr, &m_table.PriceArr};
        for (int f = 1; f <= 10; ++f) {
            // The ten columns stand for fields 1 to 9 and 11. Field 10, the experience, has no
            // column here, so the last step compares field 11, the price.
            if ((*columns[size_t(f - 1)])[p] != field(f == 10 ? 11 : f))
                QFAIL(qPrintable(QStringLiteral("player %1, field %2").arg(p).arg(f)));
        }
        QCOMPARE(m_table.TurArr[p], field(22));
        QCOMPARE(m_table.SVArr[p], sv);
        QCOMPARE(m_table.SVScore[p], int32_t(std::min<int64_t>(score, INT32_MAX)));
        // A name gets the next number when it is first met and keeps it later: for A, B, A the
        // indexes are 0, 1, 0. The reader has to give these numbers even though several threads
        // read the list.
        auto name = nameIndex.constFind(field(1));
        if (name == nameIndex.cend()) {
            name = nameIndex.insert(field(1), names.size());
            names.append(field(1));
        }
        if (m_table.NameArr.index(p) != *name)
            QFAIL(qPrintable(QStringLiteral("player %1: name index %2, first met as %3")
                                 .arg(p)
                                 .arg(m_table.NameArr.index(p))
                                 .arg(*name)));
        if (!countries.contains(field(2)))
            countries.append(field(2));
        if (!clubs.contains(field(3)))
            clubs.append(field(3));
    }
    // This comes after the loop, so that a difference in a record is reported before a bare error
    // text.
    if (badLine < 0)
        QVERIFY2(error.isEmpty(), qPrintable(error));
    // Countries and clubs are expected in the order of their first appearance, without repeats,
    // and without those of the bad line, since the loop leaves before adding them.
    QCOMPARE(listValues(m_table.CountryList), countries);
    QCOMPARE(listValues(m_table.ClubList), clubs);
    // The columns number their distinct texts in the same order, for queries that rank them.
    for (qsizetype k = 0; k < countries.size(); ++k)
        QCOMPARE(m_table.CountryArr.distinctValue(k), countries[k]);
    for (qsizetype k = 0; k < clubs.size(); ++k)
        QCOMPARE(m_table.ClubArr.distinctValue(k), clubs[k]);
    for (qsizetype k = 0; k < names.size(); ++k)
        QCOMPARE(m_table.NameArr.distinctValue(k), names[k]);
    QCOMPARE(m_table.NameArr.distinctCount(), names.size());
    QCOMPARE(m_table.CountryArr.distinctCount(), countries.size());
    QCOMPARE(m_table.ClubArr.distinctCount(), clubs.size());
    // Done or failed, a load holds no room beyond its players, the room made for the rest of
    // the file included.
    for (const TextColumn *column :
         {&m_table.NameArr, &m_table.CountryArr, &m_table.ClubArr, &m_table.PosArr, &m_table.AgeArr,
          &m_table.TalentArr, &m_table.ZPArr, &m_table.PowerArr, &m_table.HealthArr,
          &m_table.PriceArr, &m_table.SVArr, &m_table.TurArr})
        QVERIFY(!column->hasMuchSpare());
}

QTEST_GUILESS_MAIN(MarketListReaderTest)
#include "MarketListReaderTest.moc"

void MarketListReaderTest::cutList_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("players");

    const QByteArray whole = cp1251(players(300));
    // "Тур" has two digits here so that a cut can leave a believable wrong value: taking off the
    // line feed and one digit turns "14" into "1".
    const QByteArray last = cp1251(record("Последний", QStringList(10, "10"), "14"));
    QTest::newRow("inside the last field") << whole + last.chopped(2) << 300;
    // The record is complete but for its line feed. The reader cannot know whether more digits
    // were to follow, so this player is not kept either.
    QTest::newRow("after the last field") << whole + last.chopped(1) << 300;
    // The first 30 bytes are "100001/Последний/Россия/Зенит/", which ends at a slash before the
    // position.
    QTest::newRow("before the abilities") << whole + last.first(30) << 300;
    QTest::newRow("after a carriage return") << whole + last.chopped(1) + '\r' << 300;
    QTest::newRow("in the first record") << cp1251(Header) + last.chopped(2) << 0;
}

// A list that breaks off inside a record line says so and keeps no player with a cut value,
// from a file or a stream, read in one stretch or in many.
void MarketListReaderTest::cutList()
{
    QFETCH(QByteArray, list);
    QFETCH(int, players);

    const QString message = QStringLiteral("список обрывается на строке %1, прочитано игроков: %2.")
                                .arg(players + 3)
                                .arg(players);
    // A record takes about 90 bytes, so 300 of them fill more than twenty stretches of 1024 bytes,
    // and the cut falls in a late one. The line limit lies above the block size, so a line may
    // span blocks, and well above any record here.
    const ReaderSizes small = {.blockBytes = 512,
                               .stretchBytes = 1024,
                               .leastShareBytes = 256,
                               .mostThreads = 3,
                               .lineLimit = 600};
    for (const ReaderSizes &sizes : {ReaderSizes(), small}) {
        for (const qsizetype chunk : {qsizetype(list.size()), qsizetype(7)}) {
            ChunkedDevice device(list, chunk, ChunkedDevice::Ending::End);
            m_table = PlayerTable();
            const QString error = load(device, QStringLiteral("список"), sizes);
            QCOMPARE(error, QStringLiteral("Файл \"список\": ") + message);
            QCOMPARE(m_table.size(), players);
            // The row cut in the first record has no players, and index -1 must not be used.
            if (players > 0)
                QCOMPARE(m_table.NameArr[players - 1],
                         QStringLiteral("Игрок №%1").arg(players - 1));
        }
    }
    m_table = PlayerTable();
    const QString path = write(list);
    QCOMPARE(load(path),
             QStringLiteral("Файл \"%1\": ").arg(QDir::toNativeSeparators(path)) + message);
    QCOMPARE(m_table.size(), players);
}

// A pipe whose writer falls silent halfway ends the load with the players read, and says so.
void MarketListReaderTest::pausedPipe()
{
#ifdef Q_OS_UNIX
    // Three complete records and a fourth that loses its last 20 bytes below. This is small enough
    // for the pipe to take in one write, without waiting for the reader.
    const QByteArray list = cp1251(players(3) + record("Четвёртый"));
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    // The writer holds its end open past the silence the reader waits, then closes it.
    std::thread writer([&] {
        (void)!::write(ends[1], list.constData(), size_t(list.size() - 20));
        // The pause is three times the silence the reader allows. If the end were closed at once,
        // the reader would see a list that breaks off, as in cutList(), and not a silent writer.
        std::this_thread::sleep_for(std::chrono::milliseconds(MarketListReader::SilenceMs * 3));
        ::close(ends[1]);
    });
    const QString path = QStringLiteral("/dev/fd/%1").arg(ends[0]);
    const QString error = load(path);
    writer.join();
    ::close(ends[0]);
    QCOMPARE(error, QStringLiteral("Файл \"%1\": данные не поступают дольше секунды, список "
                                   "неполон, прочитано игроков: 3.")
                        .arg(path));
    QCOMPARE(m_table.size(), 3);
#else
    QSKIP("no pipes as files here");
#endif
}

#if defined(__GLIBC__) && !defined(MERCAT_SANITIZED)
static size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    // glibc counts blocks taken directly by mmap apart, in hblkhd. Large arrays usually come from
    // there, so uordblks alone would miss much of what a big table holds.
    return info.uordblks + info.hblkhd;
}

static qint64 addressSpaceBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line reads like "VmSize:   2048 kB". Cutting the 7 characters of the label and
        // taking the first word gives 2048, and times 1024 that is 2097152 bytes.
        if (line.startsWith("VmSize:"))
            return line.mid(7).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}
#endif

// A list stopped by the memory check gives its memory back: a small list then reads under the
// same limit.
void MarketListReaderTest::memoryGivenBack()
{
#if defined(__GLIBC__) && !defined(MERCAT_SANITIZED)
    // The small list is written before the limit is set, so that only reading happens under it.
    const QString small = write(cp1251(players(500) + EndLine));
    // One heap for every thread, as the program keeps under a limit (MemoryReserve::setUpMalloc).
    mallopt(M_ARENA_MAX, 1);
    // Free memory goes back to the system before and after the big load, so the address space it
    // used can be had again under the limit.
    malloc_trim(0);
    const size_t before = heapInUse();
    rlimit limit = {};
    QCOMPARE(getrlimit(RLIMIT_AS, &limit), 0);
    const rlimit unlimited = limit;
    // RLIMIT_AS counts address space, not memory in use, so the room of 400 MiB is added to
    // VmSize. Only the soft limit is lowered, and a process may raise that again up to the hard
    // one.
    limit.rlim_cur = rlim_t(addressSpaceBytes() + (qint64(400) << 20));

    // Nothing but the reading under the limit: a failed check would need memory to report.
    bool stopped = false;
    qsizetype readBeforeStop = 0;
    size_t after = 0;
    QString smallError;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        QSKIP("no address-space limit to be had");
    {
        // The device repeats its 10000 records without end, so the load can stop only when memory
        // runs out.
        ChunkedDevice endless(cp1251(players(10000)), 1 << 20, ChunkedDevice::Ending::Endless);
        try {
            load(endless, QStringLiteral("канал"));
        } catch (const std::bad_alloc &) {
            stopped = true;
        }
        // The count has to be taken before SetNullArray() empties the table.
        readBeforeStop = m_table.size();
        m_table.SetNullArray();
        malloc_trim(0);
        after = heapInUse();
        // This load runs while the limit still holds and into the same table, which shows that the
        // memory can be used again and the table is fit for another list.
        smallError = load(small);
    }
    // The limit is lifted before the checks, which need memory for their messages and may leave
    // the test early.
    setrlimit(RLIMIT_AS, &unlimited);

    QVERIFY(stopped);
    // More than 100000 players show that the load was stopped by a large table and not by a limit
    // too tight from the start.
    QVERIFY2(readBeforeStop > 100000, qPrintable(QString::number(readBeforeStop)));
    // Up to 16 MiB above the starting value is allowed, as a heap seldom returns to the exact
    // byte; a table kept by mistake would go well past that.
    QVERIFY2(after < before + (size_t(16) << 20),
             qPrintable(QStringLiteral("%1 MiB in use after, %2 MiB before")
                            .arg(after >> 20)
                            .arg(before >> 20)));
    QCOMPARE(smallError, QString());
    QCOMPARE(m_table.size(), 500);
#else
    QSKIP("address-space limits are tried with glibc's malloc, without the sanitizers");
#endif
}
