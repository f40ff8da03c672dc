#pragma once
// The BACnet engineering unit chooser: shows the unit number of a table cell
// with its name and lets the user pick a unit by type and name. The unit
// names and the grouping by type live in bacnet/EngUnits.h.
#include "ui/UiContext.h"

#include <QDialog>

#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fabrello::ui {

class TFBACnet_Eng_Unit : public QDialog {
    Q_OBJECT
public:
    static constexpr int Client_Width = 548;
    static constexpr int Client_Height = 306;

    // FormCreate: the type list ("Acceleration" chosen), the texts.
    TFBACnet_Eng_Unit(UiContext& ctx, QWidget* parent);

    void Set_Lang();
    // Fills the unit list for the chosen type (kept from the last showing).
    Q_INVOKABLE void FormShow();
    // FormShow, then modal.
    int Execute();

    // A new type chosen: its units, the first one selected.
    void CB_Select_TypeSelect();
    // The chosen unit's number into E_Selected_EU, its name into Label5.
    void Btn_Select_Eng_UnitClick();

    // The chooser for one Eng. Unit cell: shows the cell's number and name,
    // and returns the text of E_Selected_EU as it stands on OK (unchecked),
    // nullopt on Cancel.
    std::optional<std::string> Choose_For_Cell(const std::string& cellText);

    // The text of E_Selected_EU.
    std::string Selected_Text() const;

private:
    UiContext& m_ctx;
    QLabel* L_SW_Desc;
    QLabel* Label1;
    QLineEdit* E_Selected_EU;
    QLabel* Label5;
    QLabel* Label2;
    QLabel* Label3;
    QComboBox* CB_Select_Type;
    QLabel* Label4;
    QComboBox* CB_Select_Unit;
    QPushButton* Btn_Select_Eng_Unit;
    QPushButton* Btn_OK;
    QPushButton* Btn_Cancel;
};

} // namespace fabrello::ui
