// SPDX-License-Identifier: GPL-3.0-or-later
#include "automation/WorkbookAutomation.h"

#include "automation/UnfinishedFile.h"
#include "automation/WorkbookFile.h"
#include "platform/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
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
    return {text, AutomationCode::Fail};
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
// they were last written to, named after the time they were first written.
struct Workbook
{
    std::vector<Block> blocks;
    QString stem;
    QString path;
    bool shown = false;
    WorkbookAutomation::BeforeNaming beforeNaming;
};

void writeWorkbook(Workbook &book);

struct Application
{
    std::shared_ptr<SpreadsheetProgram> program;
    std::shared_ptr<AutomationBackend::LateFailure> lateFailure;
    WorkbookAutomation::BeforeNaming beforeNaming;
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
            throw AutomationError(QStringLiteral("Метод %1 так не вызывается.").arg(quoted(member)),
                                  AutomationCode::MemberNotFound);
        if (arguments.size() != count)
            throw AutomationError(
                QStringLiteral("Неверное число аргументов метода %1.").arg(quoted(member)),
                AutomationCode::BadParamCount);
    }

    [[noreturn]] void wrongArgument() const
    {
        throw AutomationError(
            QStringLiteral("Неверный тип аргумента метода %1.").arg(quoted(member)),
            AutomationCode::TypeMismatch);
    }
    [[noreturn]] void badIndex() const
    {
        throw AutomationError(
            QStringLiteral("Индекс вне диапазона в методе %1.").arg(quoted(member)),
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
        book->beforeNaming = m_part->beforeNaming;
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

QString workbookPath(const QDir &folder, const QString &stem, int number)
{
    const QString name = number == 1 ? stem : stem + QStringLiteral("-%1").arg(number);
    return folder.absoluteFilePath(name + QStringLiteral(".xlsx"));
}

AutomationError notWritten(const QString &path, const QString &reason)
{
    return failure(QStringLiteral("Не удалось записать книгу \"%1\": %2.")
                       .arg(QDir::toNativeSeparators(path), reason));
}

// Names the finished file after the stem, or else the first of "-2", "-3", ... that no file has,
// each tried by naming the file: another export may take a name at any moment.
QString nameWorkbook(UnfinishedFile &file, const QDir &folder, const Workbook &book)
{
    for (int number = 1; number <= 100; ++number) {
        const QString path = workbookPath(folder, book.stem, number);
        if (book.beforeNaming)
            book.beforeNaming(path);
        switch (file.name(QFile::encodeName(path).toStdString())) {
        case UnfinishedFile::Naming::Named:
            return path;
        case UnfinishedFile::Naming::NameTaken:
            break;
        case UnfinishedFile::Naming::Failed:
            throw notWritten(path, systemReason(file.error()));
        }
    }
    throw failure(QStringLiteral("В папке \"%1\" уже есть сто книг с именем \"%2\".")
                      .arg(QDir::toNativeSeparators(folder.absolutePath()), book.stem));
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

// Writes the workbook into a file of no name in its folder and names it only once it is complete,
// so that no half-written workbook ever shows under a workbook's name.
void writeWorkbook(Workbook &book)
{
    const QDir folder(workbookFolder());
    UnfinishedFile file(QFile::encodeName(folder.absolutePath()).toStdString());
    if (file.handle() < 0)
        throw failure(
            QStringLiteral("Не удалось создать книгу в папке \"%1\": %2.")
                .arg(QDir::toNativeSeparators(folder.absolutePath()), systemReason(file.error())));
    int32_t bottom = 0;
    int32_t right = 0;
    for (const Block &block : book.blocks) {
        bottom = std::max(bottom, block.bottom());
        right = std::max(right, block.right());
    }
    if (book.stem.isEmpty())
        book.stem = QStringLiteral("Mercat-") +
                    QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    try {
        writeWorkbookFile(file.handle(), bottom, right, [&book](int32_t row, int32_t column) {
            return textAt(book.blocks, row, column);
        });
    } catch (const WorkbookFileError &error) {
        throw notWritten(book.path.isEmpty() ? workbookPath(folder, book.stem, 1) : book.path,
                         error.text());
    }
    // A workbook written again replaces its earlier file.
    if (!book.path.isEmpty())
        QFile::remove(book.path);
    book.path = nameWorkbook(file, folder, book);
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
            const QString path = book->path;
            const auto failedLater = [report = m_part->lateFailure, path] {
                if (*report)
                    (*report)(notOpened(path));
            };
            if (!m_part->program->open(path, failedLater))
                throw notOpened(path);
        }
    }

    static AutomationError notOpened(const QString &path)
    {
        return failure(QStringLiteral("Ни одна программа не открыла книгу. Она сохранена в файле "
                                      "\"%1\".")
                           .arg(QDir::toNativeSeparators(path)));
    }
};

// Runs xdg-open ($1) on the workbook ($2) in the background, says so, and watches it for a
// tenth of a second $3 times: its status when it ended by then, else 0, leaving it to run on its
// own. What xdg-open writes goes to the standard error, as the watch's own output says only that.
const char OpeningWatch[] = R"(
"$1" "$2" >&2 &
opener=$!
echo started
tries=$3
while [ "$tries" -gt 0 ] && kill -0 "$opener" 2>/dev/null; do
    /bin/sleep 0.1
    tries=$((tries - 1))
done
kill -0 "$opener" 2>/dev/null && exit 0
wait "$opener"
)";
} // namespace

DesktopSpreadsheetProgram::DesktopSpreadsheetProgram(int answerMilliseconds)
    : m_answerMilliseconds(answerMilliseconds)
{}

DesktopSpreadsheetProgram::~DesktopSpreadsheetProgram()
{
    // A watch cut short tells nothing, and the xdg-open it started runs on: it is cut short only
    // once it has started xdg-open, which takes it a moment at most.
    for (const auto &watch : m_watches) {
        watch->disconnect();
        while (watch->state() == QProcess::Running && !watch->canReadLine() &&
               watch->waitForReadyRead(1000)) {
        }
        watch->kill();
        watch->waitForFinished();
    }
}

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

bool DesktopSpreadsheetProgram::open(const QString &path, std::function<void()> failedLater)
{
    std::erase_if(m_watches,
                  [](const auto &watch) { return watch->state() == QProcess::NotRunning; });
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return false;
    auto watch = std::make_unique<QProcess>();
    // A program that xdg-open runs in its place writes where Mercat writes.
    watch->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(watch.get(), &QProcess::finished, watch.get(),
                     [failedLater](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             failedLater();
                     });
    // The paths go as arguments of their own: no shell ever reads them as code.
    watch->start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QString::fromLatin1(OpeningWatch), QStringLiteral("sh"),
                  opener, path, QString::number(OpeningMilliseconds / 100)});
    if (!watch->waitForStarted())
        return false;
    m_watches.push_back(std::move(watch));
    return true;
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
        throw AutomationError::creation(QStringLiteral("Класс не зарегистрирован"), progId,
                                        AutomationCode::ClassNotRegistered);
    auto application = std::make_shared<Application>();
    application->program = m_program;
    application->lateFailure = m_lateFailure;
    application->beforeNaming = m_beforeNaming;
    return std::make_unique<ApplicationHandle>(application);
}

void WorkbookAutomation::reportLateFailures(LateFailure report)
{
    *m_lateFailure = std::move(report);
}

void WorkbookAutomation::setBeforeNaming(BeforeNaming hook)
{
    m_beforeNaming = std::move(hook);
}

std::unique_ptr<AutomationBackend> systemAutomation()
{
    return std::make_unique<WorkbookAutomation>();
}
