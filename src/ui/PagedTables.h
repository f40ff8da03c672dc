#pragma once
// What the dialogs with one table per tab page share (the MQTT topics and the
// BACnet access tables): the title block, a table filling its page, the four
// row operations as context-menu entries with their keys on each table, the
// tab order, and the row operations themselves, run the same way on either
// table editor.
#include "ui/GridView.h"
#include "ui/UiContext.h"

#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QWidget;

namespace fabrello::ui {

// The code label over the description label, for the top of 'dialog';
// 'desc' receives the description label.
QWidget* Make_Title_Block(QWidget* dialog, QLabel*& desc);

// Where the common captions stand in a dialog's message table: the four row
// operations and their hints each in the order Delete, Insert, Copy, Paste.
struct PagedTextIndexes {
    int Title, Description, Ok, Cancel, First_Row_Op, Ok_Hint, Cancel_Hint, First_Row_Op_Hint;
};
// The dialog's own buttons: OK, Cancel and the four row operations in that order.
struct PagedButtons {
    QPushButton* Ok;
    QPushButton* Cancel;
    QPushButton* Row_Ops[4];
};

// Captions the window title, the description, OK, Cancel and the row buttons
// (texts and hints), and the tables' row actions (made by Add_Row_Actions,
// four per table) with the row buttons' texts.
void Caption_Paged_Dialog(QWidget* dialog, QLabel* desc, const PagedButtons& buttons,
                          const std::vector<QAction*>& rowActions, const shell::MessageTable& m,
                          const PagedTextIndexes& at);

// Puts 'grid' alone on 'page', edge to edge.
void Fill_Page(QWidget* page, GridView* grid);

enum class RowOp { Delete, Insert, Copy, Paste };

// Delete, Insert, Copy and Paste on the table's context menu, with the keys
// Delete, Insert, Ctrl+C and Ctrl+V while the table has the focus and no cell
// editor is open; 'run' does the operation. The actions are appended to
// 'actions' in that order (they take the row buttons' texts).
void Add_Row_Actions(GridView* grid, std::function<void(RowOp)> run, std::vector<QAction*>& actions);

// Tab moves through 'widgets' in the order given.
void Chain_Tab_Order(std::initializer_list<QWidget*> widgets);

// Escape, Cancel and the close box first close an open cell editor or
// drop-down of one of 'grids' alone (its edit undone), and leave that table
// the focus: true when one was open.
bool Close_Cell_Editor(std::initializer_list<GridView*> grids);

// One row operation on the current row of 'grid', which shows the table of
// 'page' in 'editor' (a topic or BACnet access editor): an open cell edit is
// finished first, the editor asks and tells through the prompter, and
// 'rowsChanged(page, first, last)' redraws the rows that changed.
template <typename Editor, typename Page, typename RowsChanged>
void Run_Row_Op(RowOp op, Editor& editor, Page page, GridView* grid, UiContext& ctx, RowsChanged rowsChanged)
{
    grid->finishEditing();
    const int row = grid->currentGridRow();
    const int last = grid->grid().rows() - 1;
    switch (op) {
    case RowOp::Delete:
        if (editor.Delete_Row(page, row, ctx.prompter, ctx.messages()))
            rowsChanged(page, row, last);
        break;
    case RowOp::Insert:
        editor.Insert_Row(page, row);
        rowsChanged(page, row, last);
        break;
    case RowOp::Copy:
        editor.Copy_Row(page, row);
        break;
    case RowOp::Paste:
        if (editor.Paste_Row(page, row, ctx.prompter, ctx.messages()))
            rowsChanged(page, row, row);
        break;
    }
}

} // namespace fabrello::ui
