#pragma once
// The panels of the parameter dialog for every member of the product family,
// as data: which panels a variant shows and in which order, their numbered
// titles, the rows of each panel, which rows are visible for the current
// check-box and list states, and the resulting row positions and panel
// heights. The dialog only applies the result to its controls.
#include "parameters/ParameterSet.h"

#include "shell/MessageTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace fabrello::parameters {

enum class Variant { ZRA, ZRB, ZRC, ZRD, ZRE };

// The family member this program is built for.
inline constexpr Variant Build_Variant = Variant::ZRC;

// Geometry inside a panel body. Rows are Row_Pitch apart; an edit (and a
// list) stands Edit_Raise pixels above its label's top, a check box
// Check_Box_Raise pixels.
inline constexpr int Row_Pitch = 28;
inline constexpr int First_Label_Top = 11;
inline constexpr int Edit_Raise = 3;
inline constexpr int Edit_Height = 21;
inline constexpr int Check_Box_Raise = 2;
inline constexpr int Check_Box_Height = 17;
inline constexpr int Panel_Bottom_Margin = 12;
inline constexpr int Default_Title_Bar_Height = 24;
// A multi-line text row (a certificate, a key) is as much taller than an edit
// row as its field is taller than an edit: at least this, about six lines;
// the dialog gives it more when it has room to spare.
inline constexpr int Text_Field_Height = 100;

// The client size of the dialog: the width is fixed, the height is the size
// at creation.
inline constexpr int Dialog_Client_Width = 460;
inline constexpr int Dialog_Client_Height = 700;

// When a row is visible.
enum class RowShown {
    Always,
    Never,
    Will_Flag,        // "Will Flag" checked
    TLS_Enabled,      // "Enable TLS" checked
    TLS_Server_Auth,  // "Enable TLS" and "Server Authentication" checked
    TLS_Client_Auth,  // "Enable TLS" and "Client Authentication" checked
    BACnet_IP,        // BACnet slave type "BACnet/IP"
    BACnet_MSTP       // BACnet slave type "BACnet MS/TP"
};

// What a row holds besides its caption.
enum class RowKind {
    Edit,          // label + one edit
    RichText,      // label + one multi-line text
    Password,      // label + one edit that shows dots, with a toggle to show the text
    Octets,        // label + four octet edits
    List,          // label + one drop-down list
    CheckBox,      // a check box that is its own caption
    CheckOctets,   // a check box as caption + four octet edits
    CheckEdit      // a check box as caption + one edit
};

struct PanelRow {
    std::string_view caption;             // objectName of the row's label or check box
    RowKind kind = RowKind::Edit;
    std::vector<std::string_view> fields; // objectNames of the row's edits/lists, left to right
    RowShown shown = RowShown::Always;
    std::string_view designCaption;       // caption before Set_Lang runs
    // Set_Lang: the caption gets captionMessage; then the check box (when the
    // caption is one) and each field get the hints firstHintMessage,
    // firstHintMessage + 1, ... in that order. -1: the row has no text of its own.
    int captionMessage = -1;
    int firstHintMessage = -1;
    std::vector<std::string_view> items;  // list items of a List row
    std::string_view designValue;         // initial text of the row's edit
    int maxLength = 0;                    // 0: no limit
    bool enabled = true;                  // false: the row's fields are shown disabled

    bool captionIsCheckBox() const
    {
        return kind == RowKind::CheckBox || kind == RowKind::CheckOctets
               || kind == RowKind::CheckEdit;
    }
};

struct PanelDef {
    std::string_view name;         // objectName (CP_...)
    std::string_view designTitle;  // title before Order_TAB_Panels runs
    std::vector<PanelRow> rows;    // in screen order
};

// Every panel of the form, in design order; the dialog hides them all at creation.
const std::vector<PanelDef>& All_Panels();
const PanelDef* Find_Panel(std::string_view name);

// One panel of a variant's row of the panel table.
struct VariantPanel {
    std::string_view panel;
    int titleMessage;
};
// The panels a variant shows, top to bottom.
const std::vector<VariantPanel>& Variant_Panels(Variant variant);

struct PanelTitle {
    std::string_view panel;
    std::string title;  // "n. " + the message text
    int tabOrder;       // 0, 1, 2, ... top to bottom
};

// What Order_TAB_Panels applies at creation: the variant's panels in order,
// each with its numbered title and tab order. Titles are taken from the
// table once; a later language change does not renumber or retitle them.
std::vector<PanelTitle> Order_TAB_Panels(Variant variant, const shell::MessageTable& messages);

// The check-box and list states the show/hide rules depend on.
struct PanelState {
    bool Will_Flag = false;
    bool TLS_Enable = false;
    bool TLS_Server_Auth = false;
    bool TLS_Client_Auth = false;
    bool BACnet_MSTP = false;  // BACnet slave type: false "BACnet/IP", true "BACnet MS/TP"
};

// The states of this build's rules as the dialog's controls hold them.
PanelState Panel_State_From(const ParameterSet& values);

bool Row_Visible(const PanelRow& row, const PanelState& state);

struct RowPlacement {
    const PanelRow* row;
    bool visible;
    int labelTop;  // top of the caption label (hidden rows: 0)
    int fieldTop;  // top of the row's edits/lists (check box rows: of the check box)
    int bottom;    // bottom edge of the row's lowest control
};

struct PanelPlacement {
    std::string_view panel;
    bool visible;
    int top;     // within the panel stack; each visible panel starts where the previous ends
    int height;  // last visible control's bottom + title bar + Panel_Bottom_Margin
    std::vector<RowPlacement> rows;
};

// Visible rows stacked one Row_Pitch apart from the top of a panel body, a
// multi-line text row taller by its field's height ('textFieldHeight') less
// an edit's; hidden rows take no room.
std::vector<RowPlacement> Arrange_Rows(const PanelDef& panel, const PanelState& state,
                                       int textFieldHeight = Text_Field_Height);

// A panel's height from the bottom edge of its last visible control.
int Panel_Height(int lastControlBottom, int titleBarHeight);

// What Move_GroupBoxs applies: for each panel of the variant, in order, its
// visibility, its rows and its height. In ZRB the Ethernet panel is visible
// only while the BACnet slave type is "BACnet MS/TP".
std::vector<PanelPlacement> Move_GroupBoxs(Variant variant, const PanelState& state,
                                           int titleBarHeight = Default_Title_Bar_Height,
                                           int textFieldHeight = Text_Field_Height);

} // namespace fabrello::parameters
