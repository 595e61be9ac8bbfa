#include "MarketListReader.h"

#include "Errors.h"
#include "IntegerConversion.h"
#include "PlayerTable.h"
#include "Windows1251.h"

#include <QDir>

#include <algorithm>
#include <array>
#include <string>

static constexpr qsizetype BlockBytes = 1 << 20;
static constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");

MarketListReader::MarketListReader(const QString &path)
    : m_file(path)
    , m_name(QDir::toNativeSeparators(path))
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        throw InputOutputError(
            QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(m_name, m_file.errorString()));
    }
    m_utf8 = detectUtf8();
    if (m_utf8)
        m_decoder = QStringDecoder(QStringConverter::Utf8);
    if (m_utf8 && m_file.peek(Utf8Bom.size()) == Utf8Bom)
        m_file.skip(Utf8Bom.size());
}

// A file that starts with the byte-order mark, or that is valid UTF-8 with at least one
// multi-byte sequence, is UTF-8: Windows-1251 Cyrillic text almost never forms valid UTF-8.
bool MarketListReader::detectUtf8()
{
    if (m_file.peek(Utf8Bom.size()) == Utf8Bom)
        return true;
    QStringDecoder utf8(QStringConverter::Utf8);
    qint64 bytes = 0;
    qint64 chars = 0;
    // Windows-1251 text fails within its first Cyrillic letters: start small, then read faster.
    qint64 blockBytes = 64 * 1024;
    while (!utf8.hasError()) {
        const QByteArray block = m_file.read(blockBytes);
        blockBytes = qMin<qint64>(blockBytes * 4, 4 * BlockBytes);
        if (m_file.error() != QFileDevice::NoError)
            failReading();
        // A sequence left unfinished at the end shows as an error once any byte follows it.
        const QString text = utf8(block.isEmpty() ? QByteArrayView("\n") : QByteArrayView(block));
        if (block.isEmpty())
            break;
        bytes += block.size();
        chars += text.size();
    }
    const bool utf8Text = !utf8.hasError() && chars < bytes;
    if (!m_file.seek(0))
        failReading();
    return utf8Text;
}

QString MarketListReader::location() const
{
    return QStringLiteral("Файл \"%1\", строка %2: ").arg(m_name).arg(m_lineNumber);
}

void MarketListReader::failReading() const
{
    if (m_lineNumber == 0) {
        throw InputOutputError(
            QStringLiteral("Ошибка чтения файла \"%1\": %2").arg(m_name, m_file.errorString()));
    }
    throw InputOutputError(QStringLiteral("Ошибка чтения файла \"%1\", строка %2: %3")
                               .arg(m_name)
                               .arg(m_lineNumber)
                               .arg(m_file.errorString()));
}

// Decodes the bytes up to the last line feed of the next block, so no line spans two blocks.
bool MarketListReader::decodeNextBlock()
{
    for (;;) {
        const qsizetype lineFeed = m_bytes.lastIndexOf('\n');
        if (lineFeed >= 0 || (m_atEnd && !m_bytes.isEmpty())) {
            const qsizetype length = lineFeed >= 0 ? lineFeed + 1 : m_bytes.size();
            const QByteArrayView bytes = QByteArrayView(m_bytes).first(length);
            m_text = m_utf8 ? m_decoder(bytes) : Windows1251::decode(bytes);
            m_bytes.remove(0, length);
            m_textPos = 0;
            m_blockStart += m_blockBytes;
            m_blockBytes = length;
            return true;
        }
        if (m_atEnd)
            return false;
        if (m_bytes.size() > MaxLineBytes) {
            throw InputOutputError(QStringLiteral("Файл \"%1\", строка %2: строка длиннее %3 байт")
                                       .arg(m_name)
                                       .arg(m_lineNumber)
                                       .arg(MaxLineBytes));
        }
        const QByteArray block = m_file.read(BlockBytes);
        if (m_file.error() != QFileDevice::NoError)
            failReading();
        if (block.isEmpty())
            m_atEnd = true;
        m_bytes.append(block);
    }
}

QStringView MarketListReader::readLine()
{
    ++m_lineNumber;
    if (m_textPos >= m_text.size() && !decodeNextBlock())
        return {};
    const QStringView rest = QStringView(m_text).sliced(m_textPos);
    qsizetype end = rest.indexOf(u'\n');
    if (end < 0) {
        end = rest.size();
        m_textPos = m_text.size();
    } else {
        m_textPos += end + 1;
    }
    QStringView line = rest.first(end);
    if (line.endsWith(u'\r') && end < rest.size())
        line.chop(1);
    return line;
}

QString MarketListReader::readHeader()
{
    readLine();
    return readLine().toString();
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

} // namespace

qint64 MarketListReader::bytesRead() const
{
    const double block = m_text.isEmpty() ? 0.0 : double(m_textPos) / m_text.size();
    return m_blockStart + qint64(block * m_blockBytes);
}

void MarketListReader::readPlayers(PlayerTable &table)
{
    // Once a few thousand players show the shape of the file, room for the rest is made at once
    // instead of growing the columns step by step.
    constexpr qsizetype SamplePlayers = 4096;
    const qint64 fileSize = m_file.size();

    table.SetNullArray();
    std::array<QStringView, 23> fields;
    std::u16string svText;
    for (;;) {
        const QStringView line = readLine();
        if (line == EndLine)
            break;
        cutFields(line, fields);

        // The abilities are checked before the player is added, so a bad line adds nothing.
        svText.clear();
        int32_t svScore = 0;
        for (const Ability &ability : Abilities) {
            const QStringView level = fields[ability.field];
            int32_t value;
            try {
                value = toInt32(level);
            } catch (const ConversionError &error) {
                throw ConversionError(location() + error.text());
            }
            if (value > 20) {
                svScore += value - 20;
                svText.append(ability.letters.utf16(), ability.letters.size());
                svText.append(level.utf16(), level.size());
            }
        }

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
        table.SVScore.last() = svScore;
        table.TurArr.setLast(fields[22]);
        table.CheckCountry(fields[2]);
        table.CheckClub(fields[3]);

        if (table.size() == SamplePlayers && bytesRead() > 0 && fileSize > bytesRead())
            table.reserve(qsizetype(double(fileSize) / bytesRead() * SamplePlayers * 1.02));
    }
}
