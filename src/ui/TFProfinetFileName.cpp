/*
 * Builds the dialog that names the PROFINET GSDML file from three parts: a framed fixed first
 * part, an edit for the user part, and a framed second part made from a local date. The
 * constructor fills both fixed parts once, taking the current local time for the second;
 * Set_Start_Date can replace that date text afterwards. FormShow only focuses and selects the user
 * text, so what the user typed survives from one showing to the next. Btn_OKClick composes
 * Name_File_XML from the typed text and the date text as shown, then accepts; Cancel leaves
 * Name_File_XML untouched.
 */
#include "ui/TFProfinetFileName.h"

#include "fieldbus/GsdmlExport.h"
#include "ui/TFProfinetFileNameMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace msg = profinet_file_msg;

namespace {

// The current local calendar time. t starts value-initialised so every field is defined, and
// localtime_r writes into this caller-owned struct rather than a shared static buffer.
std::tm localNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

// A fixed part of the name: shown as a framed, selectable text.
QLabel* fixedPart(QWidget* parent, const char* name)
{
    QLabel* l = Make_Label(parent, name);
    // The sunken panel frame sets the fixed parts apart from plain captions. Mouse selection lets
    // the user copy the text, but it still cannot be edited.
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->setMargin(3);
    return l;
}

} // namespace

TFProfinetFileName::TFProfinetFileName(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFProfinetFileName");
    resize(Client_Width, Client_Height);

    QLabel* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);
    Label1 = Make_Label(this, "Label1");
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Label2 = Make_Label(this, "Label2");
    L_XML_Fix1 = fixedPart(this, "L_XML_Fix1");
    L_XML_Fix1->setText(qs(fieldbus::Gsdml_Fixed_Part_1));
    Label4 = Make_Label(this, "Label4");
    E_XML_User = new QLineEdit(this);
    E_XML_User->setObjectName("E_XML_User");
    E_XML_User->setMinimumWidth(120);
    // The buddy makes the mnemonic in Label4's text move the focus into the user-part edit.
    Label4->setBuddy(E_XML_User);
    Label5 = Make_Label(this, "Label5");
    L_XML_Fix2 = fixedPart(this, "L_XML_Fix2");
    // The date is taken here, once per dialog object and not at each showing. It stays the
    // construction date unless Set_Start_Date replaces it.
    Set_Start_Date(localNow());

    auto* name = new QGridLayout;
    name->addWidget(Label2, 0, 0);
    name->addWidget(L_XML_Fix1, 1, 0);
    name->addWidget(Label4, 0, 1);
    name->addWidget(E_XML_User, 1, 1);
    name->addWidget(Label5, 0, 2);
    name->addWidget(L_XML_Fix2, 1, 2);
    // Only the user-part column takes extra width, so the two fixed parts keep their natural
    // widths.
    name->setColumnStretch(1, 1);

    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addLayout(name);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(Btn_OK, &QPushButton::clicked, this, &TFProfinetFileName::Btn_OKClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This runs last because it sets texts on widgets that must already exist, including the
    // buttons made by Make_Ok_Cancel_Row.
    Set_Lang();
}

void TFProfinetFileName::Set_Start_Date(const std::tm& localTime)
{
    L_XML_Fix2->setText(qs(fieldbus::Gsdml_Fixed_Part_2(localTime)));
}

void TFProfinetFileName::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Label1->setText(qs(m[msg::kFileName]));
    Label2->setText(qs(m[msg::kFixedPart]));
    Label4->setText(qs(m[msg::kUserPart]));
    Label5->setText(qs(m[msg::kFixedPart2]));
    E_XML_User->setToolTip(qs(m[msg::kUserPartHint]));
    Btn_OK->setToolTip(qs(m[msg::kOkHint]));
    Btn_Cancel->setToolTip(qs(m[msg::kCancelHint]));
    Assign_Mnemonics({Btn_OK, Btn_Cancel});
}

void TFProfinetFileName::FormShow()
{
    // The user part stays as the user left it.
    E_XML_User->setFocus();
    // Selecting everything lets typing replace the kept user part while it stays visible.
    E_XML_User->selectAll();
}

int TFProfinetFileName::Execute()
{
    FormShow();
    return exec();
}

void TFProfinetFileName::Btn_OKClick()
{
    // The name is built from what the controls show at OK time, so a date set by Set_Start_Date is
    // the one used. ss turns each QString into the std::string that Compose_Gsdml_Name takes.
    Name_File_XML = fieldbus::Compose_Gsdml_Name(ss(E_XML_User->text()), ss(L_XML_Fix2->text()));
    accept();
}

} // namespace fabrello::ui
