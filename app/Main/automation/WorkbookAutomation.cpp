// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkbookAutomation.h"

#include "Errors.h"
#include "WorkbookFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <vector>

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

// One sheet's cells as the arrays put into it, a later one over an earlier one, and the file
// they were last written to.
struct Workbook
{
    std::vector<Block> blocks;
    QString path;
    bool shown = false;
};

void writeWorkbook(Workbook &book);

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
        // The cells go to the file as they arrive, so showing the workbook only hands it over.
        writeWorkbook(*m_part);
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

// The folder the workbooks go to: TMPDIR where it names a folder, else the system's own.
QString workbookFolder()
{
    const QFileInfo named(qEnvironmentVariable("TMPDIR"));
    if (!named.filePath().isEmpty() && named.isDir())
        return named.absoluteFilePath();
    return QStringLiteral("/tmp");
}

// A name in the folder that no file has yet.
QString freeWorkbookName(const QDir &folder)
{
    const QString stem = QStringLiteral("Mercat-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        const QString path = folder.absoluteFilePath(name + QStringLiteral(".xlsx"));
        if (!QFileInfo::exists(path))
            return path;
    }
    throw failure(QStringLiteral("В папке \"%1\" уже есть сто книг с именем \"%2\".")
                      .arg(QDir::toNativeSeparators(folder.absolutePath()), stem));
}

// The system's reason in words where there is one, else Qt's.
QString reasonFor(int systemError, const QFileDevice &file)
{
    const QString reason = systemReason(systemError);
    return reason.isEmpty() ? file.errorString() : reason;
}

// The cell's text from the last block over it; empty where no block covers it.
std::string_view textAt(const std::vector<Block> &blocks, int32_t row, int32_t column)
{
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        if (row >= block->top && row <= block->bottom() && column >= block->left &&
            column <= block->right())
            return block->texts.at(row - block->top + 1, column - block->left + 1);
    }
    return {};
}

// Writes the workbook under a temporary name in its folder and gives it its own name only once
// it is complete, so that no half-written workbook ever shows under that name.
void writeWorkbook(Workbook &book)
{
    const QDir folder(workbookFolder());
    QTemporaryFile file(folder.absoluteFilePath(QStringLiteral("Mercat-XXXXXX.part")));
    if (!file.open()) {
        const int systemError = errno;
        throw failure(QStringLiteral("Не удалось создать книгу в папке \"%1\": %2.")
                          .arg(QDir::toNativeSeparators(folder.absolutePath()),
                               reasonFor(systemError, file)));
    }
    int32_t bottom = 0;
    int32_t right = 0;
    for (const Block &block : book.blocks) {
        bottom = std::max(bottom, block.bottom());
        right = std::max(right, block.right());
    }
    const QString path = book.path.isEmpty() ? freeWorkbookName(folder) : book.path;
    const auto failed = [&path](const QString &reason) {
        return failure(QStringLiteral("Не удалось записать книгу \"%1\": %2.")
                           .arg(QDir::toNativeSeparators(path), reason));
    };
    try {
        writeWorkbookFile(file.handle(), bottom, right, [&book](int32_t row, int32_t column) {
            return textAt(book.blocks, row, column);
        });
    } catch (const Error &error) {
        throw failed(error.text());
    }
    // A workbook written again replaces its earlier file.
    if (path == book.path)
        QFile::remove(path);
    if (!file.rename(path))
        throw failed(file.errorString());
    file.setAutoRemove(false);
    book.path = path;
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
            if (book->shown)
                continue;
            if (book->path.isEmpty())
                writeWorkbook(*book);
            book->shown = true;
            const QString reason = m_part->program->open(book->path);
            if (!reason.isEmpty())
                throw failure(QStringLiteral("%1 Книга записана в файл \"%2\".")
                                  .arg(reason, QDir::toNativeSeparators(book->path)));
        }
    }
};

} // namespace

DesktopSpreadsheetProgram::DesktopSpreadsheetProgram(int answerMilliseconds)
    : m_answerMilliseconds(answerMilliseconds)
{}

DesktopSpreadsheetProgram::~DesktopSpreadsheetProgram() = default;

bool DesktopSpreadsheetProgram::isRegistered()
{
    QProcess query;
    query.start(
        QStringLiteral("xdg-mime"),
        {QStringLiteral("query"), QStringLiteral("default"),
         QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")});
    if (!query.waitForStarted())
        return false;
    if (!query.waitForFinished(m_answerMilliseconds)) {
        query.kill();
        query.waitForFinished();
        throw failure(QStringLiteral("Рабочий стол не ответил, какой программой открывать книги: "
                                     "xdg-mime молчал %1 с.")
                          .arg(m_answerMilliseconds / 1000.0));
    }
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0 &&
           !query.readAllStandardOutput().trimmed().isEmpty();
}

QString DesktopSpreadsheetProgram::open(const QString &path)
{
    std::erase_if(m_opening,
                  [](const auto &process) { return process->state() == QProcess::NotRunning; });
    auto opener = std::make_unique<QProcess>();
    // No pipes: a program that xdg-open runs in its place writes where Mercat writes.
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    // The path goes as one argument of its own: no shell ever reads it.
    opener->start(QStringLiteral("xdg-open"), {path});
    if (!opener->waitForStarted())
        return QStringLiteral("Не удалось запустить xdg-open: %1.").arg(opener->errorString());
    // xdg-open fails at once when it finds no program; it may also run the program itself
    // until it is closed, so still running after a while means it is shown.
    if (!opener->waitForFinished(OpeningMilliseconds)) {
        m_opening.push_back(std::move(opener));
        return QString();
    }
    if (opener->exitStatus() != QProcess::NormalExit)
        return QStringLiteral("xdg-open не открыл книгу: он прерван.");
    if (opener->exitCode() != 0)
        return QStringLiteral("xdg-open не открыл книгу (код завершения %1).")
            .arg(opener->exitCode());
    return QString();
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
