#include "MarketListReader.h"

#include "Errors.h"
#include "InputFile.h"
#include "IntegerConversion.h"
#include "PlayerTable.h"
#include "Windows1251.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

static constexpr qsizetype BlockBytes = 1 << 20;
static constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
static constexpr QByteArrayView EndLineBytes("-999/");

MarketListReader::MarketListReader(const QString &path)
    : m_file(std::make_unique<QFile>())
    , m_name(QDir::toNativeSeparators(path))
{
    const int descriptor = InputFile::open(std::filesystem::path(path.toStdU16String()));
    const int openError = errno;
    bool opened = false;
    if (descriptor >= 0) {
        opened = m_file->open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                              QFileDevice::AutoCloseHandle);
    } else if (openError == EISDIR) {
        // Qt has words of its own for a folder.
        m_file->setFileName(path);
        opened = m_file->open(QIODevice::ReadOnly);
    }
    if (!opened) {
        const QString reason = descriptor < 0 && openError != EISDIR ? qt_error_string(openError)
                                                                     : m_file->errorString();
        throw InputOutputError(
            QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(m_name, reason));
    }
    m_device = m_file.get();
    decideEncoding();
}

MarketListReader::MarketListReader(QIODevice &device, const QString &name)
    : m_device(&device)
    , m_name(name)
{
    decideEncoding();
}

MarketListReader::~MarketListReader() = default;

// The first bytes that judge the encoding: the lines before the end line. A line cut off by the
// sample's end counts as far as it goes once the sample is complete, and not before.
static qsizetype sampleLength(QByteArrayView sample, bool complete, bool *endLineMet)
{
    qsizetype judged = 0;
    for (qint64 line = 1;; ++line) {
        const qsizetype lineFeed = sample.indexOf('\n', judged);
        const qsizetype end = lineFeed >= 0 ? lineFeed : sample.size();
        QByteArrayView text = sample.sliced(judged, end - judged);
        if (text.endsWith('\r'))
            text.chop(1);
        if (line >= 3 && text == EndLineBytes && (lineFeed >= 0 || complete)) {
            *endLineMet = true;
            return judged;
        }
        if (lineFeed < 0)
            return complete ? sample.size() : judged;
        judged = lineFeed + 1;
    }
}

// A list that starts with the byte-order mark, or whose first lines are valid UTF-8 with at
// least one multi-byte sequence, is UTF-8: Windows-1251 Cyrillic text almost never forms valid
// UTF-8. The input is read no further than the sample needs.
void MarketListReader::decideEncoding()
{
    qsizetype judged = 0;
    for (bool endLineMet = false;;) {
        const bool complete = m_failure || m_atEnd || m_buffer.size() >= EncodingSampleBytes;
        judged = sampleLength(QByteArrayView(m_buffer).first(
                                  std::min<qsizetype>(m_buffer.size(), EncodingSampleBytes)),
                              complete, &endLineMet);
        if (complete || endLineMet)
            break;
        try {
            readMore();
        } catch (const InputOutputError &) {
            // The lines before the failure are read first; the failure comes when they end.
            m_failure = std::current_exception();
        }
    }

    const QByteArrayView sample = QByteArrayView(m_buffer).first(judged);
    if (QByteArrayView(m_buffer).startsWith(Utf8Bom)) {
        m_utf8 = true;
        m_pos = Utf8Bom.size();
    } else {
        QStringDecoder utf8(QStringConverter::Utf8);
        const QString text = utf8(sample);
        // A sequence cut off by the end of the input shows as an error once a byte follows it.
        if (m_atEnd && judged == m_buffer.size())
            (void)utf8(QByteArrayView("\n"));
        m_utf8 = !utf8.hasError() && text.size() < sample.size();
    }
    // Each line is decoded on its own; a byte-order mark inside the list stays a character.
    if (m_utf8) {
        m_decoder =
            QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    }
}

qint64 MarketListReader::errorLine() const
{
    if (m_lineNumber > 0)
        return m_lineNumber;
    // Still judging the encoding: the line that the input has reached.
    return QByteArrayView(m_buffer).count('\n') + 1;
}

QString MarketListReader::location() const
{
    return QStringLiteral("Файл \"%1\", строка %2: ").arg(m_name).arg(errorLine());
}

void MarketListReader::failReading() const
{
    throw InputOutputError(QStringLiteral("Ошибка чтения файла \"%1\", строка %2: %3")
                               .arg(m_name)
                               .arg(errorLine())
                               .arg(m_device->errorString()));
}

void MarketListReader::failLineTooLong() const
{
    throw InputOutputError(location() + QStringLiteral("строка длиннее %1 байт").arg(MaxLineBytes));
}

void MarketListReader::failMissingEndLine() const
{
    const QString end =
        m_lastLine == 0
            ? QStringLiteral("файл пуст, в нём нет последней строки \"-999/\".")
            : QStringLiteral("список кончается на строке %1 без последней строки \"-999/\".")
                  .arg(m_lastLine);
    throw InputOutputError(location() + end);
}

// Appends the next block of the input to the buffer, after dropping the lines already read.
void MarketListReader::readMore()
{
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_dropped += m_pos;
        m_pos = 0;
    }
    const qsizetype kept = m_buffer.size();
    m_buffer.resize(kept + BlockBytes);
    qint64 got = 0;
    for (;;) {
        if (m_file && !InputFile::waitForData(int(m_file->handle()), SilenceMs)) {
            m_buffer.resize(kept);
            throw InputOutputError(
                location() +
                QStringLiteral("данные не поступают дольше секунды: в этот канал никто не пишет."));
        }
        got = m_device->read(m_buffer.data() + kept, BlockBytes);
        // A socket or a process may have nothing yet without having ended.
        if (got != 0 || m_file || !m_device->isSequential() ||
            !m_device->waitForReadyRead(SilenceMs))
            break;
    }
    if (got < 0) {
        m_buffer.resize(kept);
        failReading();
    }
    m_buffer.resize(kept + qsizetype(got));
    if (got == 0)
        m_atEnd = true;
}

bool MarketListReader::nextLine(QByteArrayView &line)
{
    for (;;) {
        const char *from = m_buffer.constData() + m_pos;
        const qsizetype pending = m_buffer.size() - m_pos;
        const void *lineFeed =
            pending > m_scanned ? std::memchr(from + m_scanned, '\n', size_t(pending - m_scanned))
                                : nullptr;
        if (lineFeed) {
            const qsizetype length = static_cast<const char *>(lineFeed) - from;
            line = QByteArrayView(from, length);
            m_pos += length + 1;
            m_scanned = 0;
            break;
        }
        m_scanned = pending;
        // One byte more than the limit may be the carriage return of the line's end.
        if (pending > MaxLineBytes + 1)
            failLineTooLong();
        if (m_atEnd) {
            if (pending == 0)
                return false;
            line = QByteArrayView(from, pending);
            m_pos += pending;
            m_scanned = 0;
            break;
        }
        readMore();
    }
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > MaxLineBytes)
        failLineTooLong();
    return true;
}

bool MarketListReader::readLine(QStringView &line)
{
    ++m_lineNumber;
    QByteArrayView bytes;
    if (!nextLine(bytes)) {
        line = QStringView();
        return false;
    }
    m_lastLine = m_lineNumber;
    // UTF-8 never needs more UTF-16 units than it has bytes.
    m_line.resize(bytes.size());
    QChar *out = m_line.data();
    if (m_utf8) {
        out = m_decoder.appendToBuffer(out, bytes);
    } else {
        for (const char byte : bytes)
            *out++ = QChar(Windows1251::toUnicode(uchar(byte)));
    }
    m_line.resize(out - m_line.constData());
    line = m_line;
    return true;
}

QString MarketListReader::readHeader()
{
    QStringView line;
    readLine(line);
    readLine(line);
    return line.toString();
}

namespace {

struct Ability
{
    int field;
    QStringView letters;
};

constexpr std::array<Ability, 10> Abilities = {{{12, u"у"},
                                                {13, u"т"},
                                                {14, u"р"},
                                                {15, u"п"},
                                                {16, u"н"},
                                                {17, u"д"},
                                                {18, u"о"},
                                                {19, u"вг"},
                                                {20, u"с"},
                                                {21, u"ф"}}};

constexpr QStringView EndLine = u"-999/";

// Once a few thousand players show the shape of the list, room for the rest is made at once.
constexpr qsizetype SamplePlayers = 4096;
// A file's size can promise far more than it holds (a sparse tail): beyond this many players
// the columns grow as the list is read.
constexpr qsizetype MaxReservedPlayers = qsizetype(1) << 23;

} // namespace

void MarketListReader::reserveFromSample(PlayerTable &table) const
{
    const qint64 bytesRead = m_dropped + m_pos;
    if (m_device->isSequential() || bytesRead <= 0)
        return;
    const qint64 size = m_device->size();
    if (size <= bytesRead)
        return;
    const double players = double(size) / double(bytesRead) * SamplePlayers * 1.02;
    table.reserve(qsizetype(std::min(players, double(MaxReservedPlayers))));
}

void MarketListReader::readPlayers(PlayerTable &table)
{
    table.SetNullArray();
    std::array<QStringView, 23> fields;
    std::u16string svText;
    QStringView line;
    for (;;) {
        if (!readLine(line))
            failMissingEndLine();
        if (line == EndLine)
            break;
        cutFields(line, fields);

        // The abilities are checked before the player is added, so a bad line adds nothing.
        svText.clear();
        int64_t svScore = 0;
        for (const Ability &ability : Abilities) {
            const QStringView level = fields[ability.field];
            int32_t value;
            try {
                value = toInt32(level);
            } catch (const ConversionError &error) {
                throw ConversionError(location() + error.text());
            }
            if (value > 20) {
                svScore += int64_t(value) - 20;
                svText.append(ability.letters.utf16(), ability.letters.size());
                svText.append(level.utf16(), level.size());
            }
        }

        const qsizetype complete = table.size();
        bool countryAdded = false;
        try {
            table.SetAddArray();
            table.NameArr.setLast(fields[1]);
            table.CountryArr.setLast(fields[2]);
            table.ClubArr.setLast(fields[3]);
            table.PosArr.setLast(fields[4]);
            table.AgeArr.setLast(fields[5]);
            table.TalentArr.setLast(fields[6]);
            table.ZPArr.setLast(fields[7]);
            table.PowerArr.setLast(fields[8]);
            table.HealthArr.setLast(fields[9]);
            table.PriceArr.setLast(fields[11]);
            table.SVArr.setLast(QStringView(svText.data(), qsizetype(svText.size())));
            table.SVScore.last() = int32_t(std::min<int64_t>(svScore, INT32_MAX));
            table.TurArr.setLast(fields[22]);
            countryAdded = table.CheckCountry(fields[2]);
            table.CheckClub(fields[3]);
        } catch (...) {
            // Out of memory halfway through a player: the table keeps the complete ones.
            table.truncate(complete);
            if (countryAdded)
                table.CountryList.removeLast();
            throw;
        }

        if (table.size() == SamplePlayers)
            reserveFromSample(table);
    }
}
