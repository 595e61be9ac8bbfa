// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/MarketListReader.h"

#include "Main/IntegerConversion.h"
#include "Main/PlayerTable.h"
#include "Main/RecordBatch.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "platform/InputFile.h"
#include "platform/SystemErrorText.h"
#include "platform/Windows1251.h"
#include "table/MemoryReserve.h"
#include "table/ParallelPass.h"

#include <QDir>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

static constexpr QByteArrayView Utf8Bom("\xEF\xBB\xBF");
static constexpr QByteArrayView EndLineBytes("-999/");

MarketListReader::MarketListReader(const QString &path, ProgressHook onProgress,
                                   const ReaderSizes &sizes)
    : m_onProgress(std::move(onProgress))
    , m_sizes(sizes)
    , m_file(std::make_unique<QFile>())
    , m_name(shownFileName(QDir::toNativeSeparators(path)))
{
    const int descriptor = InputFile::open(std::filesystem::path(path.toStdU16String()));
    const int openError = errno;
    if (descriptor < 0 || !m_file->open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                        QFileDevice::AutoCloseHandle)) {
        // Windows has words of its own for what its open call says; elsewhere errno's, in Russian.
        const std::string ownReason = descriptor < 0 ? InputFile::errorText(openError) : "";
        const QString reason = !ownReason.empty() ? QString::fromStdString(ownReason)
                               : descriptor < 0   ? systemErrorText(openError)
                                                  : m_file->errorString();
        throw InputOutputError(
            QStringLiteral("Не удаётся открыть файл \"%1\": %2").arg(m_name, reason));
    }
    m_device = m_file.get();
    decideEncoding();
}

MarketListReader::MarketListReader(QIODevice &device, const QString &name, ProgressHook onProgress,
                                   const ReaderSizes &sizes)
    : m_onProgress(std::move(onProgress))
    , m_sizes(sizes)
    , m_device(&device)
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
    if (m_inStretches)
        return m_lineNumber + linesInFlight() + QByteArrayView(m_buffer).sliced(m_pos).count('\n') +
               1;
    if (m_lineNumber > 0)
        return m_lineNumber;
    // Still judging the encoding: the line that the input has reached.
    return QByteArrayView(m_buffer).count('\n') + 1;
}

QString MarketListReader::location(qint64 line) const
{
    // One call: a name holding "%2" is the name, not a place for the line's number.
    return QStringLiteral("Файл \"%1\", строка %2: ").arg(m_name, QString::number(line));
}

void MarketListReader::failReading(int systemError) const
{
    const QString reason =
        m_file && systemError != 0 ? systemErrorText(systemError) : m_device->errorString();
    throw InputOutputError(QStringLiteral("Ошибка чтения файла \"%1\", строка %2: %3")
                               .arg(m_name, QString::number(errorLine()), reason));
}

void MarketListReader::failLineTooLong(qint64 line) const
{
    throw InputOutputError(location(line) +
                           QStringLiteral("строка длиннее %1 байт").arg(m_sizes.lineLimit));
}

void MarketListReader::failMissingEndLine() const
{
    if (m_lastLine == 0) {
        throw InputOutputError(
            QStringLiteral("Файл \"%1\": файл пуст, в нём нет последней строки \"-999/\".")
                .arg(m_name));
    }
    throw InputOutputError(location(m_lastLine) +
                           QStringLiteral("список кончается без последней строки \"-999/\"."));
}

void MarketListReader::failSilence() const
{
    if (bytesRead() == 0) {
        throw InputOutputError(location() + QStringLiteral("данные не поступают дольше секунды: в "
                                                           "этот канал никто не пишет."));
    }
    // The lines whole so far are read before this is raised, unless one of them fails first.
    throw InputOutputError(
        QStringLiteral("Файл \"%1\": данные не поступают дольше секунды, список неполон, "
                       "прочитано игроков: %2.")
            .arg(m_name, QString::number(playersRead())));
}

void MarketListReader::failCutLine() const
{
    throw InputOutputError(
        QStringLiteral("Файл \"%1\": список обрывается на строке %2, прочитано игроков: %3.")
            .arg(m_name, QString::number(m_lineNumber + 1), QString::number(m_lineNumber - 2)));
}

// Appends the next block of the input to the buffer, after dropping the lines already read.
// A block, or less where a file has less left: one byte more than that shows its end. Small
// inputs then cost no more memory than they hold.
qsizetype MarketListReader::readSize() const
{
    if (!m_device->isSequential()) {
        const qint64 left = m_device->size() - m_device->pos();
        if (left >= 0 && left < m_sizes.blockBytes)
            return qsizetype(left) + 1;
    }
    return m_sizes.blockBytes;
}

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
    const qsizetype wanted = readSize();
    qint64 got = 0;
    int readError = 0;
    for (;;) {
        if (m_file && !InputFile::waitForData(int(m_file->handle()), SilenceMs))
            failSilence();
        m_buffer.resize(kept + wanted);
        try {
            errno = 0;
            got = m_device->read(m_buffer.data() + kept, wanted);
            readError = errno;
        } catch (...) {
            // The lines before stay readable, without the room made for the block.
            m_buffer.resize(kept);
            throw;
        }
        // A socket or a process may have nothing yet without having ended.
        if (got != 0 || m_file || !m_device->isSequential())
            break;
        m_buffer.resize(kept);
        if (!m_device->waitForReadyRead(SilenceMs))
            break;
    }
    if (got < 0) {
        m_buffer.resize(kept);
        failReading(readError);
    }
    m_buffer.resize(kept + qsizetype(got));
    if (got == 0)
        m_atEnd = true;
    if (m_onProgress)
        m_onProgress(*this);
}

qint64 MarketListReader::inputSize() const
{
    return m_device->isSequential() ? -1 : m_device->size();
}

qint64 MarketListReader::playersRead() const
{
    // The lines of the header are counted too.
    const qint64 waiting = QByteArrayView(m_buffer).sliced(m_pos).count('\n');
    const qint64 read = m_inStretches ? m_lineNumber + linesInFlight() : 0;
    return std::max<qint64>(0, read + waiting - 2);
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
        if (pending > m_sizes.lineLimit + 1)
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
    if (line.size() > m_sizes.lineLimit)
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
    m_line = m_utf8 ? QString(m_decoder(bytes)) : Windows1251::decode(bytes);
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

constexpr int SharesPerThread = 2;
// A file's size can promise far more than it holds (a sparse tail): beyond this many players
// the columns grow as the list is read.
constexpr qsizetype MaxReservedPlayers = qsizetype(1) << 23;

bool isEndLine(const char *line, qsizetype size)
{
    return (size == 5 || (size == 6 && line[5] == '\r')) && std::memcmp(line, "-999/", 5) == 0;
}

// The start of the first whole line in [from, to) that is the end line, or -1; the bytes from 0
// are whole lines, from starts a line and to follows a line feed.
qsizetype findEndLine(const char *data, qsizetype from, qsizetype to)
{
    for (qsizetype at = from; at < to;) {
        const void *dash = std::memchr(data + at, '-', size_t(to - at));
        if (!dash)
            return -1;
        const qsizetype p = static_cast<const char *>(dash) - data;
        if (p == 0 || data[p - 1] == '\n') {
            const void *lineFeed = std::memchr(data + p, '\n', size_t(to - p));
            const qsizetype end = static_cast<const char *>(lineFeed) - data;
            if (isEndLine(data + p, end - p))
                return p;
        }
        at = p + 1;
    }
    return -1;
}

} // namespace

void MarketListReader::reserveFromSample(PlayerTable &table) const
{
    const qint64 bytesRead = m_dropped + m_pos;
    if (m_device->isSequential() || bytesRead <= 0 || table.size() == 0)
        return;
    const qint64 size = m_device->size();
    if (size <= bytesRead)
        return;
    const double players = double(size) / double(bytesRead) * double(table.size()) * 1.02;
    table.reserve(qsizetype(std::min(players, double(MaxReservedPlayers))));
}

// Reads until the pending bytes hold a stretch of whole lines worth reading: the end line, a
// stretch's worth, the end of the input, a line too long, or a failure of the input, which is
// raised once the lines before it are read. Never reads past the end line.
MarketListReader::Stretch MarketListReader::gather()
{
    // Counted from m_pos, which reading more moves.
    qsizetype whole = 0;
    qsizetype lookedAt = 0;
    for (;;) {
        const char *data = m_buffer.constData() + m_pos;
        const qsizetype pending = m_buffer.size() - m_pos;
        const qsizetype searchedWhole = whole;
        for (qsizetype i = pending; i > lookedAt; --i) {
            if (data[i - 1] == '\n') {
                whole = i;
                break;
            }
        }
        lookedAt = pending;
        Stretch stretch;
        const qsizetype endLine = findEndLine(data, searchedWhole, whole);
        if (endLine >= 0) {
            stretch.end = m_pos + endLine;
            stretch.endLine = true;
            return stretch;
        }
        stretch.end = m_pos + whole;
        // One byte more than the limit may be the carriage return of the line's end.
        stretch.lineTooLong = pending - whole > m_sizes.lineLimit + 1;
        if (m_atEnd) {
            // Without its line feed, a last line is the end line or a line the input cut off.
            stretch.endLine = isEndLine(data + whole, pending - whole);
            stretch.cut = !stretch.endLine && pending > whole;
            return stretch;
        }
        stretch.failed = bool(m_failure);
        if (whole >= m_sizes.stretchBytes || stretch.lineTooLong || stretch.failed)
            return stretch;
        try {
            readMore();
        } catch (...) {
            m_failure = std::current_exception();
        }
    }
}

MarketListReader::Stretch MarketListReader::gatherWithRoom()
{
    // A list that would take the last of the memory stops while the program's other threads
    // (the window system's connection among them) still find some.
    MemoryReserve::requireRoom(MemoryReserve::HeadroomBytes);
    return gather();
}

// Moves the bytes after the stretch, the start of a line, to the spare buffer and makes it the
// one read into, so that the next stretch is read while the threads read this one from the old
// buffer. False, with nothing changed, where the spare buffer finds no memory.
bool MarketListReader::startReadingAhead(const Stretch &stretch, qsizetype room)
{
    const QByteArrayView rest = QByteArrayView(m_buffer).sliced(stretch.end);
    try {
        m_spare.resize(0);
        m_spare.reserve(std::max(room, rest.size()));
        m_spare.append(rest);
    } catch (const std::bad_alloc &) {
        m_spare = QByteArray();
        return false;
    }
    m_buffer.swap(m_spare);
    m_inFlight = QByteArrayView(m_spare).sliced(m_pos, stretch.end - m_pos);
    m_inFlightLines = -1;
    m_dropped += stretch.end;
    m_pos = 0;
    return true;
}

qint64 MarketListReader::linesInFlight() const
{
    if (m_inFlightLines < 0)
        m_inFlightLines = m_inFlight.count('\n');
    return m_inFlightLines;
}

// Room for a stretch and the line that crosses its end; a small file needs only its own.
qsizetype MarketListReader::reserveBuffer()
{
    const qsizetype room = m_sizes.stretchBytes + m_sizes.blockBytes + m_sizes.lineLimit + 2;
    const qsizetype left = readSize();
    m_buffer.reserve(left < m_sizes.blockBytes ? std::min(room, m_buffer.size() + left) : room);
    return room;
}

// Line-aligned shares of [begin, end), a few per thread, so that a thread that is done takes the
// next share left and a thread slowed by other work holds the rest up less.
static std::vector<const char *> shareBounds(const char *begin, const char *end,
                                             qsizetype leastShareBytes, int threads)
{
    const qsizetype shares = std::clamp<qsizetype>((end - begin) / leastShareBytes, 1,
                                                   qsizetype(threads) * SharesPerThread);
    std::vector<const char *> bounds = {begin};
    for (qsizetype k = 1; k < shares; ++k) {
        const char *from = std::max(bounds.back(), begin + (end - begin) * k / shares);
        const void *lineFeed = std::memchr(from, '\n', size_t(end - from));
        bounds.push_back(lineFeed ? static_cast<const char *>(lineFeed) + 1 : end);
    }
    bounds.push_back(end);
    return bounds;
}

// Reads the shares into batches side by side. A task without a thread of its own runs on the
// calling thread, in the plain order; alongside, where given, runs first on one of the tasks.
void MarketListReader::readShares(const std::vector<const char *> &bounds, int threads,
                                  const PlayerTable &table, const std::function<void()> &alongside)
{
    const qsizetype shares = qsizetype(bounds.size()) - 1;
    while (qsizetype(m_batches.size()) < shares)
        m_batches.push_back(std::make_unique<RecordBatch>(m_utf8));
    const int readers = int(std::min<qsizetype>(shares, threads));
    const int extra = alongside ? 1 : 0;
    std::atomic<qsizetype> nextShare = 0;
    runTogether(readers + extra, [&](int k) {
        if (k < extra)
            alongside();
        for (qsizetype share; (share = nextShare++) < shares;)
            m_batches[size_t(share)]->read(bounds[size_t(share)], bounds[size_t(share) + 1],
                                           m_sizes.lineLimit, table);
    });
}

// Adds the batches to the table in order: the first bad line ends the load with the players
// before it.
void MarketListReader::appendShares(qsizetype shares, int threads, PlayerTable &table)
{
    qsizetype good = 0;
    while (good < shares && m_batches[size_t(good)]->failure() == RecordBatch::Failure::None)
        ++good;
    const qsizetype joined = std::min(good + 1, shares);
    std::vector<const RecordBatch *> ordered;
    for (qsizetype k = 0; k < joined; ++k)
        ordered.push_back(m_batches[size_t(k)].get());
    const std::vector<RecordBatch::Placement> placements = RecordBatch::place(table, ordered);
    std::atomic<qsizetype> nextFill = 0;
    runTogether(int(std::min<qsizetype>(joined, threads)), [&](int) {
        for (qsizetype k; (k = nextFill++) < joined;)
            ordered[size_t(k)]->fill(placements[size_t(k)]);
    });

    for (const RecordBatch *batch : ordered) {
        const qint64 line = m_lineNumber + batch->players() + 1;
        switch (batch->failure()) {
        case RecordBatch::Failure::None:
            break;
        case RecordBatch::Failure::Conversion:
            throw ConversionError(location(line) + batch->failureText());
        case RecordBatch::Failure::LineTooLong:
            failLineTooLong(line);
        case RecordBatch::Failure::Exception:
            std::rethrow_exception(batch->exception());
        }
        m_lineNumber += batch->players();
        if (batch->players() > 0)
            m_lastLine = m_lineNumber;
    }
}

// The stretch read was the last before the input's end, a line too long or a failure: the
// reason, once its players are in the table.
void MarketListReader::failAfterStretch(const Stretch &stretch) const
{
    if (stretch.lineTooLong)
        failLineTooLong();
    if (stretch.failed)
        std::rethrow_exception(m_failure);
    if (stretch.cut)
        failCutLine();
    if (m_atEnd && m_pos == m_buffer.size())
        failMissingEndLine();
}

void MarketListReader::readPlayers(PlayerTable &table)
{
    table.SetNullArray();
    // However the reading ends, the room made for players that did not come goes back.
    const auto releaseSpare = qScopeGuard([&table] { table.releaseSpare(); });
    m_inStretches = true;
    const int threads = std::clamp(QThread::idealThreadCount(), 1, m_sizes.mostThreads);
    const qsizetype room = reserveBuffer();

    Stretch stretch = gatherWithRoom();
    for (bool first = true;; first = false) {
        const std::vector<const char *> bounds =
            shareBounds(m_buffer.constData() + m_pos, m_buffer.constData() + stretch.end,
                        m_sizes.leastShareBytes, threads);
        // While the threads read the shares, the calling thread reads the next stretch, so the
        // progress is still reported from it, and then takes shares too.
        const bool more = !stretch.endLine && !stretch.lineTooLong && !stretch.failed && !m_atEnd;
        const bool ahead = more && startReadingAhead(stretch, room);
        Stretch next;
        std::exception_ptr aheadFailure;
        const auto readNext = [&] {
            try {
                next = gatherWithRoom();
            } catch (...) {
                // Raised once the players of this stretch are in the table.
                aheadFailure = std::current_exception();
            }
        };
        readShares(bounds, threads, table, ahead ? std::function<void()>(readNext) : nullptr);
        appendShares(qsizetype(bounds.size()) - 1, threads, table);

        if (ahead) {
            m_inFlight = QByteArrayView();
            m_inFlightLines = 0;
        } else {
            m_pos = stretch.end;
            if (stretch.endLine)
                return;
            failAfterStretch(stretch);
        }
        if (first)
            reserveFromSample(table);
        if (aheadFailure)
            std::rethrow_exception(aheadFailure);
        stretch = ahead ? next : gatherWithRoom();
    }
}
