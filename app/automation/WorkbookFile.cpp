// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/WorkbookFile.h"

#include "automation/SheetText.h"
#include "platform/Errors.h"
#include "platform/SystemErrorText.h"
#include "table/ParallelPass.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <limits>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zip.h>
#include <zlib.h>

namespace {

// Rows of the sheet compressed as one piece, up to a few MiB of XML, so that long cells cost no
// more memory than short ones; a few pieces are compressed side by side.
constexpr int32_t PieceRows = 4096;
// This is 4,194,304 bytes. appendRows tests it only between rows, so a piece can pass it by as
// much as one whole row.
constexpr std::size_t PieceBytes = std::size_t(4) << 20;
// addSheet holds two sets of this many pieces, one being read and one being compressed, so at most
// eight pieces are in memory at a time.
constexpr int MostCompressors = 4;
// Without ZIP64 a member of the archive holds less than 4 GiB.
constexpr uint64_t MostMemberBytes = std::numeric_limits<uint32_t>::max();

// The part names here must match the member names that addPart and addSheet give to the archive,
// apart from the leading slash.
const char ContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(</Types>)";

const char PackageRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// The sheet's r:id must be the Id that WorkbookRelationships gives to the worksheet.
const char WorkbookPart[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews>)"
    R"(<sheets><sheet name="Лист1" sheetId="1" r:id="rId1"/></sheets>)"
    R"(</workbook>)";

const char WorkbookRelationships[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(</Relationships>)";

// appendCell picks a cell format by its position in cellXfs: 0 is the plain one, 1 the one with
// quotePrefix. A format inserted before them would shift those numbers.
const char Styles[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" quotePrefix="1"/></cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Closes the sheetData element that appendSheetHead leaves open, so it goes after the last row and
// nowhere else.
const char SheetTail[] = R"(</sheetData><pageMargins left="0.7" right="0.7" top="0.75" )"
                         R"(bottom="0.75" header="0.3" footer="0.3"/></worksheet>)";

// The zip library writes through these into the descriptor and keeps the first errno.
struct Output
{
    int fd;
    int error = 0;
};

// The library passes on what zipOpen2_64 got as a file name, here the writer's Output. Returned as
// the stream, it comes back as the second argument of the callbacks below.
voidpf ZCALLBACK openOutput(voidpf, const void *output, int)
{
    return const_cast<void *>(output);
}

uLong ZCALLBACK writeOutput(voidpf, voidpf stream, const void *buffer, uLong size)
{
    Output &out = *static_cast<Output *>(stream);
    const char *bytes = static_cast<const char *>(buffer);
    uLong done = 0;
    // A write may take only part of the bytes, so the rest is offered again, and an interrupted
    // one is repeated. After another error the loop ends, and later calls write nothing because
    // the error stays set; the short count tells the library of the failure.
    while (done < size && out.error == 0) {
        const ssize_t written = ::write(out.fd, bytes + done, size - done);
        if (written >= 0)
            done += uLong(written);
        else if (errno != EINTR)
            out.error = errno;
    }
    return done;
}

uLong ZCALLBACK readOutput(voidpf, voidpf stream, void *buffer, uLong size)
{
    const ssize_t read = ::read(static_cast<Output *>(stream)->fd, buffer, size);
    return read < 0 ? 0 : uLong(read);
}

ZPOS64_T ZCALLBACK tellOutput(voidpf, voidpf stream)
{
    // A failed lseek gives -1, passed on as the largest unsigned position to mark the error.
    const off_t at = ::lseek(static_cast<Output *>(stream)->fd, 0, SEEK_CUR);
    return at < 0 ? ZPOS64_T(-1) : ZPOS64_T(at);
}

long ZCALLBACK seekOutput(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    return ::lseek(static_cast<Output *>(stream)->fd, off_t(offset), whence) < 0 ? -1 : 0;
}

// The descriptor belongs to the caller, who closes it.
int ZCALLBACK closeOutput(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK outputError(voidpf, voidpf stream)
{
    return static_cast<Output *>(stream)->error;
}

// Column letters count in base 26 without a zero, hence the minus one before both the remainder
// and the division. For 28, 27 % 26 gives B and 27 / 26 leaves 1, which gives A in front: "AB".
QString columnName(int32_t column)
{
    QString name;
    for (; column > 0; column = (column - 1) / 26)
        name.prepend(QChar(u'A' + (column - 1) % 26));
    return name;
}

// Takes numbers from 0 up. The digits come out last first and are appended in reverse; the do loop
// makes 0 give one digit, and 12 characters are enough for the 10 digits of the largest int32_t.
void appendNumber(std::string &xml, int32_t number)
{
    char digits[12];
    int length = 0;
    do {
        digits[length++] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (length > 0)
        xml += digits[--length];
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Reads exactly four characters from hex4, which needs no terminating zero.
void appendEscapedUnit(std::string &xml, const char *hex4)
{
    xml += "_x";
    xml.append(hex4, 4);
    xml += '_';
}

// The text as XML character data: markup characters as entities, and the characters that XML
// cannot hold in the workbook format's own _xHHHH_ form. An underscore that would start such a
// form is itself written as one, _x005F_, so that a reader gives back the text as it was.
void appendEscaped(std::string &xml, std::string_view text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        switch (c) {
        case '&':
            xml += "&amp;";
            break;
        case '<':
            xml += "&lt;";
            break;
        case '>':
            xml += "&gt;";
            break;
        // A carriage return is left to the default case and becomes _x000D_, because an XML parser
        // would turn a bare one into a line feed.
        case '\t':
        case '\n':
            xml += char(c);
            break;
        case '_':
            // Only the underscore is replaced, and the closing one is looked at in its own turn,
            // since it may start another form: "_x0041_x0042_" becomes
            // "_x005F_x0041_x005F_x0042_". The size test makes sure that all seven characters are
            // there.
            if (i + 6 < text.size() && text[i + 1] == 'x' &&
                std::all_of(text.begin() + i + 2, text.begin() + i + 6, isHexDigit) &&
                text[i + 6] == '_')
                appendEscapedUnit(xml, "005F");
            else
                xml += '_';
            break;
        default:
            if (c < 0x20) {
                const char unit[] = {'0', '0', hex[c >> 4], hex[c & 15]};
                appendEscapedUnit(xml, unit);
            } else if (c == 0xEF && i + 2 < text.size() && text[i + 1] == '\xBF' &&
                       (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
                // U+FFFE and U+FFFF are no XML characters either.
                appendEscapedUnit(xml, text[i + 2] == '\xBE' ? "FFFE" : "FFFF");
                // The character takes three bytes; the loop's own step covers the first, this the
                // other two.
                i += 2;
            } else {
                xml += char(c);
            }
        }
    }
}

// The text's length in UTF-16 units, as a worksheet counts it: one for each character, two for
// one beyond the Basic Multilingual Plane, which UTF-8 writes in four bytes.
std::size_t utf16Units(std::string_view utf8)
{
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = uchar(c);
        // Bytes of the form 10xxxxxx continue a character and count nothing. A lead byte from 0xF0
        // up counts once here and once more below, which makes the two units of a surrogate pair.
        units += (byte & 0xC0) != 0x80 ? 1 : 0;
        units += byte >= 0xF0 ? 1 : 0;
    }
    return units;
}

// A cell as Excel keeps what it was given: a whole number as a number, a text after the prefix
// as that text with the style that remembers the prefix, any other text as it is.
void appendCell(std::string &xml, const std::string &columnName, int32_t row, std::string_view text)
{
    xml += "<c r=\"";
    xml += columnName;
    appendNumber(xml, row);
    xml += '"';
    // Such a text has only digits and perhaps a minus, so it needs no escaping.
    if (isWholeNumber(text)) {
        xml += "><v>";
        xml += text;
        xml += "</v></c>";
        return;
    }
    // front() needs a text that is not empty, which appendRows sees to. "'007" goes on as "007"
    // with style 1, and the prefix alone leaves an empty text with that style.
    if (text.front() == char(TextPrefix)) {
        text.remove_prefix(1);
        xml += " s=\"1\"";
    }
    // UTF-8 never takes fewer bytes than UTF-16 takes units, so a text within the limit in bytes
    // is within it in units and the slower count is skipped. The prefix is already off and does
    // not count.
    if (text.size() > MostCellUnits && utf16Units(text) > MostCellUnits)
        throw WorkbookFileError(
            QStringLiteral("в ячейке больше 32767 знаков, столько лист не вмещает"));
    xml += " t=\"inlineStr\"><is>";
    // Without the attribute a reader may drop white space at the ends of the text. The text can be
    // empty here once its prefix is gone, so that is tested before front() and back().
    xml += !text.empty() && (isXmlSpace(text.front()) || isXmlSpace(text.back()))
               ? "<t xml:space=\"preserve\">"
               : "<t>";
    appendEscaped(xml, text);
    xml += "</t></is></c>";
}

// The sheet's rows from first on as XML, up to last or until the XML holds PieceBytes; gives
// the row after the last one written.
int32_t appendRows(std::string &xml, int32_t first, int32_t last, int32_t columns,
                   const std::vector<std::string> &columnNames, const SheetCellText &cellText)
{
    // The size includes what the caller has already put into xml, such as the sheet's head. As
    // long as that is below PieceBytes, at least one row is written, so the caller moves forward.
    // With first after last nothing is written and first is returned.
    int32_t row = first;
    for (; row <= last && xml.size() < PieceBytes; ++row) {
        xml += "<row r=\"";
        appendNumber(xml, row);
        xml += "\">";
        // Empty cells are left out, which is why cells and rows carry their own references; a row
        // with no text still gets its element.
        for (int32_t column = 1; column <= columns; ++column) {
            const std::string_view text = cellText(row, column);
            if (!text.empty())
                appendCell(xml, columnNames[std::size_t(column - 1)], row, text);
        }
        xml += "</row>";
    }
    return row;
}

// A piece of the sheet's XML, compressed on a thread of its own as raw deflate data that
// goes on where the piece before it ended.
struct Piece
{
    std::string xml;
    std::string deflated;
    uLong crc = 0;
    // Set by the reader before compress() runs, which closes the deflate stream only for this
    // piece.
    bool last = false;

    void compress()
    {
        // The archive wants the checksum of the uncompressed bytes, so it is taken from the XML.
        crc = crc32(0, reinterpret_cast<const Bytef *>(xml.data()), uInt(xml.size()));
        z_stream stream = {};
        // Negative window bits give raw deflate data without the zlib header and trailer, as a ZIP
        // member holds it. Each piece starts with an empty window and so refers to nothing in the
        // pieces before it, which is what lets them be compressed at the same time.
        if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
            Z_OK)
            throw std::bad_alloc();
        // The buffer must take the whole output, as deflate is called just once. The extra bytes
        // leave room for the empty block that a sync flush adds.
        deflated.resize(deflateBound(&stream, uLong(xml.size())) + 16);
        stream.next_in = reinterpret_cast<Bytef *>(xml.data());
        stream.avail_in = uInt(xml.size());
        stream.next_out = reinterpret_cast<Bytef *>(deflated.data());
        stream.avail_out = uInt(deflated.size());
        // A piece but the last ends on a byte boundary without closing the stream.
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        deflated.resize(deflated.size() - stream.avail_out);
        // Done before the result is checked, so that the throw below does not leave the stream's
        // memory behind.
        deflateEnd(&stream);
        // Z_STREAM_END is expected only from Z_FINISH; a sync flush that went well gives Z_OK.
        // Input left over would mean a piece cut short.
        if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0)
            throw WorkbookFileError(QStringLiteral("сжатие данных не удалось"));
    }
};

// Writes the archive one member at a time: the parts, the sheet, then close(). The library keeps
// the address of m_output, so a writer must stay where it was constructed.
class WorkbookWriter final
{
public:
    explicit WorkbookWriter(int fd)
        : m_output{fd}
    {
        zlib_filefunc64_def functions = {openOutput, readOutput,  writeOutput, tellOutput,
                                         seekOutput, closeOutput, outputError, nullptr};
        m_zip = zipOpen2_64(&m_output, APPEND_STATUS_CREATE, nullptr, &functions);
        if (!m_zip)
            fail();
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        localtime_r(&now, &local);
        // The library counts months from 0 as std::tm does, but wants the full year, while tm_year
        // counts from 1900.
        m_info.tmz_date = {uInt(local.tm_sec),  uInt(local.tm_min), uInt(local.tm_hour),
                           uInt(local.tm_mday), uInt(local.tm_mon), uInt(local.tm_year + 1900)};
    }

    ~WorkbookWriter()
    {
        // Reached with an open archive only when close() has not run, as after an exception. The
        // result is dropped, since a destructor must not throw.
        if (m_zip)
            zipClose(m_zip, nullptr);
    }

    void addPart(const char *name, std::string_view text)
    {
        check(zipOpenNewFileInZip64(m_zip, name, &m_info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_BEST_SPEED, 0));
        check(zipWriteInFileInZip(m_zip, text.data(), unsigned(text.size())));
        check(zipCloseFileInZip(m_zip));
    }

    void addSheet(int32_t rows, int32_t columns, const SheetCellText &cellText)
    {
        // The 1 before the last argument opens the member raw: the library stores the bytes as
        // they come, already compressed, and is told the size and checksum at the end. The last 0
        // goes without ZIP64, hence the check against MostMemberBytes.
        check(zipOpenNewFileInZip2_64(m_zip, "xl/worksheets/sheet1.xml", &m_info, nullptr, 0,
                                      nullptr, 0, nullptr, Z_DEFLATED, Z_BEST_SPEED, 1, 0));
        std::vector<std::string> columnNames;
        for (int32_t column = 1; column <= columns; ++column)
            columnNames.push_back(columnName(column).toStdString());

        // hardware_concurrency() gives 0 where the number is not known, which becomes 1; 16
        // becomes 4.
        const int compressors =
            int(std::clamp(std::thread::hardware_concurrency(), 1u, unsigned(MostCompressors)));
        // One set is filled with rows while the other is compressed, so no two tasks touch the
        // same piece.
        std::vector<Piece> reading(static_cast<std::size_t>(compressors));
        std::vector<Piece> compressing(static_cast<std::size_t>(compressors));
        int32_t nextRow = 1;
        bool allRead = false;
        int ready = 0;
        uLong crc = crc32(0, nullptr, 0);
        uint64_t total = 0;
        // The pieces read in one round are compressed and written in the next. With four
        // compressors and six pieces, the first round reads four, the second compresses these and
        // reads two, and the third compresses two and reads none, which ends the loop.
        do {
            // The rows are read here while the pieces read before are compressed.
            int read = 0;
            // Task 0 reads and the others compress a piece each. cellText, nextRow, allRead and
            // read are used by task 0 alone and need no lock. The code below relies on all tasks
            // having ended when this returns.
            runTogether(1 + ready, [&](int task) {
                if (task > 0) {
                    compressing[std::size_t(task - 1)].compress();
                    return;
                }
                for (; read < compressors && !allRead; ++read) {
                    Piece &piece = reading[std::size_t(read)];
                    piece.xml.clear();
                    // True for the first piece only: that piece writes at least row 1, or ends the
                    // reading when the sheet has no rows.
                    if (nextRow == 1)
                        appendSheetHead(piece.xml, rows, columns);
                    const int32_t last = std::min(rows, nextRow + PieceRows - 1);
                    nextRow = appendRows(piece.xml, nextRow, last, columns, columnNames, cellText);
                    // With no rows nextRow is 1 and rows 0, so the first piece is also the last
                    // and holds just the head and the tail.
                    allRead = piece.last = nextRow > rows;
                    if (piece.last)
                        piece.xml += SheetTail;
                }
            });
            // The pieces must be written in the order they were read, as together they form a
            // single deflate stream.
            for (int i = 0; i < ready; ++i) {
                const Piece &piece = compressing[std::size_t(i)];
                total += piece.xml.size();
                if (total > MostMemberBytes)
                    throw WorkbookFileError(QStringLiteral("лист вышел бы больше 4 ГБ"));
                // Gives the checksum of the joined data from the two checksums and the length of
                // the second part, without going over the bytes again.
                crc = crc32_combine(crc, piece.crc, z_off_t(piece.xml.size()));
                check(zipWriteInFileInZip(m_zip, piece.deflated.data(),
                                          unsigned(piece.deflated.size())));
            }
            // Swaps the vectors' storage without copying XML, and the strings keep their capacity
            // for the next round.
            std::swap(reading, compressing);
            ready = read;
        } while (ready > 0);
        // Both values describe the uncompressed XML, which the library has not seen in raw mode.
        check(zipCloseFileInZipRaw64(m_zip, total, crc));
    }

    void close()
    {
        // Cleared first, so that the destructor does not close the archive a second time when
        // check throws.
        zipFile zip = std::exchange(m_zip, nullptr);
        check(zipClose(zip, nullptr));
    }

private:
    static void appendSheetHead(std::string &xml, int32_t rows, int32_t columns)
    {
        xml += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
               "\n"
               R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
               R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
               R"(<dimension ref="A1)";
        // Ten rows of three columns give "A1:C10"; a single cell or an empty sheet stays "A1".
        if (rows >= 1 && columns >= 1 && (rows > 1 || columns > 1)) {
            xml += ':';
            xml += columnName(columns).toStdString();
            appendNumber(xml, rows);
        }
        xml += R"("/><sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
               R"(<sheetFormatPr defaultRowHeight="15"/><sheetData>)";
    }

    void check(int result)
    {
        if (result != ZIP_OK)
            fail();
    }

    [[noreturn]] void fail()
    {
        // The errno is 0 when the library failed without a failed write, and then systemReason
        // gives an empty text and the general message is used.
        const QString reason = systemReason(m_output.error);
        throw WorkbookFileError(reason.isEmpty() ? QStringLiteral("файл книги не записывается")
                                                 : reason);
    }

    Output m_output;
    zipFile m_zip = nullptr;
    zip_fileinfo m_info = {};
};

} // namespace

// Needs a descriptor that can be written and positioned, and leaves it open. Throws
// WorkbookFileError on failure, when the file may be incomplete. The explicit close() matters: it
// writes the archive's directory and reports errors that the destructor would drop.
void writeWorkbookFile(int fd, int32_t rows, int32_t columns, const SheetCellText &cellText)
{
    WorkbookWriter writer(fd);
    writer.addPart("[Content_Types].xml", ContentTypes);
    writer.addPart("_rels/.rels", PackageRelationships);
    writer.addPart("xl/workbook.xml", WorkbookPart);
    writer.addPart("xl/_rels/workbook.xml.rels", WorkbookRelationships);
    writer.addPart("xl/styles.xml", Styles);
    writer.addSheet(rows, columns, cellText);
    writer.close();
}

QString systemReason(int systemError)
{
    // What writing into a folder means by these; the rest reads as the system's reason.
    switch (systemError) {
    case EDQUOT:
        return QStringLiteral("превышена квота на диске");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в папку");
    case EROFS:
        return QStringLiteral("папка открыта только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка не найдена");
    default:
        // An errno of 0 gives a null string, by which fail() knows that there is no system reason.
        return systemError != 0 ? systemErrorText(systemError) : QString();
    }
}
