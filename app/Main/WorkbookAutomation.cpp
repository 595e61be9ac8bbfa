#include "WorkbookAutomation.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int32_t MaxRows = 1048576;
constexpr int32_t MaxColumns = 16384;

// Names are looked up regardless of case, as IDispatch and the registry do.
bool sameName(std::u16string_view a, std::u16string_view b)
{
    return QStringView(a).compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

AutomationError failure(const QString &text)
{
    return {text.toStdU16String(), AutomationCode::Fail};
}

// A text array put into the sheet with its top left cell; it shares the array's buffer.
struct Block
{
    int32_t top;
    int32_t left;
    TextArray texts;

    int32_t bottom() const { return top + texts.rows() - 1; }
    int32_t right() const { return left + texts.columns() - 1; }
};

// One sheet's cells as the arrays put into it, a later one over an earlier one.
struct Workbook
{
    std::vector<Block> blocks;
    bool written = false;
};

struct Application
{
    std::shared_ptr<SpreadsheetProgram> program;
    std::vector<std::shared_ptr<Workbook>> workbooks;
};

// One call as it came in, with the checks of what the member takes.
struct Call
{
    enum Takes
    {
        Get,
        Method,
        Put
    };

    std::u16string_view member;
    InvokeKind kind;
    std::span<const Argument> arguments;

    bool is(std::u16string_view name) const { return sameName(member, name); }

    void expect(Takes takes, std::size_t count) const
    {
        const bool kindFits = takes == Put   ? kind == InvokeKind::PropertyPut
                              : takes == Get ? kind != InvokeKind::PropertyPut
                                             : kind == InvokeKind::Method;
        if (!kindFits)
            throw AutomationError(u"Метод " + quoted(member) + u" так не вызывается.",
                                  AutomationCode::MemberNotFound);
        if (arguments.size() != count)
            throw AutomationError(u"Неверное число аргументов метода " + quoted(member) + u".",
                                  AutomationCode::BadParamCount);
    }

    [[noreturn]] void wrongArgument() const
    {
        throw AutomationError(u"Неверный тип аргумента метода " + quoted(member) + u".",
                              AutomationCode::TypeMismatch);
    }
    [[noreturn]] void badIndex() const
    {
        throw AutomationError(u"Индекс вне диапазона в методе " + quoted(member) + u".",
                              AutomationCode::BadIndex);
    }
    [[noreturn]] void unknown() const
    {
        throw AutomationError::unknownMember(member, AutomationCode::UnknownName);
    }

    bool boolean(std::size_t i) const
    {
        if (const bool *value = std::get_if<bool>(&arguments[i]))
            return *value;
        wrongArgument();
    }
    int32_t integer(std::size_t i) const
    {
        if (const int32_t *value = std::get_if<int32_t>(&arguments[i]))
            return *value;
        if (const IntegerRef *ref = std::get_if<IntegerRef>(&arguments[i]))
            return *ref->value;
        wrongArgument();
    }
    template <typename T> const T &object(std::size_t i) const
    {
        if (const ObjectRef *ref = std::get_if<ObjectRef>(&arguments[i])) {
            if (const auto *object = dynamic_cast<const T *>(ref->object))
                return *object;
        }
        wrongArgument();
    }
    const TextArray &array(std::size_t i) const
    {
        if (const TextArrayRef *ref = std::get_if<TextArrayRef>(&arguments[i]))
            return *ref->array;
        wrongArgument();
    }
};

// A handle on a part of the model: it keeps the part alive and answers calls by name.
template <typename Part> class Handle : public AutomationObject
{
public:
    explicit Handle(std::shared_ptr<Part> part)
        : m_part(std::move(part))
    {}

    std::unique_ptr<AutomationObject> call(std::u16string_view member, InvokeKind kind,
                                           std::span<const Argument> arguments) final
    {
        return answer(Call{member, kind, arguments});
    }

    const std::shared_ptr<Part> &part() const { return m_part; }

protected:
    virtual std::unique_ptr<AutomationObject> answer(const Call &call) = 0;

    const std::shared_ptr<Part> m_part;
};

// A rectangle of cells of the workbook's sheet; a single cell is one too.
class RangeHandle final : public Handle<Workbook>
{
public:
    RangeHandle(std::shared_ptr<Workbook> book, int32_t top, int32_t left, int32_t bottom,
                int32_t right)
        : Handle(std::move(book))
        , top(top)
        , left(left)
        , bottom(bottom)
        , right(right)
    {}

    const int32_t top, left, bottom, right;

private:
    std::unique_ptr<AutomationObject> answer(const Call &call) override
    {
        if (!call.is(u"Value"))
            call.unknown();
        call.expect(Call::Put, 1);
        const TextArray &texts = call.array(0);
        if (texts.rows() != bottom - top + 1 || texts.columns() != right - left + 1)
            call.badIndex();
        m_part->blocks.push_back({top, left, texts});
        return nullptr;
    }
};

class WorksheetHandle final : public Handle<Workbook>
{
public:
    using Handle::Handle;

private:
    std::unique_ptr<AutomationObject> answer(const Call &call) override
    {
        if (call.is(u"Cells")) {
            call.expect(Call::Get, 2);
            const int32_t row = call.integer(0);
            const int32_t column = call.integer(1);
            if (row < 1 || row > MaxRows || column < 1 || column > MaxColumns)
                call.badIndex();
            return std::make_unique<RangeHandle>(m_part, row, column, row, column);
        }
        if (call.is(u"Range")) {
            call.expect(Call::Get, 2);
            const auto &first = call.object<RangeHandle>(0);
            const auto &last = call.object<RangeHandle>(1);
            if (first.part() != m_part || last.part() != m_part)
                call.wrongArgument();
            return std::make_unique<RangeHandle>(
                m_part, std::min(first.top, last.top), std::min(first.left, last.left),
                std::max(first.bottom, last.bottom), std::max(first.right, last.right));
        }
        call.unknown();
    }
};

class WorkbookHandle final : public Handle<Workbook>
{
public:
    using Handle::Handle;

private:
    std::unique_ptr<AutomationObject> answer(const Call &call) override
    {
        if (!call.is(u"WorkSheets"))
            call.unknown();
        call.expect(Call::Get, 1);
        // A new workbook has one sheet.
        if (call.integer(0) != 1)
            call.badIndex();
        return std::make_unique<WorksheetHandle>(m_part);
    }
};

class WorkbooksHandle final : public Handle<Application>
{
public:
    using Handle::Handle;

private:
    std::unique_ptr<AutomationObject> answer(const Call &call) override
    {
        if (!call.is(u"Add"))
            call.unknown();
        call.expect(Call::Method, 0);
        auto book = std::make_shared<Workbook>();
        m_part->workbooks.push_back(book);
        return std::make_unique<WorkbookHandle>(book);
    }
};

// A name for a new file in the temporary folder, created empty so that nobody else takes it.
QString createWorkbookFile()
{
    const QDir folder(QDir::tempPath());
    const QString stem = QStringLiteral("Mercat-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString error;
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        const QString path = folder.absoluteFilePath(name + QStringLiteral(".xlsx"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        error = file.errorString();
        if (!file.exists())
            break;
    }
    throw failure(QStringLiteral("Не удалось создать книгу в папке \"%1\": %2")
                      .arg(QDir::toNativeSeparators(folder.absolutePath()), error));
}

// The cell's text from the last block over it; empty where no block covers it.
std::string_view textAt(const std::vector<const Block *> &blocks, int32_t row, int32_t column)
{
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        const Block &b = **block;
        if (column >= b.left && column <= b.right())
            return b.texts.at(row - b.top + 1, column - b.left + 1);
    }
    return {};
}

lxw_error writeSheet(const Workbook &book, lxw_worksheet *sheet)
{
    int32_t bottom = 0;
    int32_t right = 0;
    for (const Block &block : book.blocks) {
        bottom = std::max(bottom, block.bottom());
        right = std::max(right, block.right());
    }
    std::vector<const Block *> inRow;
    std::string utf8;
    for (int32_t r = 1; r <= bottom; ++r) {
        inRow.clear();
        for (const Block &block : book.blocks) {
            if (r >= block.top && r <= block.bottom())
                inRow.push_back(&block);
        }
        if (inRow.empty())
            continue;
        for (int32_t c = 1; c <= right; ++c) {
            const std::string_view text = textAt(inRow, r, c);
            // An empty text leaves the cell empty, as Excel does with an empty string.
            if (text.empty())
                continue;
            // The library takes a text ended by a zero byte.
            utf8.assign(text);
            const lxw_error error = worksheet_write_string(sheet, lxw_row_t(r - 1),
                                                           lxw_col_t(c - 1), utf8.c_str(), nullptr);
            if (error != LXW_NO_ERROR)
                return error;
        }
    }
    return LXW_NO_ERROR;
}

// Why the system refused a file operation, in words; empty for a reason not listed.
QString systemReason(int systemError)
{
    switch (systemError) {
    case ENOSPC:
        return QStringLiteral("нет места на диске");
    case EDQUOT:
        return QStringLiteral("превышена квота на диске");
    case EFBIG:
        return QStringLiteral("файл больше, чем система разрешает записать");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на запись в папку");
    case EROFS:
        return QStringLiteral("папка открыта только для чтения");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("папка не найдена");
    case EIO:
        return QStringLiteral("ошибка ввода-вывода");
    case ENOMEM:
        return QStringLiteral("недостаточно памяти");
    default:
        return QString();
    }
}

// What went wrong, in words: for a file operation the system's reason where there is one.
QString describe(lxw_error error, int systemError)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("недостаточно памяти");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("в ячейке больше 32767 знаков, столько лист не вмещает");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("ячейка за пределами листа");
    default:
        break;
    }
    const QString reason = systemReason(systemError);
    if (!reason.isEmpty())
        return reason;
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return QStringLiteral("файл книги не создаётся");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("временный файл не записывается или не читается");
    default:
        return QStringLiteral("файл книги не записывается (код ошибки %1)").arg(int(error));
    }
}

void writeWorkbook(const Workbook &book, const QString &path)
{
    const QByteArray fileName = QFile::encodeName(path);
    QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    // Rows go to disk as they are written, so a large view takes little memory.
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    errno = 0;
    lxw_workbook *workbook = workbook_new_opt(fileName.constData(), &options);
    lxw_worksheet *sheet = workbook ? workbook_add_worksheet(workbook, "Лист1") : nullptr;
    lxw_error error = sheet ? writeSheet(book, sheet) : LXW_ERROR_MEMORY_MALLOC_FAILED;
    int systemError = error != LXW_NO_ERROR ? errno : 0;
    if (workbook) {
        errno = 0;
        const lxw_error closed = workbook_close(workbook);
        if (error == LXW_NO_ERROR && closed != LXW_NO_ERROR) {
            error = closed;
            systemError = errno;
        }
    }
    if (error != LXW_NO_ERROR) {
        QFile::remove(path);
        throw failure(QStringLiteral("Не удалось записать книгу \"%1\": %2.")
                          .arg(QDir::toNativeSeparators(path), describe(error, systemError)));
    }
}

class ApplicationHandle final : public Handle<Application>
{
public:
    using Handle::Handle;

private:
    std::unique_ptr<AutomationObject> answer(const Call &call) override
    {
        if (call.is(u"Application")) {
            call.expect(Call::Get, 0);
            return std::make_unique<ApplicationHandle>(m_part);
        }
        if (call.is(u"EnableEvents")) {
            // A workbook file has no events to switch off: the setting is checked and dropped.
            call.expect(Call::Put, 1);
            call.boolean(0);
            return nullptr;
        }
        if (call.is(u"WorkBooks")) {
            call.expect(Call::Get, 0);
            return std::make_unique<WorkbooksHandle>(m_part);
        }
        if (call.is(u"Visible")) {
            call.expect(Call::Put, 1);
            if (call.boolean(0))
                showWorkbooks();
            return nullptr;
        }
        call.unknown();
    }

    // Showing a workbook is handing its file to the spreadsheet program.
    void showWorkbooks()
    {
        for (const auto &book : m_part->workbooks) {
            if (book->written)
                continue;
            const QString path = createWorkbookFile();
            writeWorkbook(*book, path);
            book->written = true;
            if (!m_part->program->open(path))
                throw failure(
                    QStringLiteral("Не удалось открыть книгу \"%1\" программой для таблиц.")
                        .arg(QDir::toNativeSeparators(path)));
        }
    }
};

} // namespace

bool DesktopSpreadsheetProgram::isRegistered()
{
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

bool DesktopSpreadsheetProgram::open(const QString &path)
{
    // The path goes as one argument of its own: no shell ever reads it.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {path});
}

WorkbookAutomation::WorkbookAutomation(std::unique_ptr<SpreadsheetProgram> program)
    : m_program(std::move(program))
{}

bool WorkbookAutomation::isInstalled(std::u16string_view progId)
{
    return sameName(progId, ExcelApplication) && m_program->isRegistered();
}

std::unique_ptr<AutomationObject> WorkbookAutomation::create(std::u16string_view progId)
{
    if (!sameName(progId, ExcelApplication))
        throw AutomationError::creation(u"Класс не зарегистрирован", progId,
                                        AutomationCode::ClassNotRegistered);
    auto application = std::make_shared<Application>();
    application->program = m_program;
    return std::make_unique<ApplicationHandle>(application);
}

std::unique_ptr<AutomationBackend> systemAutomation()
{
    return std::make_unique<WorkbookAutomation>();
}
