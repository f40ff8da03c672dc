/*
 * A chooser for one BACnet engineering unit: E_Selected_EU holds the unit number and Label5 its
 * name, while two combo boxes pick a unit by type and then by name. The type list is filled once
 * in the constructor and its choice is kept between showings; the unit list is rebuilt from the
 * type index whenever the type is chosen and at each FormShow. Choose_For_Cell is the entry point:
 * it seeds the number and name from a cell, runs the dialog modally and returns the edit's text on
 * OK. Btn_Select_Eng_UnitClick turns the two combo indexes into a unit number and writes it into
 * the edit.
 */
#include "ui/TFBACnet_Eng_Unit.h"

#include "bacnet/EngUnits.h"
#include "ui/TFBACnet_Eng_UnitMessages.h"
#include "ui/Widgets.h"
#include "ui/WindowRules.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace fabrello::ui {

namespace msg = eng_unit_msg;

TFBACnet_Eng_Unit::TFBACnet_Eng_Unit(UiContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx)
{
    setObjectName("TFBACnet_Eng_Unit");
    resize(Client_Width, Client_Height);

    QLabel* code = Make_Code_Label(this);
    L_SW_Desc = Make_Desc_Label(this);

    Label1 = Make_Label(this, "Label1");
    E_Selected_EU = new QLineEdit(this);
    E_Selected_EU->setObjectName("E_Selected_EU");
    Label1->setBuddy(E_Selected_EU);
    // Starts as "-> " and can be selected with the mouse so the unit name can be copied.
    Label5 = Make_Label(this, "Label5", "-> ");
    Label5->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    Label2 = Make_Label(this, "Label2");
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = Make_Label(this, "Label3");
    CB_Select_Type = new QComboBox(this);
    CB_Select_Type->setObjectName("CB_Select_Type");
    // The type names are the standard's groups and stay untranslated.
    for (const std::string& t : bacnet::Unit_Types())
        CB_Select_Type->addItem(qs(t));
    CB_Select_Type->setCurrentIndex(0);
    Label3->setBuddy(CB_Select_Type);
    Label4 = Make_Label(this, "Label4");
    CB_Select_Unit = new QComboBox(this);
    CB_Select_Unit->setObjectName("CB_Select_Unit");
    CB_Select_Unit->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The unit combo is at least 28 characters wide and widens further for longer names.
    CB_Select_Unit->setMinimumContentsLength(28);
    Label4->setBuddy(CB_Select_Unit);
    Btn_Select_Eng_Unit = Make_Button(this, "Btn_Select_Eng_Unit");

    auto* selected = new QHBoxLayout;
    selected->addWidget(E_Selected_EU);
    selected->addWidget(Label5, 1);
    auto* choose = new QGridLayout;
    choose->addWidget(Label3, 0, 0);
    choose->addWidget(CB_Select_Type, 0, 1);
    choose->addWidget(Label4, 1, 0);
    choose->addWidget(CB_Select_Unit, 1, 1);
    choose->setColumnStretch(1, 1);
    auto* selectRow = new QHBoxLayout;
    selectRow->addStretch();
    selectRow->addWidget(Btn_Select_Eng_Unit);

    auto* buttons = Make_Ok_Cancel_Row(this, Btn_OK, Btn_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(code);
    layout->addWidget(L_SW_Desc);
    layout->addSpacing(6);
    layout->addWidget(Label1);
    layout->addLayout(selected);
    layout->addSpacing(4);
    layout->addWidget(line);
    layout->addWidget(Label2);
    layout->addLayout(choose);
    layout->addLayout(selectRow);
    layout->addStretch();
    layout->addLayout(buttons);

    setTabOrder(E_Selected_EU, CB_Select_Type);
    setTabOrder(CB_Select_Type, CB_Select_Unit);
    setTabOrder(CB_Select_Unit, Btn_Select_Eng_Unit);
    setTabOrder(Btn_Select_Eng_Unit, Btn_OK);
    setTabOrder(Btn_OK, Btn_Cancel);

    // activated fires only on a user choice, not on setCurrentIndex, so FormShow calls
    // CB_Select_TypeSelect itself to fill the unit list.
    connect(CB_Select_Type, &QComboBox::activated, this, &TFBACnet_Eng_Unit::CB_Select_TypeSelect);
    connect(Btn_Select_Eng_Unit, &QPushButton::clicked, this, &TFBACnet_Eng_Unit::Btn_Select_Eng_UnitClick);
    // OK accepts whatever the edit holds; nothing here checks the text.
    connect(Btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(Btn_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    Set_Lang();
}

void TFBACnet_Eng_Unit::Set_Lang()
{
    const auto& m = m_ctx.messages();
    setWindowTitle(qs(m[msg::kTitle]));
    L_SW_Desc->setText(qs(m[msg::kDescription]));
    Btn_OK->setText(qs(m[msg::kOk]));
    Btn_Cancel->setText(qs(m[msg::kCancel]));
    Label1->setText(qs(m[msg::kSelectedUnit]));
    Label2->setText(qs(m[msg::kNewUnit]));
    Label3->setText(qs(m[msg::kType]));
    Label4->setText(qs(m[msg::kUnit]));
    Btn_Select_Eng_Unit->setText(qs(m[msg::kChoose]));
    Assign_Mnemonics({Btn_Select_Eng_Unit, Btn_OK, Btn_Cancel});
}

void TFBACnet_Eng_Unit::FormShow()
{
    // Rebuilding the list also resets the unit choice to the first unit of the kept type; the
    // edit's text is left as seeded.
    CB_Select_TypeSelect();
    E_Selected_EU->setFocus();
    // The whole number is selected so typing a new number replaces it.
    E_Selected_EU->selectAll();
}

int TFBACnet_Eng_Unit::Execute()
{
    FormShow();
    return exec();
}

void TFBACnet_Eng_Unit::CB_Select_TypeSelect()
{
    CB_Select_Unit->clear();
    for (const std::string& name : bacnet::Unit_Names_Of_Type(CB_Select_Type->currentIndex()))
        CB_Select_Unit->addItem(qs(name));
    // When the type has no units the index is -1, and Btn_Select_Eng_UnitClick then passes -1 to
    // Unit_Of_Choice.
    CB_Select_Unit->setCurrentIndex(CB_Select_Unit->count() > 0 ? 0 : -1);
}

void TFBACnet_Eng_Unit::Btn_Select_Eng_UnitClick()
{
    const int unit = bacnet::Unit_Of_Choice(CB_Select_Type->currentIndex(), CB_Select_Unit->currentIndex());
    E_Selected_EU->setText(QString::number(unit));
    Label5->setText(qs("-> " + bacnet::Desc_Unit(unit)));
}

std::string TFBACnet_Eng_Unit::Selected_Text() const
{
    return ss(E_Selected_EU->text());
}

std::optional<std::string> TFBACnet_Eng_Unit::Choose_For_Cell(const std::string& cellText)
{
    // Seeded before Execute, whose FormShow leaves the edit's text alone, so the cell's number is
    // what shows.
    E_Selected_EU->setText(qs(cellText));
    Label5->setText(qs(bacnet::Unit_Label(cellText)));
    // Any result other than Accepted, including the close box, counts as Cancel.
    if (Execute() != QDialog::Accepted)
        return std::nullopt;
    return Selected_Text();
}

} // namespace fabrello::ui
