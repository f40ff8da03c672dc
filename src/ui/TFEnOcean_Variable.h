#pragma once
// The EnOcean variable dialog: an EEP (RORG, FUNC, TYPE) and one of its
// variables (case, data field) from the EEP catalogue, with the byte position
// in the converter's data array. The cascade, the modes, the pre-fill and the
// check on OK are the variable form's rules; the dialog mirrors the form into
// its boxes and reports each choice back.
#include "enocean/Catalog.h"
#include "enocean/VariableForm.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fabrello::ui {

class TFEnOcean_Variable : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 460;
    static constexpr int Client_Height = 390;

    TFEnOcean_Variable(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog, QWidget* parent);

    // Captions and hints; run once, at creation (the dialog keeps the language
    // of the start). The title and description follow the mode at each showing.
    void Set_Lang();

    // Shows 'form' (already prepared and pre-filled by the editor) modally; true
    // when the user confirmed with OK, which only happens once the form's check
    // passed. The form then holds the choices and EEP_Index.
    bool Execute(enocean::EnOceanVariableForm& form);

    // The form the dialog shows and changes from now on (the editor's).
    void Set_Form(enocean::EnOceanVariableForm& form) { m_form = &form; }
    // Titles of the mode and the form's state into the controls.
    Q_INVOKABLE void FormShow();
    // A choice in one of the five boxes and its cascade.
    void CB_EEP_Var_Change(enocean::VarBox box, int index);
    void Btn_OKClick();

    enocean::EnOceanVariableForm& Form() { return *m_form; }

private:
    void mirror();
    void placeFields();

    UiContext& m_ctx;
    enocean::EnOceanVariableForm m_ownForm; // shown until the editor hands in its own
    enocean::EnOceanVariableForm* m_form = &m_ownForm;
    bool m_mirroring = false;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    QLabel* L_EEP;
    QLabel* L_Variable;
    std::array<QLabel*, 7> m_labels{};  // RORG, FUNC, TYPE, case, variable, position, bit start
    std::array<QWidget*, 7> m_fields{};
    std::array<QComboBox*, enocean::kVarBoxCount> m_boxes{};
    std::array<std::vector<std::string>, enocean::kVarBoxCount> m_shownItems;
    QLineEdit* E_Var_Position;
    QComboBox* CB_Var_BitStart;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
