// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class PlayerTable;
class QIODevice;
class RecordBatch;

// The sizes the reader reads and splits by, the program's by default. A test or the fuzz target
// makes them small, so that inputs of a few KiB cross blocks, stretches, shares and the limit.
struct ReaderSizes
{
    // The input is read a block at a time.
    qsizetype blockBytes = 1 << 20;
    // The records are read in stretches of about this many bytes, each split among threads.
    qsizetype stretchBytes = 8 << 20;
    // Below this a share of a stretch is not worth a thread of its own.
    qsizetype leastShareBytes = 256 << 10;
    int mostThreads = 12;
    // No real record line comes near this; longer lines are refused instead of held in memory.
    qsizetype lineLimit = 1 << 20;
};

// Reads a market list: two header lines, one record line per player, the end line "-999/".
// Lines end at a line feed or at the end of the input; a carriage return before the line end
// is dropped, and past the end of the input every line reads as empty. A record line that the
// end of the input cuts off before its line feed is no player: the list breaks off there. The
// end line needs no line feed. The input is read once from start to end, never further than
// the end line, so pipes and FIFOs read as files do. Lists in UTF-8 are recognised from their
// first lines, others read as Windows-1251.
class MarketListReader final
{
public:
    // Called after each block of the input is read, the first lines' included, which the
    // constructor reads: bytesRead(), inputSize() and playersRead() then tell how far it is.
    using ProgressHook = std::function<void(const MarketListReader &reader)>;

    // Opens the file; throws InputOutputError with the system's description.
    explicit MarketListReader(const QString &path, ProgressHook onProgress = {},
                              const ReaderSizes &sizes = {});
    // Reads from a device open for reading; errors call it by name.
    MarketListReader(QIODevice &device, const QString &name, ProgressHook onProgress = {},
                     const ReaderSizes &sizes = {});
    ~MarketListReader();

    // Drops line 1 and returns line 2.
    QString readHeader();
    // Empties the table and reads every record up to the end line into it. On any error the
    // table keeps the players read completely before the failing line.
    void readPlayers(PlayerTable &table);

    bool isUtf8() const { return m_utf8; }

    qint64 bytesRead() const { return m_dropped + m_buffer.size(); }
    // -1 where the input's size is not known beforehand: a pipe, a FIFO.
    qint64 inputSize() const;
    // The players read so far; counts the lines waiting to be read, so it takes a moment.
    qint64 playersRead() const;

    // The encoding is judged on the lines in this many first bytes, up to the end line.
    static constexpr qsizetype EncodingSampleBytes = 64 * 1024;
    // How long a pipe or FIFO may stay silent before the reading gives up.
    static constexpr int SilenceMs = 1000;

private:
    // A stretch of whole record lines from m_pos up to end, and why it ends there.
    struct Stretch
    {
        qsizetype end = 0;
        bool endLine = false;
        bool lineTooLong = false;
        bool failed = false;
        // The input ended inside the line after the stretch.
        bool cut = false;
    };

    void decideEncoding();
    Stretch gather();
    Stretch gatherWithRoom();
    bool startReadingAhead(const Stretch &stretch, qsizetype room);
    qint64 linesInFlight() const;
    // The bytes of the next line without its line end; false past the end of the input.
    bool nextLine(QByteArrayView &line);
    bool readLine(QStringView &line);
    void readMore();
    qsizetype readSize() const;
    qsizetype reserveBuffer();
    void readShares(const std::vector<const char *> &bounds, int threads, const PlayerTable &table,
                    const std::function<void()> &alongside);
    void appendShares(qsizetype shares, int threads, PlayerTable &table);
    void failAfterStretch(const Stretch &stretch) const;
    void reserveFromSample(PlayerTable &table) const;
    qint64 errorLine() const;
    QString location() const { return location(errorLine()); }
    QString location(qint64 line) const;
    [[noreturn]] void failReading(int systemError) const;
    [[noreturn]] void failLineTooLong() const { failLineTooLong(errorLine()); }
    [[noreturn]] void failLineTooLong(qint64 line) const;
    [[noreturn]] void failMissingEndLine() const;
    [[noreturn]] void failSilence() const;
    [[noreturn]] void failCutLine() const;

    ProgressHook m_onProgress;
    ReaderSizes m_sizes;
    std::unique_ptr<QFile> m_file;
    QIODevice *m_device = nullptr;
    QString m_name;
    bool m_utf8 = false;
    QStringDecoder m_decoder;
    QByteArray m_buffer;
    // The buffer the threads read a stretch from while the next is read into m_buffer.
    QByteArray m_spare;
    // That stretch, and its lines, counted once an error or the progress asks for them.
    QByteArrayView m_inFlight;
    mutable qint64 m_inFlightLines = 0;
    // Where the next line starts in the buffer, and how far after it no line feed was found.
    qsizetype m_pos = 0;
    qsizetype m_scanned = 0;
    // Bytes of the input that came before the buffer's first.
    qint64 m_dropped = 0;
    bool m_atEnd = false;
    // The batches the threads read the shares of a stretch into, kept for the next stretch.
    std::vector<std::unique_ptr<RecordBatch>> m_batches;
    // A failure met while judging the encoding, raised when the reading reaches it.
    std::exception_ptr m_failure;
    QString m_line;
    // The line being read; once the records are read in stretches, the lines read completely.
    qint64 m_lineNumber = 0;
    bool m_inStretches = false;
    // The number of the last line that the input held.
    qint64 m_lastLine = 0;
};
