#pragma once
// Step 3, the EnOcean access editor: the project's EnOcean devices, the EEPs
// each device sends and the variables taken from each EEP. The editor's logic
// (its device list, the operations, their questions, the texts of the list,
// the tree and the detail grid) is enocean::EnOceanAccessEditor; this window
// reports clicks and selections to it and mirrors its texts into the controls.
// Devices are edited in TFEnOcean_Device, EEPs and variables in TFEnOcean_Variable.
#include "commission/Finding.h"
#include "enocean/AccessEditor.h"
#include "enocean/Catalog.h"
#include "ui/UiContext.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fabrello::ui {

class EnOceanListening;
class TFEnOcean_Device;
class TFEnOcean_Variable;

class TFEnOcean_SetAccess2 : public QDialog, private enocean::EnOceanDialogs {
    Q_OBJECT
public:
    static constexpr int Client_Width = 1150;
    static constexpr int Client_Height = 410;

    TFEnOcean_SetAccess2(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog, QWidget* parent);
    ~TFEnOcean_SetAccess2() override;

    // The device and variable dialogs, created after the editor.
    void Set_Dialogs(TFEnOcean_Device* device, TFEnOcean_Variable* variable);

    void Set_Lang();
    // Reloads EnOcean.xml of the active configuration and shows its devices.
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    void Btn_OKClick();
    // Escape, Cancel and the close box: asks before changes are thrown away.
    void reject() override;
    // Selects the device, EEP or variable a finding names (nothing when it
    // names none of the editor's devices).
    void Show_Finding(const commission::Finding& finding);

    // Another configuration became active: the list, the tree, the grid and
    // the pre-filled values of the two dialogs start empty.
    void Forget_Configuration();

    enocean::EnOceanAccessEditor& Editor() { return *m_editor; }

    // Learning and the telegram monitor (EnOceanListening).
    EnOceanListening& Listening() { return *m_listening; }
    // Adds a device a telegram told of, through the device dialog with its ID
    // and, with an EEP, the variable dialog with that EEP chosen; shows it
    // chosen in the list. False when the device dialog was cancelled.
    bool Learn_Device(const std::string& id, const enocean::TRorFunTyp* eep);
    // Chooses device 'index' in the list, as a click would (a known sender was heard).
    void Highlight_Device(int index);

    // Reads the shared EEP catalogue if that has not happened yet; run before
    // each showing.
    std::function<void()> loadCatalogue;
    // Shows the errors the check found in the file about to be saved; true
    // for "Save anyway". Unset, OK saves without the check.
    std::function<bool(const std::vector<commission::Finding>&)> askSaveWithErrors;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool Show_Device_Dialog(enocean::EnOceanDeviceForm& form) override;
    bool Show_Variable_Dialog(enocean::EnOceanVariableForm& form) override;

    void deviceOperation(enocean::EditorButton button);
    void variableOperation(enocean::EditorButton button);
    void listClicked(int row);
    void treeClicked(QTreeWidgetItem* item);
    void Init_Table();
    // The editor's texts into the controls.
    void showDeviceList();
    void showTree();
    void showGrid();
    void showTreeDevice();

    UiContext& m_ctx;
    const enocean::TCatalog_EnOcean& m_catalog;
    std::unique_ptr<enocean::EnOceanAccessEditor> m_editor;
    TFEnOcean_Device* m_deviceDialog = nullptr;
    TFEnOcean_Variable* m_variableDialog = nullptr;
    bool m_mirroring = false;
    QString m_treeDevice; // ID of the device whose EEPs the tree shows

    QLabel* L_SW_Desc;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    QPushButton* Btn_Scan;
    QPushButton* Btn_Learn;
    QPushButton* Btn_Monitor;
    EnOceanListening* m_listening = nullptr;
    QLabel* L_ID_Devices_List;
    QListWidget* LB_ID_Devices_List;
    QPushButton* Btn_Add_Device;
    QPushButton* Btn_Remove_Device;
    QPushButton* Btn_Modify_Device;
    QMenu* PM_Device_EnOcean;
    QTabBar* CT_Uni_Smart_Remote;
    QLabel* L_Tree_Device;
    QTreeWidget* TW_UniSmart_EEP;
    QTableWidget* ASG_EEP_Var;
    QPushButton* Btn_Add_Variable;
    QPushButton* Btn_Remove_Variable;
    QPushButton* Btn_Modify_Variable;
    QMenu* PM_Uni_SAck_EEP_Var;
};

} // namespace fabrello::ui
