#pragma once
// The BACnet access tables: "BACnet in Read" and "BACnet in Write" on two tab
// pages, the four row operations, the unit chooser on the Eng. Unit column,
// and OK with the checks and BACnet_Slave.xml. The tables are the
// AccessEditor's grids, shown through models that wrap them; the rules, the
// row operations and the file live in the bacnet and shell libraries.
#include "bacnet/AccessEditor.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <vector>

class QAction;
class QLabel;
class QPushButton;
class QTabWidget;

namespace fabrello::ui {

class GridView;
class TextGridModel;
class TFBACnet_Eng_Unit;
enum class RowOp;

class TFBACnetSlaveSetAccess : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 764;
    static constexpr int Client_Height = 337;

    // FormCreate: tables with their lists and the hidden Swap column, texts.
    TFBACnetSlaveSetAccess(UiContext& ctx, QWidget* parent);

    // The chooser a double-click in the Eng. Unit column opens (created after
    // this dialog).
    void Set_Eng_Unit_Dialog(TFBACnet_Eng_Unit* chooser) { m_engUnit = chooser; }

    void Set_Lang();
    // Empty tables sized by ParGen.xml, then BACnet_Slave.xml when it exists.
    // A faulty file is reported; the rows read before the fault stay.
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    // OK: the checks, then the file; the dialog stays open when a check fails.
    void bitbtn1Click();
    void Btn_CancelClick();
    // Escape, Cancel and the close box: an open cell editor is closed alone
    // (its edit undone); otherwise the dialog closes without saving.
    void reject() override;
    void Btn_DelRow_Click();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // A double-click on a cell: the Eng. Unit column opens the unit chooser
    // for it (true: handled, no cell editor opens); every double-click also
    // sizes its column when the option is on.
    bool ACG_BACnet_DblClickCell(GridView* grid, int row, int col);
    // The write table presets Length when a Data Type is chosen.
    void ACG_BACnet_in_WriteComboChange(int row);
    bool Controllo_dati();

    bacnet::AccessPage Visible_Page() const;
    GridView* Visible_Grid() const;
    GridView* Grid(bacnet::AccessPage page) const;

    bacnet::AccessEditor Editor;

private:
    void rowsChanged(bacnet::AccessPage page, int first, int last);
    void rowOp(RowOp op);

    UiContext& m_ctx;
    TFBACnet_Eng_Unit* m_engUnit = nullptr;
    TextGridModel* m_readModel;
    TextGridModel* m_writeModel;
    QLabel* L_SW_Desc;
    QTabWidget* PC_BACnet;
    QWidget* TS_BACnet_in_Read;
    QWidget* TS_BACnet_in_Write;
    GridView* ACG_BACnet_in_Read;
    GridView* ACG_BACnet_in_Write;
    QPushButton* Btn_DelRow;
    QPushButton* Btn_InsRow;
    QPushButton* Btn_CopyRow;
    QPushButton* Btn_PasteRow;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    std::vector<QAction*> m_rowActions; // per table: delete, insert, copy, paste
};

} // namespace fabrello::ui
