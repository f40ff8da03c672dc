/*
 * Edits one EnOcean variable form through five cascading combo boxes (three for the EEP, two for
 * the variable), a position field and a bit-start box. The form holds all the state. Each box
 * choice goes to the form's Choose, and mirror() then copies every box's items, index, placeholder
 * and enabled flag back from the form. m_mirroring is raised while mirror() runs so its own
 * changes are not reported back as choices. Execute points the dialog at the caller's form,
 * refreshes it and runs it modally; OK accepts only once the form's Check_Data passes. Before
 * Set_Form, the dialog shows its own form, built from the catalogue.
 */
#include "ui/TFEnOcean_Variable.h"

#include "ui/TFEnOcean_VariableMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace fabrello::ui {

namespace msg = enocean_variable_msg;

using enocean::VarBox;

namespace {

// Pixel spacing used when the constructor and placeFields place the controls.
constexpr int Margin = 16;
constexpr int Label_Gap = 10;
constexpr int Row_Gap = 6;
constexpr int Heading_Gap = 10;
constexpr int Button_Height = 28;
constexpr int Button_Gap = 6;

// A bold label for the two section headings; Set_Lang gives it its text.
QLabel* heading(QWidget* parent, const char* name)
{
    QLabel* l = Make_Label(parent, name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TFEnOcean_Variable::TFEnOcean_Variable(UiContext& ctx, const enocean::TCatalog_EnOcean& catalog, QWidget* parent)
    : QDialog(parent), m_ctx(ctx), m_ownForm(catalog)
{
    setObjectName("TFEnOcean_Variable");
    L_SW_Code = Make_Code_Label(this);
    L_SW_Code->move(Margin, 4);
    L_SW_Desc = Make_Desc_Label(this);
    L_EEP = heading(this, "L_EEP");
    L_Variable = heading(this, "L_Variable");

    // The order must follow the VarBox numbering, because index i is cast to VarBox(i). m_boxes
    // and m_fields slots 0 to 4 are these boxes, slot 5 is the position and slot 6 is the bit
    // start. Labels, hints, tab order and placement all rely on that order.
    const char* boxNames[enocean::kVarBoxCount] = {"CB_EEP_Rorg", "CB_EEP_Func", "CB_EEP_Type", "CB_Var_Case",
                                                   "CB_Var_Variable"};
    for (int i = 0; i < enocean::kVarBoxCount; ++i) {
        auto* c = new QComboBox(this);
        c->setObjectName(boxNames[i]);
        // Catalogue titles can be long: the box keeps its width and its list
        // opens as wide as its longest entry.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(10);
        m_boxes[size_t(i)] = c;
        m_fields[size_t(i)] = c;
        // Each lambda captures its own index, so every box reports its own VarBox. During
        // mirror(), clear, addItems and setCurrentIndex also fire this signal. The m_mirroring
        // test stops those changes from re-entering Choose and mirror.
        connect(c, &QComboBox::currentIndexChanged, this, [this, i](int index) {
            if (!m_mirroring)
                CB_EEP_Var_Change(VarBox(i), index);
        });
    }
    E_Var_Position = new QLineEdit(this);
    E_Var_Position->setObjectName("E_Var_Position");
    CB_Var_BitStart = new QComboBox(this);
    CB_Var_BitStart->setObjectName("CB_Var_BitStart");
    // The bit-start list is filled once here; mirror() only sets its index and enabled state.
    for (const char* item : enocean::kBitStartItems)
        CB_Var_BitStart->addItem(QString::fromLatin1(item));
    m_fields[5] = E_Var_Position;
    m_fields[6] = CB_Var_BitStart;
    const char* labelNames[7] = {"L_EEP_RORG",   "L_EEP_FUNC",     "L_EEP_TYPE",    "L_Var_CASE",
                                 "L_Var_Variable", "L_Var_Position", "L_Var_BitStart"};
    for (int i = 0; i < 7; ++i) {
        m_labels[size_t(i)] = Make_Label(this, labelNames[i]);
        // Each label is made the buddy of the field in the same slot.
        m_labels[size_t(i)]->setBuddy(m_fields[size_t(i)]);
    }
    // Typing goes into the form at once. The guard skips the setText that mirror() makes.
    connect(E_Var_Position, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_mirroring)
            m_form->Position = ss(text);
    });

    Btn_OK = Make_Button(this, "Btn_OK");
    Btn_Cancel = Make_Button(this, "Btn_Cancel");
    // Enter confirms from any field; Escape and the close box cancel.
    Set_Default_Button(Btn_OK);
    // Tab moves through the fields in slot order (0 to 6), then to OK, then to Cancel.
    for (int i = 0; i + 1 < 7; ++i)
        QWidget::setTabOrder(m_fields[size_t(i)], m_fields[size_t(i) + 1]);
    QWidget::setTabOrder(m_fields.back(), Btn_OK);
    QWidget::setTabOrder(Btn_OK, Btn_Cancel);
    connect(Btn_OK, &QPushButton::clicked, this, &TFEnOcean_Variable::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Fixed size, because placeFields computes every geometry from Client_Width and Client_Height.
    setFixedSize(Client_Width, Client_Height);
    // Set_Lang must come first: it ends with placeFields, which measures the label texts it sets.
    Set_Lang();
    m_form->FormShow();
    mirror();
}

void TFEnOcean_Variable::Set_Lang()
{
    const auto& m = m_ctx.messages();
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    L_EEP->setText(qs(m[msg::kEepHeading]));
    L_Variable->setText(qs(m[msg::kVariableHeading]));
    // Label and hint pairs: RORG, FUNC and TYPE, then case, variable, position and bit start.
    for (int i = 0; i < 7; ++i) {
        // Two message indexes per row, a label and then its hint. For example, i = 1 (FUNC) gives
        // 1113 and 1114, i = 4 (variable) gives 1120 and 1121, and i = 6 (bit start) gives 1124
        // and 1125.
        const int first = i < 3 ? msg::kRorgLabel + 2 * i : msg::kCaseLabel + 2 * (i - 3);
        m_labels[size_t(i)]->setText(qs(m[first]));
        const QString hint = qs(m[first + 1]).trimmed();
        m_fields[size_t(i)]->setToolTip(hint);
    }
    // The title and description indexes come from the form's current mode.
    setWindowTitle(qs(m[m_form->Title_Message()]));
    L_SW_Desc->setText(qs(m[m_form->Description_Message()]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
    placeFields();
}

void TFEnOcean_Variable::placeFields()
{
    // All labels share one column as wide as the widest label. Rows are at least 24 px high, or as
    // tall as the tallest field's size hint.
    int labelWidth = 0;
    for (QLabel* l : m_labels)
        labelWidth = std::max(labelWidth, l->sizeHint().width());
    int rowHeight = 24;
    for (QWidget* f : m_fields)
        rowHeight = std::max(rowHeight, f->sizeHint().height());
    // For example, if the widest label is 90 px, fields start at 16 + 90 + 10 = 116 and are 460 -
    // 116 - 16 = 328 px wide.
    const int fieldLeft = Margin + labelWidth + Label_Gap;
    const int fieldWidth = Client_Width - fieldLeft - Margin;
    L_SW_Code->adjustSize();
    L_SW_Desc->setGeometry(Margin, 40, Client_Width - 2 * Margin, L_SW_Desc->sizeHint().height());
    int top = 70;
    auto placeHeading = [&](QLabel* l) {
        l->setGeometry(Margin, top, Client_Width - 2 * Margin, l->sizeHint().height());
        top += l->sizeHint().height() + 4;
    };
    placeHeading(L_EEP);
    for (int i = 0; i < 7; ++i) {
        // The Variable heading goes before row 3 (case), with an extra Heading_Gap above it.
        if (i == 3) {
            top += Heading_Gap;
            placeHeading(L_Variable);
        }
        m_labels[size_t(i)]->setGeometry(Margin, top, labelWidth, rowHeight);
        // Position and bit start need only a short field.
        const int width = i < 5 ? fieldWidth : std::min(fieldWidth, 120);
        m_fields[size_t(i)]->setGeometry(fieldLeft, top, width, rowHeight);
        top += rowHeight + Row_Gap;
    }
    const int okWidth = std::max(80, Btn_OK->sizeHint().width());
    const int cancelWidth = std::max(80, Btn_Cancel->sizeHint().width());
    // 390 - 28 - 11 = 351. Cancel sits against the right margin, and OK sits Button_Gap to its
    // left.
    const int buttonTop = Client_Height - Button_Height - 11;
    Btn_Cancel->setGeometry(Client_Width - Margin - cancelWidth, buttonTop, cancelWidth, Button_Height);
    Btn_OK->setGeometry(Btn_Cancel->x() - Button_Gap - okWidth, buttonTop, okWidth, Button_Height);
}

void TFEnOcean_Variable::mirror()
{
    m_mirroring = true;
    const enocean::EnOceanVariableForm& f = *m_form;
    for (int i = 0; i < enocean::kVarBoxCount; ++i) {
        QComboBox* c = m_boxes[size_t(i)];
        const enocean::VarBoxState& s = f.Box(VarBox(i));
        // A box is refilled only when the form's list differs from the one last shown. This avoids
        // clearing it, which resets its index, on every cascade step.
        if (m_shownItems[size_t(i)] != s.Items) {
            c->clear();
            QStringList items;
            items.reserve(qsizetype(s.Items.size()));
            for (const auto& item : s.Items)
                items << qs(item);
            c->addItems(items);
            m_shownItems[size_t(i)] = s.Items;
            // The popup is at least as wide as the box, or as its widest entry plus 24 px.
            c->view()->setMinimumWidth(std::max(c->width(), c->view()->sizeHintForColumn(0) + 24));
        }
        c->setCurrentIndex(s.Index);
        c->setPlaceholderText(qs(s.Placeholder));
        c->setEnabled(s.Enabled);
    }
    // setText runs only when the text differs, so an unchanged field keeps its cursor.
    if (E_Var_Position->text() != qs(f.Position))
        E_Var_Position->setText(qs(f.Position));
    E_Var_Position->setEnabled(f.Position_Enabled);
    CB_Var_BitStart->setCurrentIndex(f.BitStart);
    CB_Var_BitStart->setEnabled(f.BitStart_Enabled);
    m_mirroring = false;
}

void TFEnOcean_Variable::FormShow()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[m_form->Title_Message()]));
    L_SW_Desc->setText(qs(m[m_form->Description_Message()]));
    mirror();
    // The focus starts on the first box the user can change.
    for (QWidget* w : m_fields) {
        if (w->isEnabled()) {
            w->setFocus();
            break;
        }
    }
}

void TFEnOcean_Variable::CB_EEP_Var_Change(VarBox box, int index)
{
    // A choice can refill, clear or disable later boxes, so all controls are mirrored, not just
    // this box.
    m_form->Choose(box, index);
    mirror();
}

bool TFEnOcean_Variable::Execute(enocean::EnOceanVariableForm& form)
{
    // The form must be set before FormShow so the controls show the caller's form.
    Set_Form(form);
    FormShow();
    return exec() == QDialog::Accepted;
}

void TFEnOcean_Variable::Btn_OKClick()
{
    // The position is written once more before the check. Check_Data reports problems through the
    // prompter; on failure the dialog stays open.
    m_form->Position = ss(E_Var_Position->text());
    if (m_form->Check_Data(m_ctx.prompter, m_ctx.messages()))
        accept();
}

} // namespace fabrello::ui
