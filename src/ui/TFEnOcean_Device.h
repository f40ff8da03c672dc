#pragma once
// The EnOcean device dialog: the ID and the security settings of one device.
// Which fields show for a secure type, the titles and the ID check are the
// device form's rules; the dialog copies its controls to and from the form and
// sizes itself to the last visible field.
#include "enocean/DeviceForm.h"
#include "ui/UiContext.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLabel;
class QToolButton;
class QLineEdit;
class QPushButton;

namespace fabrello::ui {

class TFEnOcean_Device : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 380;
    // The client area ends this far below the last visible field.
    static constexpr int Bottom_Margin = 51;
    static constexpr int Field_Count = 9;

    TFEnOcean_Device(UiContext& ctx, QWidget* parent);

    // Captions and hints; run once, at creation (the dialog keeps the
    // language of the start).
    void Set_Lang();

    // Shows 'form' modally; true when the user confirmed with OK, which only
    // happens once the ID check passed. The form then holds the dialog's fields.
    bool Execute(enocean::EnOceanDeviceForm& form);

    // The form's values into the controls, the layout, the focus on the ID.
    Q_INVOKABLE void FormShow();
    // Titles, visible fields and the height for the mode and secure type.
    void Change_Form_Size();
    void CB_DevEnOcean_SecTypeChange();
    // The ID check; closes with OK when it passes.
    void Btn_OKClick();

    enocean::EnOceanDeviceForm& Form() { return *m_form; }

private:
    void placeFields();
    void toForm();

    UiContext& m_ctx;
    enocean::EnOceanDeviceForm m_ownForm; // shown until the editor hands in its own
    enocean::EnOceanDeviceForm* m_form = &m_ownForm;

    QLabel* L_SW_Code;
    QLabel* L_SW_Desc;
    std::array<QLabel*, Field_Count> m_labels{};
    std::array<QWidget*, Field_Count> m_fields{};
    QLineEdit* E_DevEnOcean_ID;
    QComboBox* CB_DevEnOcean_SecType;
    QLineEdit* E_DevEnOcean_Secure_Key;
    QLineEdit* E_DevEnOcean_Secure_RollCode;
    QComboBox* CB_DevEnOcean_Secure_RollCodeAlg;
    QComboBox* CB_DevEnOcean_Secure_RollCodeTx;
    QComboBox* CB_DevEnOcean_Secure_CMACAlg;
    QComboBox* CB_DevEnOcean_Secure_DataEnc;
    QComboBox* CB_DevEnOcean_Secure_PTM;
    QToolButton* Btn_Show_DevEnOcean_Secure_Key; // the key shows dots unless this is pressed
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
    int m_width = Client_Width;
};

} // namespace fabrello::ui
