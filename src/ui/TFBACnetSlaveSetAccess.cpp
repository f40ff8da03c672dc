/*
 * Edits the BACnet read and write access tables held by Editor, showing each through a
 * TextGridModel in a GridView on its own tab page. Changes made through Editor reach the views
 * only by the calls this file makes: resetWith around a load, headersChanged after new captions
 * and rowsChanged after a row operation, a Data Type choice or a unit choice. The four row
 * operations, from the buttons or from each table's actions, all go through rowOp and act on the
 * visible page. OK closes open cell editors, then saves through Editor; reject closes a cell
 * editor first and only then asks Editor whether the dialog may close. Set_Eng_Unit_Dialog must be
 * called for a double-click in the Eng. Unit column to open the chooser.
 */
#include "ui/TFBACnetSlaveSetAccess.h"

#include "base/Error.h"
#include "ui/GridView.h"
#include "ui/Guarded.h"
#include "ui/PagedTables.h"
#include "ui/TFBACnetSlaveSetAccessMessages.h"
#include "ui/TFBACnet_Eng_Unit.h"
#include "ui/TextGridModel.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <utility>

namespace fabrello::ui {

namespace msg = bacnet_access_msg;

using bacnet::AccessPage;
namespace col = bacnet::col;

namespace {

// Starting widths of the shown columns (a column grows to its header text).
void initialWidths(GridView* v)
{
    // Pairs of column index and width in pixels; columns not listed keep the view's default width.
    const std::pair<int, int> widths[] = {{col::N, 44},     {col::Data_Type, 170}, {col::Eng_Unit, 72},
                                          {col::Position, 70}, {col::Bit, 64},    {col::Length, 60}};
    for (auto [c, w] : widths)
        v->setColumnWidth(c, w);
}

} // namespace

TFBACnetSlaveSetAccess::TFBACnetSlaveSetAccess(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFBACnetSlaveSetAccess");
    // The tables grow with the dialog; it never gets smaller than its design.
    resize(Client_Width, Client_Height);
    setMinimumSize(Client_Width, Client_Height);

    QWidget* title = Make_Title_Block(this, L_SW_Desc);

    // The models show Editor's two tables, so every change made through Editor is reported to the
    // matching model by the calls in this file.
    m_readModel = new TextGridModel(Editor.tables.read, this);
    m_writeModel = new TextGridModel(Editor.tables.write, this);

    PC_BACnet = new QTabWidget(this);
    PC_BACnet->setObjectName("PC_BACnet");
    TS_BACnet_in_Read = new QWidget;
    TS_BACnet_in_Read->setObjectName("TS_BACnet_in_Read");
    TS_BACnet_in_Write = new QWidget;
    TS_BACnet_in_Write->setObjectName("TS_BACnet_in_Write");
    ACG_BACnet_in_Read = new GridView(m_readModel, m_ctx.settings(), TS_BACnet_in_Read, "ACG_BACnet_in_Read");
    ACG_BACnet_in_Write = new GridView(m_writeModel, m_ctx.settings(), TS_BACnet_in_Write, "ACG_BACnet_in_Write");
    // Both pages are set up the same way: the grid fills its page, its hidden columns are applied,
    // then the starting widths are set.
    for (auto [page, grid] : {std::pair{TS_BACnet_in_Read, ACG_BACnet_in_Read},
                              std::pair{TS_BACnet_in_Write, ACG_BACnet_in_Write}}) {
        Fill_Page(page, grid);
        grid->applyHiddenColumns();
        initialWidths(grid);
    }
    // Tab 0 is the read page and tab 1 the write page; Visible_Page and the setTabText calls in
    // Set_Lang depend on this order.
    PC_BACnet->addTab(TS_BACnet_in_Read, QString());
    PC_BACnet->addTab(TS_BACnet_in_Write, QString());

    Btn_DelRow = Make_Button(this, "Btn_DelRow");
    Btn_InsRow = Make_Button(this, "Btn_InsRow");
    Btn_CopyRow = Make_Button(this, "Btn_CopyRow");
    Btn_PasteRow = Make_Button(this, "Btn_PasteRow");
    Btn_OK = Make_Button(this, "Btn_OK");
    Btn_Cancel = Make_Button(this, "Btn_Cancel");
    // Enter presses the focused button; elsewhere outside the tables, OK.
    Set_Default_Button(Btn_OK);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(Btn_OK);
    buttons->addWidget(Btn_Cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->addWidget(title);
    layout->addWidget(PC_BACnet, 1);
    layout->addLayout(buttons);

    Chain_Tab_Order({PC_BACnet, ACG_BACnet_in_Read, ACG_BACnet_in_Write, Btn_DelRow, Btn_InsRow, Btn_CopyRow,
                     Btn_PasteRow, Btn_OK, Btn_Cancel});

    connect(Btn_OK, &QPushButton::clicked, this, &TFBACnetSlaveSetAccess::bitbtn1Click);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TFBACnetSlaveSetAccess::Btn_CancelClick);
    connect(Btn_DelRow, &QPushButton::clicked, this, &TFBACnetSlaveSetAccess::Btn_DelRow_Click);
    connect(Btn_InsRow, &QPushButton::clicked, this, &TFBACnetSlaveSetAccess::Btn_InsRowClick);
    connect(Btn_CopyRow, &QPushButton::clicked, this, &TFBACnetSlaveSetAccess::Btn_CopyRowClick);
    connect(Btn_PasteRow, &QPushButton::clicked, this, &TFBACnetSlaveSetAccess::Btn_PasteRowClick);

    // The row operations from each table's context menu and keys; they act
    // where the table has the focus and no cell editor is open.
    for (GridView* grid : {ACG_BACnet_in_Read, ACG_BACnet_in_Write}) {
        // Each call appends this grid's actions to m_rowActions, so after the loop the vector
        // holds the actions of both tables, which Set_Lang captions.
        Add_Row_Actions(grid, [this](RowOp op) { rowOp(op); }, m_rowActions);
        // Returning true marks the double-click as handled so no cell editor opens; gridRow turns
        // the model index into the table's own row number.
        grid->onCellDoubleClick = [this, grid](const QModelIndex& cell) {
            return ACG_BACnet_DblClickCell(grid, TextGridModel::gridRow(cell), cell.column());
        };
        // A click on a row number selects the whole row.
        connect(grid, &QAbstractItemView::clicked, this, [grid](const QModelIndex& cell) {
            if (cell.column() == col::N)
                grid->selectionModel()->select(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        });
    }
    // Only the write table reacts to a Data Type edit; the same edit in the read table triggers
    // nothing here.
    m_writeModel->edited = [this](int row, int c) {
        if (c == col::Data_Type)
            ACG_BACnet_in_WriteComboChange(row);
    };
    // Called last because it captions the buttons and tabs and refreshes the models and grids, all
    // of which must exist by now.
    Set_Lang();
}

void TFBACnetSlaveSetAccess::Set_Lang()
{
    const auto& m = m_ctx.messages();
    // kDeleteRow and kDeleteRowHint stand for their groups: the four operation texts run from 1904
    // to 1907 and their hints from 1912 to 1915, in the same order as the button group.
    Caption_Paged_Dialog(this, L_SW_Desc, {Btn_OK, Btn_Cancel, {Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow}},
                         m_rowActions, m,
                         {msg::kTitle, msg::kDescription, msg::kOk, msg::kCancel, msg::kDeleteRow, msg::kOkHint,
                          msg::kCancelHint, msg::kDeleteRowHint});
    PC_BACnet->setTabText(0, qs(m[msg::kReadTab]));
    PC_BACnet->setTabText(1, qs(m[msg::kWriteTab]));
    // Runs after every button text is set, so the mnemonics are chosen from the current language's
    // captions.
    Assign_Mnemonics({Btn_DelRow, Btn_InsRow, Btn_CopyRow, Btn_PasteRow, Btn_OK, Btn_Cancel});

    // The headers are written into the tables first; only then are the models told and the columns
    // fitted, so the widths measure the new texts.
    bacnet::Set_Access_Headers(Editor.tables, m);
    m_readModel->headersChanged();
    m_writeModel->headersChanged();
    ACG_BACnet_in_Read->fitHeaders();
    ACG_BACnet_in_Write->fitHeaders();
}

void TFBACnetSlaveSetAccess::FormShow()
{
    std::string fault;
    // One reset per table around the load: the views see the tables only
    // when they are complete (or hold what was read before a fault).
    m_readModel->resetWith([&] {
        m_writeModel->resetWith([&] {
            try {
                Editor.Load(m_ctx.workspace());
            } catch (const fabrello::Error& e) {
                fault = e.what();
            }
        });
    });
    // Hidden columns are applied again after the load, and each table starts at row 1 in the Data
    // Type column, scrolled to the top left.
    for (GridView* grid : {ACG_BACnet_in_Read, ACG_BACnet_in_Write}) {
        grid->applyHiddenColumns();
        grid->setCurrentCell(1, col::Data_Type);
        grid->scrollToTop();
        grid->horizontalScrollBar()->setValue(0);
    }
    PC_BACnet->setCurrentIndex(0);
    ACG_BACnet_in_Read->setFocus();
    if (!fault.empty())
        m_ctx.prompter.Error(fault);
}

int TFBACnetSlaveSetAccess::Execute()
{
    FormShow();
    return exec();
}

AccessPage TFBACnetSlaveSetAccess::Visible_Page() const
{
    // Any index other than 1, including -1 when there are no tabs, counts as the read page.
    return PC_BACnet->currentIndex() == 1 ? AccessPage::Write : AccessPage::Read;
}

GridView* TFBACnetSlaveSetAccess::Grid(AccessPage page) const
{
    return page == AccessPage::Read ? ACG_BACnet_in_Read : ACG_BACnet_in_Write;
}

GridView* TFBACnetSlaveSetAccess::Visible_Grid() const
{
    return Grid(Visible_Page());
}

void TFBACnetSlaveSetAccess::rowsChanged(AccessPage page, int first, int last)
{
    (page == AccessPage::Read ? m_readModel : m_writeModel)->rowsChanged(first, last);
}

bool TFBACnetSlaveSetAccess::Controllo_dati()
{
    return Editor.Controllo_dati(m_ctx.prompter, m_ctx.messages());
}

// Open cell editors are committed first so their text reaches the tables before the checks and the
// save; when Save returns false the dialog stays open.
void TFBACnetSlaveSetAccess::bitbtn1Click()
{
    ACG_BACnet_in_Read->finishEditing();
    ACG_BACnet_in_Write->finishEditing();
    guarded(m_ctx.prompter, [&] {
        if (Editor.Save(m_ctx.workspace().BACnet_Slave_File, m_ctx.prompter, m_ctx.messages()))
            accept();
    });
}

void TFBACnetSlaveSetAccess::Btn_CancelClick()
{
    reject();
}

void TFBACnetSlaveSetAccess::reject()
{
    // Close_Cell_Editor returning true means an editor was open, so this key press or click closes
    // only that editor.
    if (Close_Cell_Editor({ACG_BACnet_in_Read, ACG_BACnet_in_Write}))
        return;
    if (Editor.Cancel_May_Close(m_ctx.prompter, m_ctx.messages()))
        QDialog::reject();
}

void TFBACnetSlaveSetAccess::rowOp(RowOp op)
{
    // The row operation works on the visible page and grid; the callback refreshes only the rows
    // it reports as changed.
    Run_Row_Op(op, Editor, Visible_Page(), Visible_Grid(), m_ctx,
               [this](AccessPage page, int first, int last) { rowsChanged(page, first, last); });
}

void TFBACnetSlaveSetAccess::Btn_DelRow_Click()
{
    rowOp(RowOp::Delete);
}

void TFBACnetSlaveSetAccess::Btn_InsRowClick()
{
    rowOp(RowOp::Insert);
}

void TFBACnetSlaveSetAccess::Btn_CopyRowClick()
{
    rowOp(RowOp::Copy);
}

void TFBACnetSlaveSetAccess::Btn_PasteRowClick()
{
    rowOp(RowOp::Paste);
}

void TFBACnetSlaveSetAccess::ACG_BACnet_in_WriteComboChange(int row)
{
    // Editor adjusts the row (the header says it presets Length), then the whole row is redrawn.
    Editor.Data_Type_Chosen(AccessPage::Write, row);
    rowsChanged(AccessPage::Write, row, row);
}

bool TFBACnetSlaveSetAccess::ACG_BACnet_DblClickCell(GridView* grid, int row, int c)
{
    bool handled = false;
    if (c == col::Eng_Unit && m_engUnit) {
        // Any grid other than the read grid is treated as the write grid.
        const AccessPage page = grid == ACG_BACnet_in_Read ? AccessPage::Read : AccessPage::Write;
        TextGrid& table = Editor.table(page);
        // On Cancel the chooser returns nullopt and the cell stays as it was, but the double-click
        // still counts as handled.
        if (auto text = m_engUnit->Choose_For_Cell(table.cell(row, c))) {
            table.setCell(row, c, *text);
            rowsChanged(page, row, row);
        }
        handled = true;
    }
    // Runs on every double-click, whether or not the unit chooser handled it.
    grid->autoSizeColumn(c);
    return handled;
}

} // namespace fabrello::ui
