// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main/Main.h"

#include "Main/ClockText.h"
#include "Main/ColumnSort.h"
#include "Main/DistinctListModel.h"
#include "Main/MarketListReader.h"
#include "Main/PlayerGrid.h"
#include "Main/PlayerGridModel.h"
#include "Main/SalaryPriceFilter.h"
#include "Main/SearchFilter.h"
#include "platform/Errors.h"
#include "platform/FileName.h"
#include "table/MemoryReserve.h"
#include "ui_Main.h"
#include "widgets/ImageList.h"
#include "widgets/OpenDialog.h"
#include "widgets/PlainText.h"
#include "widgets/ProgressPanel.h"
#include "widgets/ShapedTextCache.h"
#include "widgets/SpinEdit.h"
#include "widgets/WindowLook.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace {

struct GridColumn
{
    int width;
    const char16_t *header;
};

constexpr std::array<GridColumn, PlayerGridModel::ColumnCount> GridColumns = {{
    {35, u"№"},
    {35, u"П"},
    {150, u"Имя"},
    {30, u""},
    {120, u"Страна"},
    {140, u"Клуб"},
    {35, u"Воз"},
    {35, u"Тал"},
    {35, u"Сил"},
    {35, u"Зд"},
    {190, u"СВ"},
    {50, u"Цена"},
    {40, u"ЗП"},
    {40, u"Тур"},
}};

// The grid keeps these distances to the window's edges when the window is resized.
constexpr int GridLeft = 17;
constexpr int GridTop = 190;
constexpr int GridRight = 17;
constexpr int GridBottom = 7;

// What the grid takes inside Qt for a row of the view (its header section, its model's entry),
// with room to spare, and besides the rows.
constexpr size_t GridBytesPerRow = 32;
constexpr size_t GridSpareBytes = size_t(8) << 20;

constexpr QSize ToolButtonSize(55, 54);
constexpr int PanelWidth = 210;
constexpr int StatusBarHeight = 19;

// "1 игрок", "2 игрока", "5 игроков": the word agrees with the number, as Russian wants.
QString playersReadText(qint64 players)
{
    const qint64 lastTwo = players % 100;
    const qint64 last = players % 10;
    const char16_t *word = u"игроков";
    if (last == 1 && lastTwo != 11)
        word = u"игрок";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = u"игрока";
    return QString::number(players) + u' ' + QString::fromUtf16(word);
}

} // namespace

// Resources compiled into a static library are linked only when named.
static void initResources()
{
    Q_INIT_RESOURCE(pictures);
    Q_INIT_RESOURCE(flags);
}

TFormMercat::TFormMercat(QWidget *parent)
    : QMainWindow(parent)
    , askMarketListFile(
          [this](QWidget *parent) { return chooseMarketListFile(parent, m_listFolder); })
    , ui(std::make_unique<Ui::TFormMercat>())
    , m_gridModel(new PlayerGridModel(m_table, this))
{
    initResources();
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/program-48.png")));
    setAcceptDrops(true);

    setWindowLook(this);

    ui->StringGrid1->setGridModel(m_gridModel);
    ui->centralwidget->installEventFilter(this);
    setupGridEvents();

    setupToolBar();
    setupMenus();
    setupStatusBar();
    setupClipboardCopy();
    setupSearchForm();
    setupCountryAndClubBoxes();
    setupAccessibleNames();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFormMercat::Timer1Timer);
    Timer1->start();

    FormCreate();
    // However small the window, the search frame, the toolbar and the status bar stay whole and
    // the grid keeps its header row and one player row; a smaller screen makes it smaller still.
    const int gridFrame = 2 * ui->StringGrid1->frameWidth();
    setMinimumSize(ui->GroupBox1->geometry().right() + 1 + GridRight,
                   GridTop + GridBottom + gridFrame + 2 * PlayerGrid::SectionHeight +
                       StatusBarHeight);
    createSideWindows();
}

// The boxes' models outlive the table, which their ordering reads.
TFormMercat::~TFormMercat()
{
    stopOrderingBoxes();
}

PlayerTable &TFormMercat::table()
{
    finishOrderingBoxes();
    return m_table;
}

PlayerGrid *TFormMercat::grid() const
{
    return ui->StringGrid1;
}

QString TFormMercat::panelText(int panel) const
{
    return m_panels[panel]->text();
}

void TFormMercat::setupToolBar()
{
    struct Button
    {
        const char *name;
        const char16_t *hint;
        void (TFormMercat::*handler)();
    };
    // Commands built later have their button already, with no handler yet.
    const std::array<Button, 8> buttons = {{
        {"ToolButtonClear", u"Очистить (F2)", &TFormMercat::ToolButtonClearClick},
        {"ToolButtonOpen", u"Открыть (F3)", &TFormMercat::ToolButtonOpenClick},
        {"ToolButtonSort", u"Сортировка  (F5)", &TFormMercat::ToolButtonSortClick},
        {"ToolButtonSearch", u"Поиск (F7)", &TFormMercat::ToolButtonSearchClick},
        {"ToolButtonExcel", u"Экспорт в Excel (F8)", &TFormMercat::ToolButtonExcelClick},
        {"ToolButtonStat", u"Статистика (F9)", &TFormMercat::ToolButtonStatClick},
        {"ToolButtonExit", u"Выход (F10)", &TFormMercat::ToolButtonExitClick},
        {"ToolButtonAbout", u"О программе (F1)", &TFormMercat::ToolButtonAboutClick},
    }};

    ImageList1 =
        std::make_unique<ImageList>(QStringLiteral(":/pictures/toolbar-48.png"), QSize(48, 48));
    // Buttons sit side by side inside a thin border, as a fixed tool strip does.
    ToolBar1 = new QFrame(ui->centralwidget);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(561, 33, 444, 56);
    ToolBar1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    for (int i = 0; i < int(buttons.size()); ++i) {
        auto *button = new QToolButton(ToolBar1);
        button->setObjectName(QString::fromLatin1(buttons[i].name));
        button->setToolTip(QString::fromUtf16(buttons[i].hint));
        button->setIcon(ImageList1->icon(i));
        button->setIconSize(QSize(48, 48));
        button->setGeometry(2 + i * ToolButtonSize.width(), 1, ToolButtonSize.width(),
                            ToolButtonSize.height());
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (buttons[i].handler)
            bindCommand(button, buttons[i].handler);
    }
}

void TFormMercat::setupMenus()
{
    // The menu bar stays hidden; its items live on as the window's actions, so their keys work.
    ui->MainMenu1->hide();
    const QList<QAction *> separators = ui->N1->actions();
    for (QAction *action : separators) {
        if (action->isSeparator())
            action->setObjectName(QStringLiteral("N6"));
    }
    ui->N1->menuAction()->setVisible(false);
    ui->N2->menuAction()->setVisible(false);
    addActions({ui->NClear, ui->NOpen, ui->NSearch, ui->NExcel, ui->NSort, ui->N3, ui->NExit,
                ui->NAbout, ui->NStat});

    bindCommand(ui->NClear, &TFormMercat::NClearClick);
    bindCommand(ui->NOpen, &TFormMercat::NOpenClick);
    bindCommand(ui->NSearch, &TFormMercat::NSearchClick);
    bindCommand(ui->NSort, &TFormMercat::NSortClick);
    bindCommand(ui->NStat, &TFormMercat::NStatClick);
    bindCommand(ui->N3, &TFormMercat::N3Click);
    bindCommand(ui->NExit, &TFormMercat::NExitClick);
    bindCommand(ui->NExcel, &TFormMercat::NExcelClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addActions({ui->UnicodeDOS2, ui->N1251Windows2, ui->Windows1});
    PlayerGrid *grid = ui->StringGrid1;
    grid->addActions(PopupMenu1->actions());
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &pos) {
        PopupMenu1->popup(grid->viewport()->mapToGlobal(pos));
    });
}

void TFormMercat::setupStatusBar()
{
    QStatusBar *bar = ui->StatusBar1;
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(StatusBarHeight);
    // Panels keep their width and are cut off at the window's edge rather than widen it.
    for (int i = 0; i < int(m_panels.size()); ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setGeometry(i * PanelWidth, 0, PanelWidth, StatusBarHeight);
        panel->setAlignment(Qt::AlignCenter);
        // A file name or a line of the file is shown as it stands, never as markup.
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i] = panel;
    }
}

void TFormMercat::bindCommand(QAction *action, void (TFormMercat::*handler)())
{
    connect(action, &QAction::triggered, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
}

void TFormMercat::bindCommand(QToolButton *button, void (TFormMercat::*handler)())
{
    connect(button, &QToolButton::clicked, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
}

void TFormMercat::runCommand(const std::function<void()> &command)
{
    // A command that ran out of memory before may find the reserve again now.
    MemoryReserve::hold();
    // No exception may leave a command: Qt's event loop cannot carry one.
    QString message;
    bool outOfMemory = false;
    try {
        command();
        return;
    } catch (const Error &error) {
        message = error.text();
    } catch (const std::bad_alloc &) {
        outOfMemory = true;
    } catch (const std::length_error &) {
        // A container asked for more than it can ever hold.
        outOfMemory = true;
    } catch (const std::exception &error) {
        // The standard library's texts are ASCII, and ours are UTF-8 on every system.
        message = QString::fromUtf8(error.what());
    }
    if (outOfMemory) {
        // What the command built went with its stack; its scratch lists and the reserve go
        // too, so that the view, the message box and the repaints have room.
        m_table.FoundIdx = QList<int32_t>();
        m_table.SortTmp = QList<int32_t>();
        MemoryReserve::release();
        message =
            QString::fromUtf16(u"Недостаточно памяти: список слишком велик для этого компьютера.");
    }
    showConsistentView();
    showErrorMessage(this, message);
    MemoryReserve::hold();
}

// A command that failed halfway may have left a view naming players the table no longer
// holds, or a grid that shows another view than the table's.
void TFormMercat::showConsistentView()
{
    const qsizetype players = m_table.size();
    const QList<int32_t> &view = m_table.ViewIdx;
    const bool valid = std::all_of(view.cbegin(), view.cend(),
                                   [players](int32_t p) { return p >= 0 && p < players; });
    try {
        if (!valid)
            m_table.showAllPlayers();
        if (m_gridModel->view() != m_table.ViewIdx ||
            panelText(3) != QStringLiteral("Игроков: %1").arg(m_table.ViewIdx.size()))
            FindDataOut();
    } catch (const std::exception &) {
        // Not even the view of all players fits: show none.
        m_table.ViewIdx = QList<int32_t>();
        FindDataOut();
    }
}

void TFormMercat::setPanel(int panel, const QString &text)
{
    QLabel *label = m_panels[panel];
    if (panel != 1 && panel != 2) {
        label->setText(text);
        return;
    }
    // A file's name or line may be a megabyte long: cut to the panel once here, it costs nothing
    // at the repaints. No panel shows a thousand characters.
    constexpr qsizetype MostShown = 1000;
    label->setText(label->fontMetrics().elidedText(text.left(MostShown), Qt::ElideRight,
                                                   label->contentsRect().width()));
}

void TFormMercat::setProgress(const QString &text)
{
    setPanel(0, text);
    ui->StatusBar1->repaint();
}

bool TFormMercat::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->centralwidget && event->type() == QEvent::Resize) {
        const QSize size = static_cast<QResizeEvent *>(event)->size();
        ui->StringGrid1->setGeometry(GridLeft, GridTop, size.width() - GridLeft - GridRight,
                                     size.height() - GridTop - GridBottom);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMercat::FormCreate()
{
    QHeaderView *header = ui->StringGrid1->horizontalHeader();
    for (int c = 0; c < int(GridColumns.size()); ++c)
        header->resizeSection(c, GridColumns[c].width + PlayerGrid::GridLineWidth);
    StringGridNames();
    setPanel(4, clockText(QLocale::system(), QDateTime::currentDateTime()));
}

void TFormMercat::Timer1Timer()
{
    setPanel(4, clockText(QLocale::system(), QDateTime::currentDateTime()));
}

void TFormMercat::StringGridNames()
{
    for (int c = 0; c < int(GridColumns.size()); ++c)
        m_gridModel->setHeaderText(c, QString::fromUtf16(GridColumns[c].header));
}

void TFormMercat::FindDataOut()
{
    // The grid's rows take memory inside Qt, which cannot fail halfway: a view too large for
    // the memory left fails here, before the grid is touched.
    // An empty view, the way out when memory is short, asks for nothing.
    if (!m_table.ViewIdx.isEmpty())
        MemoryReserve::requireRoom(size_t(m_table.ViewIdx.size()) * GridBytesPerRow +
                                   GridSpareBytes);
    ui->StringGrid1->refill(m_table.ViewIdx);
    setPanel(3, QStringLiteral("Игроков: %1").arg(m_table.ViewIdx.size()));
}

std::array<QSpinBox *, 14> TFormMercat::searchSpinEdits() const
{
    return {ui->SpinEditAgeMin,    ui->SpinEditAgeMax,   ui->SpinEditTalentMin,
            ui->SpinEditTalentMax, ui->SpinEditZPMin,    ui->SpinEditZPMax,
            ui->SpinEditPowerMin,  ui->SpinEditPowerMax, ui->SpinEditHealthMin,
            ui->SpinEditHealthMax, ui->SpinEditPriceMin, ui->SpinEditPriceMax,
            ui->SpinEditTurMin,    ui->SpinEditTurMax};
}

void TFormMercat::ToolButtonClearClick()
{
    ui->ComboBoxPos->setCurrentIndex(0);
    ui->ComboBoxClub->setCurrentIndex(0);
    ui->ComboBoxExCountry->setCurrentIndex(0);
    for (QSpinBox *spinEdit : searchSpinEdits())
        spinEdit->setValue(spinEdit == ui->SpinEditTurMax ? 30 : 0);
    m_table.showAllPlayers();
    FindDataOut();
    StringGridNames();
}

void TFormMercat::ToolButtonOpenClick()
{
    const QString path = askMarketListFile(this);
    if (path.isEmpty())
        return;
    openMarketList(path);
}

void TFormMercat::openMarketList(const QString &path)
{
    // However the reading ends, what it and the list before freed goes back to the system.
    const auto giveBack = qScopeGuard(MemoryReserve::giveBackFreeMemory);
    ProgressPanel progress(m_panels[0]);
    progress.start(QStringLiteral("Чтение файла ..."));
    try {
        readMarketList(path, progress);
        showLoadedList(path);
    } catch (const std::bad_alloc &) {
        dropLoadedList(path);
        throw;
    } catch (const std::length_error &) {
        dropLoadedList(path);
        throw;
    }
    setProgress(QString());
    m_table.SortUp = true;
    StringGridNames();
}

void TFormMercat::readMarketList(const QString &path, ProgressPanel &progress)
{
    MarketListReader reader(path, [&progress](const MarketListReader &read) {
        progress.showIfDue([&read] {
            const qint64 size = read.inputSize();
            return size > 0 ? ProgressPanel::percentText(read.bytesRead(), size)
                            : playersReadText(read.playersRead());
        });
    });
    // The next open dialog starts where this list is, once it could be opened.
    m_listFolder = QFileInfo(path).absolutePath();
    setPanel(2, reader.readHeader());
    // The boxes read the lists that the reading is about to change.
    for (DistinctListModel *items : {m_countryItems, m_clubItems})
        items->showEmptyItem();
    try {
        reader.readPlayers(m_table);
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::length_error &) {
        throw;
    } catch (...) {
        // The players read before the failing line stay, and the grid shows them.
        showLoadedList(path);
        throw;
    }
}

// A list that does not fit is not kept at all: the players read so far would leave the program
// without the memory to show them.
void TFormMercat::dropLoadedList(const QString &path)
{
    stopOrderingBoxes();
    m_table.SetNullArray();
    showLoadedList(path);
}

void TFormMercat::showLoadedList(const QString &path)
{
    fillCountryAndClubBoxes();
    m_table.showAllPlayers();
    FindDataOut();
    // A new list starts at its top, wherever the one before was scrolled.
    ui->StringGrid1->showFirstRow();
    setPanel(1, shownFileName(QFileInfo(path).fileName()));
}

namespace {

// A box's list drops down below it, as on Windows, rather than popping up over it: a popping
// list is made as wide as its widest item, which means measuring every one of a million clubs.
class DropDownListStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

// The boxes show the table's lists through models: a list of a million clubs then opens at
// once, where a million items would each be copied and measured.
void TFormMercat::setupCountryAndClubBoxes()
{
    m_countryItems = new DistinctListModel(this);
    m_clubItems = new DistinctListModel(this);
    auto *dropDown = new DropDownListStyle;
    dropDown->setParent(this);
    for (auto [box, items] : {std::pair(ui->ComboBoxExCountry, m_countryItems),
                              std::pair(ui->ComboBoxClub, m_clubItems)}) {
        // The rows keep the look the style gives the position list: its height and highlight.
        QAbstractItemDelegate *rows = box->itemDelegate();
        box->setStyle(dropDown);
        box->setItemDelegate(rows);
        box->setModel(items);
        QAbstractItemView *list = box->view();
        // The list was made for a popping list, which scrolls by arrows rather than a bar.
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list->setMouseTracking(true);
        // Items of one height are laid out without asking each for its size.
        if (auto *listView = qobject_cast<QListView *>(list))
            listView->setUniformItemSizes(true);
        box->setCurrentIndex(0);
    }
}

void TFormMercat::finishOrderingBoxes() const
{
    for (const DistinctListModel *items : {m_countryItems, m_clubItems})
        items->finishOrdering();
}

void TFormMercat::stopOrderingBoxes()
{
    for (DistinctListModel *items : {m_countryItems, m_clubItems})
        items->stopOrdering();
}

void TFormMercat::fillCountryAndClubBoxes()
{
    m_countryItems->showValues(m_table.CountryList);
    m_clubItems->showValues(m_table.ClubList);
    ui->ComboBoxExCountry->setCurrentIndex(-1);
    ui->ComboBoxClub->setCurrentIndex(-1);
}

void TFormMercat::ToolButtonSearchClick()
{
    setProgress(QStringLiteral("Поиск ..."));
    m_table.SortUp = true;
    StringGridNames();

    SearchTexts texts;
    texts.Pos = ui->ComboBoxPos->currentText();
    texts.Country = ui->ComboBoxExCountry->currentText();
    texts.Club = ui->ComboBoxClub->currentText();
    const std::array<QSpinBox *, 14> spinEdits = searchSpinEdits();
    const std::array<QString *, 14> bounds = texts.bounds();
    for (size_t i = 0; i < bounds.size(); ++i)
        *bounds[i] = QString::number(shownValue(spinEdits[i]));

    searchPlayers(m_table, texts, ui->CheckBox1->isChecked());
    FindDataOut();
    setProgress(QString());
}

void TFormMercat::ToolButtonSortClick()
{
    setProgress(QStringLiteral("Сортировка ..."));
    m_table.SortUp = !m_table.SortUp;
    StringGridNames();

    PlayerGrid *grid = ui->StringGrid1;
    // A press on a header chooses its column; the current row stays.
    if (m_table.HeaderHit)
        grid->setCurrentCell(m_table.MouseCol, grid->row());
    const int column = grid->col();
    m_gridModel->setHeaderText(column,
                               m_gridModel->headerText(column) +
                                   (m_table.SortUp ? QStringLiteral(" <") : QStringLiteral(" >")));
    m_table.HeaderHit = false;

    sortView(m_table, column, m_table.SortUp);
    FindDataOut();
    setProgress(QString());
}

void TFormMercat::NStatClick()
{
    ui->GroupBox2->show();
    setProgress(QStringLiteral("Поиск ..."));
    filterSalaryToPrice(m_table, shownValue(ui->SpinEdit1));
    FindDataOut();
    setProgress(QString());
}

void TFormMercat::ToolButtonStatClick()
{
    // The statistics command has no action.
}

void TFormMercat::ToolButtonExitClick()
{
    QGuiApplication::clipboard()->clear();
    stopOrderingBoxes();
    m_table.SetNullArray();
    QCoreApplication::quit();
}
