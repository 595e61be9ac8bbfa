#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringView>

class PlayerTable;

// Reads a market list: two header lines, one record line per player, the end line "-999/".
// Lines end at a line feed (a carriage return before it is dropped); past the end of the
// file every line reads as empty. Files in UTF-8 are recognised, others read as Windows-1251.
class MarketListReader
{
public:
    // Opens the file; throws InputOutputError with the system's description.
    explicit MarketListReader(const QString &path);

    // Drops line 1 and returns line 2.
    QString readHeader();
    // Empties the table and reads every record up to the end line into it. On an error the
    // table keeps the players read completely before the failing line.
    void readPlayers(PlayerTable &table);

    bool isUtf8() const { return m_utf8; }

    // No real record line comes near this; longer lines are refused instead of held in memory.
    static constexpr qsizetype MaxLineBytes = 1 << 20;

private:
    QStringView readLine();
    bool decodeNextBlock();
    bool detectUtf8();
    QString location() const;
    // Bytes of the file behind the lines read so far, estimated within the current block.
    qint64 bytesRead() const;
    [[noreturn]] void failReading() const;

    QFile m_file;
    QString m_name;
    bool m_utf8 = false;
    QStringDecoder m_decoder;
    QByteArray m_bytes;
    QString m_text;
    qsizetype m_textPos = 0;
    qint64 m_blockStart = 0;
    qint64 m_blockBytes = 0;
    bool m_atEnd = false;
    qint64 m_lineNumber = 0;
};
