#include "Info.h"
#include "Main.h"
#include "PlayerGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Hands the grid's double clicks (on a cell, on the header or below the last row) and the
// characters typed in it to the main window, before the grid handles them itself.
class GridEventHook final : public QObject
{
public:
    explicit GridEventHook(TFormMercat *form)
        : QObject(form)
        , m_form(form)
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_form->runCommand([this] { m_form->StringGrid1DblClick(); });
        } else if (event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent *>(event)->text();
            if (typed.size() == 1)
                m_form->runCommand([this, &typed] { m_form->StringGrid1KeyPress(typed[0]); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TFormMercat *m_form;
};

} // namespace

void TFormMercat::setupPlayerCard()
{
    auto *hook = new GridEventHook(this);
    PlayerGrid *grid = this->grid();
    grid->installEventFilter(hook);
    grid->viewport()->installEventFilter(hook);
    grid->horizontalHeader()->viewport()->installEventFilter(hook);
}

void TFormMercat::StringGrid1DblClick()
{
    // The last press on the grid decides: on the header row it was meant for the sort.
    if (m_table.MouseRow == 0) {
        sortFromHeader();
        return;
    }
    const PlayerGrid *grid = this->grid();
    const int r = grid->row();
    for (int c = 0; c < grid->colCount(); ++c)
        FormInfo->setCell(c, grid->cellText(c, r));
    FormInfo->exec();
}

void TFormMercat::StringGrid1KeyPress(QChar Key)
{
    if (Key == u'\r')
        StringGrid1DblClick();
}

void TFormMercat::sortFromHeader()
{
    // The column sort command, ToolButtonSortClick, goes here.
}
