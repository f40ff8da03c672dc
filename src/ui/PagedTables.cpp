/*
 * Helpers shared by dialogs that show one GridView per tab page. They build the title block, put a
 * table on its page, add the four row actions with their keys and context menu, caption everything
 * from the message table, chain the tab order and close an open cell editor. Add_Row_Actions must
 * run before Caption_Paged_Dialog, which names the collected actions in groups of four.
 */
#include "ui/PagedTables.h"

#include "ui/Widgets.h"

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace fabrello::ui {

QWidget* Make_Title_Block(QWidget* dialog, QLabel*& desc)
{
    auto* title = new QWidget(dialog);
    title->setObjectName("P_Title");
    QLabel* code = Make_Code_Label(title);
    desc = Make_Desc_Label(title);
    auto* layout = new QVBoxLayout(title);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(code);
    layout->addWidget(desc);
    return title;
}

void Caption_Paged_Dialog(QWidget* dialog, QLabel* desc, const PagedButtons& buttons,
                          const std::vector<QAction*>& rowActions, const shell::MessageTable& m,
                          const PagedTextIndexes& at)
{
    dialog->setWindowTitle(qs(m[at.Title]));
    desc->setText(qs(m[at.Description]));
    buttons.Ok->setText(qs(m[at.Ok]));
    buttons.Cancel->setText(qs(m[at.Cancel]));
    buttons.Ok->setToolTip(qs(m[at.Ok_Hint]));
    buttons.Cancel->setToolTip(qs(m[at.Cancel_Hint]));
    // The four buttons' texts and hints sit at consecutive indexes starting at First_Row_Op and
    // First_Row_Op_Hint.
    for (int i = 0; i < 4; ++i) {
        buttons.Row_Ops[i]->setText(qs(m[at.First_Row_Op + i]));
        buttons.Row_Ops[i]->setToolTip(qs(m[at.First_Row_Op_Hint + i]));
    }
    // Actions come in groups of four per table, so action i gets the text of operation i % 4. For
    // example, with two tables the sixth action (i = 5) gets Insert.
    for (size_t i = 0; i < rowActions.size(); ++i)
        rowActions[i]->setText(qs(m[at.First_Row_Op + int(i % 4)]));
}

void Fill_Page(QWidget* page, GridView* grid)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid);
}

void Add_Row_Actions(GridView* grid, std::function<void(RowOp)> run, std::vector<QAction*>& actions)
{
    struct Op {
        const char* name;
        QKeySequence key;
        RowOp op;
    };
    const Op ops[] = {{"Act_DelRow", QKeySequence(Qt::Key_Delete), RowOp::Delete},
                      {"Act_InsRow", QKeySequence(Qt::Key_Insert), RowOp::Insert},
                      {"Act_CopyRow", QKeySequence::Copy, RowOp::Copy},
                      {"Act_PasteRow", QKeySequence::Paste, RowOp::Paste}};
    for (const Op& op : ops) {
        auto* a = new QAction(grid);
        a->setObjectName(op.name);
        a->setShortcut(op.key);
        // WidgetShortcut makes the key act only while the table itself has focus, so the same keys
        // typed into an open cell editor go to that editor.
        a->setShortcutContext(Qt::WidgetShortcut);
        // The lambda copies run and its operation, so the local ops array may go out of scope.
        QObject::connect(a, &QAction::triggered, grid, [run, o = op.op] { run(o); });
        grid->addAction(a);
        actions.push_back(a);
    }
    // The view's actions become its right-click menu, in the order they were added.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void Chain_Tab_Order(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        // The first widget only starts the chain, and each later widget follows the one before it.
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}

bool Close_Cell_Editor(std::initializer_list<GridView*> grids)
{
    for (GridView* grid : grids) {
        // Only the first table with an open editor is handled; the loop stops there.
        if (grid->isEditing()) {
            grid->cancelEditing();
            grid->setFocus();
            return true;
        }
    }
    return false;
}

} // namespace fabrello::ui
