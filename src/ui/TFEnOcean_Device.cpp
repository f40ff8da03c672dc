/*
 * Edits one EnOcean device form: its ID, its secure type and seven security fields, laid out by
 * hand in absolute coordinates. Execute binds the caller's form, and FormShow copies it into the
 * controls. Change_Form_Size then asks the form which security rows to show and which control ends
 * the dialog, and sizes the dialog to match. Changing the secure type writes it into the form at
 * once and lays the dialog out again. OK copies the controls back and accepts only when the form's
 * check passes; Cancel copies them back too. Set_Lang ends in placeFields, because the widths
 * follow the captions.
 */
#include "ui/TFEnOcean_Device.h"

#include "ui/TFEnOcean_DeviceMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPushButton>

#include <algorithm>

namespace fabrello::ui {

namespace msg = enocean_device_msg;

using enocean::LastControl;
using enocean::SecureField;

namespace {

constexpr int Margin = 16;
// Row tops start at 72 to leave room for the code label at y 4 and the description at y 40.
constexpr int First_Row_Top = 72;
constexpr int Row_Gap = 6;
constexpr int Label_Gap = 10;
constexpr int Min_Field_Width = 190;
constexpr int Button_Height = 28;
constexpr int Button_Gap = 6;

// The items are only initial texts, because Set_Lang replaces each one by position; the array's
// length fixes how many choices a list has.
template <size_t N>
QComboBox* makeCombo(QWidget* parent, const char* name, const std::array<const char*, N>& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* item : items)
        c->addItem(QString::fromUtf8(item));
    return c;
}

} // namespace

TFEnOcean_Device::TFEnOcean_Device(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFEnOcean_Device");
    L_SW_Code = Make_Code_Label(this);
    L_SW_Code->move(Margin, 4);
    L_SW_Desc = Make_Desc_Label(this);

    E_DevEnOcean_ID = new QLineEdit(this);
    E_DevEnOcean_ID->setObjectName("E_DevEnOcean_ID");
    CB_DevEnOcean_SecType = makeCombo(this, "CB_DevEnOcean_SecType", enocean::kSecureTypeItems);
    E_DevEnOcean_Secure_Key = new QLineEdit(this);
    E_DevEnOcean_Secure_Key->setObjectName("E_DevEnOcean_Secure_Key");
    // The key and the rolling code share the same length limit.
    E_DevEnOcean_Secure_Key->setMaxLength(enocean::kSecureTextMaxLength);
    // A key is a secret: dots, unless the user asks to see it.
    Btn_Show_DevEnOcean_Secure_Key = Make_Password_Toggle(E_DevEnOcean_Secure_Key, "Btn_Show_DevEnOcean_Secure_Key");
    E_DevEnOcean_Secure_RollCode = new QLineEdit(this);
    E_DevEnOcean_Secure_RollCode->setObjectName("E_DevEnOcean_Secure_RollCode");
    E_DevEnOcean_Secure_RollCode->setMaxLength(enocean::kSecureTextMaxLength);
    CB_DevEnOcean_Secure_RollCodeAlg =
        makeCombo(this, "CB_DevEnOcean_Secure_RollCodeAlg", enocean::kRollCodeAlgItems);
    CB_DevEnOcean_Secure_RollCodeTx = makeCombo(this, "CB_DevEnOcean_Secure_RollCodeTx", enocean::kRollCodeTxItems);
    CB_DevEnOcean_Secure_CMACAlg = makeCombo(this, "CB_DevEnOcean_Secure_CMACAlg", enocean::kCMACAlgItems);
    CB_DevEnOcean_Secure_DataEnc = makeCombo(this, "CB_DevEnOcean_Secure_DataEnc", enocean::kDataEncItems);
    CB_DevEnOcean_Secure_PTM = makeCombo(this, "CB_DevEnOcean_Secure_PTM", enocean::kPTMItems);
    // The order here is binding: label i and hint i are looked up from it, and Change_Form_Size
    // treats indexes 2 to 8 as the security fields.
    m_fields = {E_DevEnOcean_ID,
                CB_DevEnOcean_SecType,
                E_DevEnOcean_Secure_Key,
                E_DevEnOcean_Secure_RollCode,
                CB_DevEnOcean_Secure_RollCodeAlg,
                CB_DevEnOcean_Secure_RollCodeTx,
                CB_DevEnOcean_Secure_CMACAlg,
                CB_DevEnOcean_Secure_DataEnc,
                CB_DevEnOcean_Secure_PTM};
    const char* labelNames[Field_Count] = {"L_DevEnOcean_ID",
                                           "L_DevEnOcean_SecType",
                                           "L_DevEnOcean_Secure_Key",
                                           "L_DevEnOcean_Secure_RollCode",
                                           "L_DevEnOcean_Secure_RollCodeAlg",
                                           "L_DevEnOcean_Secure_RollCodeTx",
                                           "L_DevEnOcean_Secure_CMACAlg",
                                           "L_DevEnOcean_Secure_DataEnc",
                                           "L_DevEnOcean_Secure_PTM"};
    for (int i = 0; i < Field_Count; ++i) {
        m_labels[size_t(i)] = Make_Label(this, labelNames[i]);
        // The buddy lets a mnemonic in a caption move the focus to its field.
        m_labels[size_t(i)]->setBuddy(m_fields[size_t(i)]);
    }

    Btn_OK = Make_Button(this, "Btn_OK");
    Btn_Cancel = Make_Button(this, "Btn_Cancel");
    // Enter confirms from any field; Escape and the close box cancel.
    Set_Default_Button(Btn_OK);

    // The focus moves down the fields, then to OK and Cancel.
    for (int i = 0; i + 1 < Field_Count; ++i)
        QWidget::setTabOrder(m_fields[size_t(i)], m_fields[size_t(i) + 1]);
    QWidget::setTabOrder(m_fields.back(), Btn_OK);
    // The toggle is spliced in after the chain is built: key, then toggle, then rolling code.
    QWidget::setTabOrder(E_DevEnOcean_Secure_Key, Btn_Show_DevEnOcean_Secure_Key);
    QWidget::setTabOrder(Btn_Show_DevEnOcean_Secure_Key, E_DevEnOcean_Secure_RollCode);
    QWidget::setTabOrder(Btn_OK, Btn_Cancel);

    connect(CB_DevEnOcean_SecType, &QComboBox::currentIndexChanged, this,
            &TFEnOcean_Device::CB_DevEnOcean_SecTypeChange);
    connect(Btn_OK, &QPushButton::clicked, this, &TFEnOcean_Device::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Set_Lang runs placeFields, which sets m_width and the row geometry that Change_Form_Size
    // reads, so this order is required.
    Set_Lang();
    Change_Form_Size();
}

void TFEnOcean_Device::Set_Lang()
{
    const auto& m = m_ctx.messages();
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    for (int i = 0; i < Field_Count; ++i) {
        // Labels and hints alternate in the message table. For example, field 2 (the key) takes
        // its caption from kIdLabel + 4 and its hint from kIdHint + 4.
        m_labels[size_t(i)]->setText(qs(m[msg::kIdLabel + 2 * i]));
        m_fields[size_t(i)]->setToolTip(qs(m[msg::kIdHint + 2 * i]));
    }
    // The choices in the current language; their positions are the stored codes.
    const std::pair<QComboBox*, int> lists[] = {
        {CB_DevEnOcean_SecType, enocean::kSecureTypeMessage},
        {CB_DevEnOcean_Secure_RollCodeAlg, enocean::kRollCodeAlgMessage},
        {CB_DevEnOcean_Secure_RollCodeTx, enocean::kRollCodeTxMessage},
        {CB_DevEnOcean_Secure_CMACAlg, enocean::kCMACAlgMessage},
        {CB_DevEnOcean_Secure_DataEnc, enocean::kDataEncMessage},
        {CB_DevEnOcean_Secure_PTM, enocean::kPTMMessage}};
    // Choice i of a list takes message first + i; for example, the third PTM choice is kPTMMessage
    // + 2.
    for (const auto& [box, first] : lists)
        for (int i = 0; i < box->count(); ++i)
            box->setItemText(i, qs(m[first + i]));
    Btn_Show_DevEnOcean_Secure_Key->setToolTip(qs(m[Message_Show_Password]));
    Btn_Show_DevEnOcean_Secure_Key->setAccessibleName(qs(m[Message_Show_Password]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
    placeFields();
}

void TFEnOcean_Device::placeFields()
{
    // The width is 380 unless a caption or a choice needs more: the label
    // column takes its longest caption, the fields the longest choice.
    int labelWidth = 0;
    for (QLabel* l : m_labels)
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    // Fields are never narrower than Min_Field_Width, and rows are never shorter than 24.
    int fieldWidth = Min_Field_Width;
    int rowHeight = 24;
    for (QWidget* f : m_fields) {
        fieldWidth = std::max(fieldWidth, f->sizeHint().width());
        rowHeight = std::max(rowHeight, f->sizeHint().height());
    }
    const int fieldLeft = Margin + labelWidth + Label_Gap;
    // Example: with captions up to 120 wide and fields needing 190, fieldLeft is 16 + 120 + 10 =
    // 146 and the content needs 146 + 190 + 16 = 352. A larger Client_Width wins, and the next
    // line widens the fields to fill it.
    m_width = std::max(Client_Width, fieldLeft + fieldWidth + Margin);
    fieldWidth = m_width - fieldLeft - Margin;
    for (int i = 0; i < Field_Count; ++i) {
        // Example: with rows 24 high, row 2 starts at 72 + 2 * 30 = 132.
        const int top = First_Row_Top + i * (rowHeight + Row_Gap);
        m_labels[size_t(i)]->setGeometry(Margin, top, labelWidth, rowHeight);
        m_fields[size_t(i)]->setGeometry(fieldLeft, top, fieldWidth, rowHeight);
    }
    // The show toggle at the end of the key field.
    const QRect key = E_DevEnOcean_Secure_Key->geometry();
    const int toggle = rowHeight;
    // The key field gives up the toggle's width plus a 4 px gap. The toggle sits flush at the
    // field's former right edge, since right() + 1 equals x + width.
    E_DevEnOcean_Secure_Key->setGeometry(key.x(), key.y(), key.width() - toggle - 4, key.height());
    Btn_Show_DevEnOcean_Secure_Key->setGeometry(key.right() + 1 - toggle, key.y(), toggle, rowHeight);
    L_SW_Code->adjustSize();
    // Each button is at least 80 wide but grows with its text; they are placed in
    // Change_Form_Size.
    const int okWidth = std::max(80, Btn_OK->sizeHint().width());
    const int cancelWidth = std::max(80, Btn_Cancel->sizeHint().width());
    Btn_OK->resize(okWidth, Button_Height);
    Btn_Cancel->resize(cancelWidth, Button_Height);
}

void TFEnOcean_Device::Change_Form_Size()
{
    // The form decides the title, the description, which security fields are visible and which
    // control is the last one shown.
    const enocean::DeviceFormLayout layout = m_form->Change_Form_Size();
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[layout.Title_Message]));
    L_SW_Desc->setText(qs(m[layout.Description_Message]));
    L_SW_Desc->setGeometry(Margin, 40, m_width - 2 * Margin, L_SW_Desc->sizeHint().height());
    // The seven security fields follow the secure type; hidden ones keep their values.
    for (int k = 0; k < enocean::kSecureFieldCount; ++k) {
        // The offset of 2 skips the ID and the secure type, which are always shown.
        m_labels[size_t(k) + 2]->setVisible(layout.Visible[size_t(k)]);
        m_fields[size_t(k) + 2]->setVisible(layout.Visible[size_t(k)]);
    }
    Btn_Show_DevEnOcean_Secure_Key->setVisible(layout.Visible[size_t(enocean::SecureField::Key)]);
    // Example: when only the secure type shows, its row 1 with rows 24 high has top 102 and
    // bottom() 125, so the height is 126 + Bottom_Margin.
    QWidget* last = layout.Last == LastControl::PTM   ? CB_DevEnOcean_Secure_PTM
                    : layout.Last == LastControl::Key ? static_cast<QWidget*>(E_DevEnOcean_Secure_Key)
                                                      : CB_DevEnOcean_SecType;
    const int height = last->geometry().bottom() + 1 + Bottom_Margin;
    setFixedSize(m_width, height);
    // The buttons sit 11 px above the bottom edge and are right-aligned, with Cancel at the right
    // and OK to its left.
    const int buttonTop = height - Button_Height - 11;
    Btn_Cancel->move(m_width - Margin - Btn_Cancel->width(), buttonTop);
    Btn_OK->move(Btn_Cancel->x() - Button_Gap - Btn_OK->width(), buttonTop);
}

void TFEnOcean_Device::CB_DevEnOcean_SecTypeChange()
{
    // Only the secure type reaches the form here, so the layout follows the new choice; the other
    // controls are copied only by toForm.
    m_form->SecType = CB_DevEnOcean_SecType->currentIndex();
    Change_Form_Size();
}

void TFEnOcean_Device::FormShow()
{
    const enocean::EnOceanDeviceForm& f = *m_form;
    E_DevEnOcean_ID->setText(qs(f.ID));
    E_DevEnOcean_Secure_Key->setText(qs(f.Key));
    Btn_Show_DevEnOcean_Secure_Key->setChecked(false); // each showing starts with dots
    E_DevEnOcean_Secure_RollCode->setText(qs(f.RollCode));
    auto choose = [](QComboBox* c, int index) {
        // Blocking signals keeps CB_DevEnOcean_SecTypeChange from running while the lists are
        // filled. An out-of-range code shows no selection (-1), and toForm would then store -1.
        const QSignalBlocker block(c);
        c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
    };
    choose(CB_DevEnOcean_SecType, f.SecType);
    choose(CB_DevEnOcean_Secure_RollCodeAlg, f.RollCodeAlg);
    choose(CB_DevEnOcean_Secure_RollCodeTx, f.RollCodeTx);
    choose(CB_DevEnOcean_Secure_CMACAlg, f.CMACAlg);
    choose(CB_DevEnOcean_Secure_DataEnc, f.DataEnc);
    choose(CB_DevEnOcean_Secure_PTM, f.PTM);
    Change_Form_Size();
    E_DevEnOcean_ID->setFocus();
    E_DevEnOcean_ID->selectAll();
}

bool TFEnOcean_Device::Execute(enocean::EnOceanDeviceForm& form)
{
    // Every copy between the controls and the form goes directly into the caller's form.
    m_form = &form;
    FormShow();
    const bool ok = exec() == QDialog::Accepted;
    // Whatever the user typed stays in the form for the next use, as the
    // dialog's own fields would.
    if (!ok)
        toForm();
    return ok;
}

void TFEnOcean_Device::toForm()
{
    enocean::EnOceanDeviceForm& f = *m_form;
    f.ID = ss(E_DevEnOcean_ID->text());
    f.SecType = CB_DevEnOcean_SecType->currentIndex();
    f.Key = ss(E_DevEnOcean_Secure_Key->text());
    f.RollCode = ss(E_DevEnOcean_Secure_RollCode->text());
    f.RollCodeAlg = CB_DevEnOcean_Secure_RollCodeAlg->currentIndex();
    f.RollCodeTx = CB_DevEnOcean_Secure_RollCodeTx->currentIndex();
    f.CMACAlg = CB_DevEnOcean_Secure_CMACAlg->currentIndex();
    f.DataEnc = CB_DevEnOcean_Secure_DataEnc->currentIndex();
    f.PTM = CB_DevEnOcean_Secure_PTM->currentIndex();
}

void TFEnOcean_Device::Btn_OKClick()
{
    toForm();
    // When the check fails, the dialog stays open, and the form already holds what was typed.
    if (m_form->Check_Data_Device(m_ctx.prompter, m_ctx.messages()))
        accept();
}

} // namespace fabrello::ui
