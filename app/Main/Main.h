// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Main/PlayerTable.h"
#include "automation/Automation.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

namespace Ui {
class TFormMercat;
}
class DistinctListModel;
class ImageList;
class PlayerGrid;
class PlayerGridModel;
class ProgressPanel;
class ShapedTextCache;
class TFormAbout;
class TFormInfo;
class QLabel;
class QPainter;
class QMenu;
class QSpinBox;
class QTimer;
class QFrame;
class QToolButton;

// The main window: the search frame, the toolbar, the player grid and the status bar, with
// every command of the program bound to its button, menu item and key.
class TFormMercat final : public QMainWindow
{
    Q_OBJECT

public:
    explicit TFormMercat(QWidget *parent = nullptr);
    ~TFormMercat() override;

    // The table, once the boxes' ordering no longer reads its lists: tests and benchmarks may
    // change them then.
    PlayerTable &table();
    PlayerGrid *grid() const;
    QString panelText(int panel) const;

    // Asks the user for a market list; tests answer it without a dialog.
    std::function<QString(QWidget *parent)> askMarketListFile;
    // The automation layer the export drives: the system's, unless a test puts its own.
    std::unique_ptr<AutomationBackend> automation;
    // The least time between two repaints of the export's progress; tests shorten it.
    int exportProgressMilliseconds = 250;

    // Runs a command: an error it raises is shown in a message box and the window stays usable.
    void runCommand(const std::function<void()> &command);

    // The open command after its dialog: reads the file and shows its players.
    void openMarketList(const QString &path);
    // Opens a list once the window is on screen, so that the reading's progress shows.
    void openAfterFirstPaint(const QString &path);

    void FindDataOut();
    void StringGridNames();

    void ToolButtonClearClick();
    void NClearClick() { ToolButtonClearClick(); }
    void ToolButtonOpenClick();
    void NOpenClick() { ToolButtonOpenClick(); }
    void ToolButtonSortClick();
    void NSortClick() { ToolButtonSortClick(); }
    void ToolButtonSearchClick();
    void NSearchClick() { ToolButtonSearchClick(); }
    void NStatClick();
    void ToolButtonStatClick();
    void N3Click() { ToolButtonStatClick(); }
    void ToolButtonExitClick();
    void NExitClick() { ToolButtonExitClick(); }
    bool IsOLEObjectInstalled(const QString &Name);
    void ToolButtonExcelClick();
    void NExcelClick() { ToolButtonExcelClick(); }
    void Timer1Timer();
    void ToolButtonAboutClick();
    void NAboutClick() { ToolButtonAboutClick(); }

    // The grid's copy commands.
    void UnicodeDOS2Click();
    void N1251Windows2Click();
    void Windows1Click();

    // The grid's events.
    void StringGrid1DrawCell(QPainter &painter, int ACol, int ARow, const QRect &Rect);
    void StringGrid1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // A double click or Enter: the sort on the header row, the player card on a player row.
    void StringGrid1DblClick();
    void StringGrid1KeyPress(QChar &Key);

    // Rect with each side moved by its own amount; positive amounts move right or down.
    static QRect KdnRect(const QRect &Rect, int DLeft, int DTop, int DRight, int DBottom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A local file dropped on the window opens as if chosen in the open dialog.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormCreate();
    void setupToolBar();
    void setupStatusBar();
    void setupMenus();
    void setupGridEvents();
    void bindCommand(QAction *action, void (TFormMercat::*handler)());
    void bindCommand(QToolButton *button, void (TFormMercat::*handler)());
    void setPanel(int panel, const QString &text);
    // Panel 0 shows at once what a long command is doing, before it does it.
    void setProgress(const QString &text);
    void readMarketList(const QString &path, ProgressPanel &progress);
    void showLoadedList(const QString &path);
    void dropLoadedList(const QString &path);
    void showConsistentView();
    void setupCountryAndClubBoxes();
    void fillCountryAndClubBoxes();
    void finishOrderingBoxes() const;
    void stopOrderingBoxes();
    std::array<QSpinBox *, 14> searchSpinEdits() const;
    void setupSearchForm();
    void setupAccessibleNames();
    void createSideWindows();
    void setupClipboardCopy();

    std::unique_ptr<Ui::TFormMercat> ui;
    PlayerTable m_table;
    PlayerGridModel *m_gridModel;
    DistinctListModel *m_countryItems = nullptr;
    DistinctListModel *m_clubItems = nullptr;
    std::unique_ptr<ImageList> ImageList1;
    std::unique_ptr<ImageList> ImageListFlag;
    std::unique_ptr<ShapedTextCache> m_cellTexts;
    QFrame *ToolBar1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QTimer *Timer1 = nullptr;
    std::array<QLabel *, 5> m_panels{};
    TFormAbout *FormAbout = nullptr;
    TFormInfo *FormInfo = nullptr;
    bool m_placed = false;
    // The folder of the list opened last, however it was opened; empty before any.
    QString m_listFolder;
};
