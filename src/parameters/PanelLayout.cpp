/*
 * Holds every panel of the parameter dialog as static data. It turns that data, together with a
 * product variant and the current check-box and list states, into numbered titles, visibility, row
 * positions and panel heights. Small helpers build each PanelRow, and one build function per
 * interface family appends its panels. All_Panels caches the result, and Find_Panel looks panels
 * up in it by name. Variant_Panels picks a variant's panels and their order. Row_Visible,
 * Arrange_Rows and Move_GroupBoxs then stack the visible rows inside each panel and the visible
 * panels one under another.
 */
#include "parameters/PanelLayout.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace fabrello::parameters {
namespace {

using SV = std::string_view;

// Builds the base row. The message indices default to -1, meaning no text of its own, which the
// Modbus TCP slave rows rely on. The optional parts are layered on afterwards by the helpers
// below.
PanelRow row(SV caption, RowKind kind, std::vector<SV> fields, RowShown shown, SV designCaption,
             int captionMessage = -1, int firstHintMessage = -1)
{
    PanelRow r;
    r.caption = caption;
    r.kind = kind;
    r.fields = std::move(fields);
    r.shown = shown;
    r.designCaption = designCaption;
    r.captionMessage = captionMessage;
    r.firstHintMessage = firstHintMessage;
    return r;
}

// These helpers take the row by value and return the modified copy, so they nest, as in
// disabled(withItems(row(...), ...)).
PanelRow withItems(PanelRow r, std::vector<SV> items)
{
    r.items = std::move(items);
    return r;
}

// A maxLength of 0 means no limit. For example, withValue(r, "", 15) gives an edit that starts
// empty and accepts at most 15 characters.
PanelRow withValue(PanelRow r, SV value, int maxLength = 0)
{
    r.designValue = value;
    r.maxLength = maxLength;
    return r;
}

PanelRow disabled(PanelRow r)
{
    r.enabled = false;
    return r;
}

std::vector<SV> octets(SV prefix)
{
    // The octet edits of one address: <prefix>1 ... <prefix>4. The names live
    // in a deque, whose elements never move, so the views stay valid.
    static std::deque<std::string> names;
    // For example, "E_PN_IP" gives E_PN_IP1 to E_PN_IP4. Names from every call accumulate in the
    // one deque.
    std::vector<SV> out;
    for (int i = 1; i <= 4; ++i) {
        // char('0' + i) yields the characters '1' to '4'.
        names.push_back(std::string(prefix) + char('0' + i));
        out.push_back(names.back());
    }
    return out;
}

// Short aliases for rows that are always shown and rows that are never shown.
constexpr auto A = RowShown::Always;
constexpr auto N = RowShown::Never;

void addMqttAndEthernetPanels(std::vector<PanelDef>& p)
{
    // The four Will rows follow the Will Flag check box, and the send-time row is never shown.
    // Every row carries a caption message and a first hint message.
    p.push_back({"CP_MQTT", "4. MQTT ", {
        row("L_MQTT_Server", RowKind::Edit, {"E_MQTT_Server"}, A, "Server URL", 439, 440),
        row("L_MQTT_Server_Port", RowKind::Edit, {"E_MQTT_Server_Port"}, A, "Server Port", 441, 442),
        row("L_MQTT_Client_ID", RowKind::Edit, {"E_MQTT_Client_ID"}, A, "Client ID", 443, 444),
        row("L_MQTT_Keep_Alive", RowKind::Edit, {"E_MQTT_Keep_Alive"}, A, "Keep Alive (seconds)",
            445, 446),
        row("CB_MQTT_Clean_Session", RowKind::CheckBox, {}, A, "Clean Session", 447, 448),
        row("CB_MQTT_WillFlag", RowKind::CheckBox, {}, A, "Will Flag", 449, 450),
        row("L_MQTT_Will_TopicName", RowKind::Edit, {"E_MQTT_Will_TopicName"}, RowShown::Will_Flag,
            "Topic Name Will", 451, 452),
        row("L_MQTT_Will_Message", RowKind::Edit, {"E_MQTT_Will_Message"}, RowShown::Will_Flag,
            "Message Will", 453, 454),
        row("CB_MQTT_Will_Retained", RowKind::CheckBox, {}, RowShown::Will_Flag, "Retained Will",
            455, 456),
        withItems(row("L_MQTT_Will_QoS", RowKind::List, {"CB_MQTT_Will_QoS"}, RowShown::Will_Flag,
                      "QoS Will", 457, 458),
                  {"0", "1", "2"}),
        row("L_MQTT_Username", RowKind::Edit, {"E_MQTT_Username"}, A, "Username", 459, 460),
        row("L_MQTT_Password", RowKind::Password, {"E_MQTT_Password"}, A, "Password", 461, 462),
        row("L_MQTT_ASync_Send_Time", RowKind::Edit, {"E_MQTT_ASync_Send_Time"}, N,
            "Send Time (seconds)", 463, 464),
    }});

    // Gateway and DNS are CheckOctets rows: a check box acts as the caption, followed by four
    // octet edits. Both port rows are never shown.
    p.push_back({"CP_Ethernet", "5. Ethernet", {
        row("L_Ethernet_IP", RowKind::Octets, octets("E_Ethernet_IP"), A, "IP Address", 466, 467),
        row("L_Ethernet_SM", RowKind::Octets, octets("E_Ethernet_SM"), A, "SubNet Mask", 471, 472),
        row("CB_Ethernet_En_GAT", RowKind::CheckOctets, octets("E_Ethernet_GAT"), A, "Gateway",
            476, 477),
        row("CB_Ethernet_DNS", RowKind::CheckOctets, octets("E_Ethernet_DNS"), A, "DNS", 482, 483),
        row("L_Ethernet_TCP_Port", RowKind::Edit, {"E_Ethernet_TCP_Port"}, N, "TCP Port", 488, 489),
        row("L_Ethernet_UDP_Port", RowKind::Edit, {"E_Ethernet_UDP_Port"}, N, "UDP Port", 490, 491),
    }});
}

void addTlsAndNtpPanels(std::vector<PanelDef>& p)
{
    // The two authentication check boxes appear only when TLS is enabled. Their certificate, key
    // and password rows also need their own check box (see Row_Visible). The three RichText rows
    // take textFieldHeight in Arrange_Rows.
    p.push_back({"CP_TLS", "7. TLS (Transport Layer Security)", {
        row("CB_TLS_Enable", RowKind::CheckBox, {}, A, "Enable TLS", 493, 494),
        row("CB_TLS_En_Server_Auth", RowKind::CheckBox, {}, RowShown::TLS_Enabled,
            "Server Authentication", 495, 496),
        row("L_TLS_Server_Cert", RowKind::RichText, {"E_TLS_Server_Cert"},
            RowShown::TLS_Server_Auth, "Server Certificate", 497, 498),
        row("CB_TLS_En_Client_Auth", RowKind::CheckBox, {}, RowShown::TLS_Enabled,
            "Client Authentication", 499, 500),
        row("L_TLS_Client_Cert", RowKind::RichText, {"E_TLS_Client_Cert"},
            RowShown::TLS_Client_Auth, "Client Certificate", 501, 502),
        row("L_TLS_Client_Cert_Key", RowKind::RichText, {"E_TLS_Client_Cert_Key"},
            RowShown::TLS_Client_Auth, "Client Key", 503, 504),
        row("L_TLS_Client_Cert_Key_Pass", RowKind::Password, {"E_TLS_Client_Cert_Key_Pass"},
            RowShown::TLS_Client_Auth, "Client Key Password", 505, 506),
    }});

    // The NTP rows are always shown.
    p.push_back({"CP_NTP", "8. NTP (Network Time Protocol)", {
        row("L_NTP_Server_URL", RowKind::Edit, {"E_NTP_Server_URL"}, A, "Server URL", 508, 509),
        row("L_NTP_Poll_Time", RowKind::Edit, {"E_NTP_Poll_Time"}, A, "Poll Time (seconds)", 510,
            511),
    }});

}

// Panels of the other family members: rows and design values only.
void addModbusAndBacnetPanels(std::vector<PanelDef>& p)
{
    // These rows carry no message indices, so their captions and hints keep the design text. The
    // port edit starts at "502".
    p.push_back({"CP_Modbus_TCP_Slave", "Modbus TCP Slave", {
        row("L_MBTCP_IP", RowKind::Octets, octets("E_MBTCP_IP"), A, "IP Address"),
        row("L_MBTCP_SM", RowKind::Octets, octets("E_MBTCP_SM"), A, "SubNet Mask"),
        row("CB_MBTCP_En_GAT", RowKind::CheckOctets, octets("E_MBTCP_GAT"), A, "Gateway"),
        withValue(row("L_MBTCP_Port", RowKind::Edit, {"E_MBTCP_Port"}, A, "Port"), "502"),
    }});

    // The slave type splits the BACnet rows: IP rows show while BACnet_MSTP is false and MS/TP
    // rows while it is true. The type list and the description check box are always shown.
    constexpr auto IP = RowShown::BACnet_IP;
    constexpr auto MSTP = RowShown::BACnet_MSTP;
    p.push_back({"CP_BACnet_Slave", "BACnet Slave", {
        withItems(row("L_BACnet_Slave_Type", RowKind::List, {"CB_BACnet_Slave_Type"}, A, "Type", 659, 660),
                  {"BACnet/IP", "BACnet MS/TP"}),
        row("L_BACnet_IP", RowKind::Octets, octets("E_BACnet_IP"), IP, "IP Address", 661, 662),
        row("L_BACnet_SM", RowKind::Octets, octets("E_BACnet_SM"), IP, "SubNet Mask", 666, 667),
        row("L_BACnet_GAT", RowKind::Octets, octets("E_BACnet_GAT"), IP, "Gateway", 671, 672),
        row("L_BACnet_Port", RowKind::Edit, {"E_BACnet_Port"}, IP, "Port", 676, 677),
        withValue(row("L_BACnet_IP_Device_Name", RowKind::Edit, {"E_BACnet_IP_Device_Name"}, IP,
                      "BACnet Device Name", 678, 679),
                  "", 15),
        row("L_BACnet_Device_ID", RowKind::Edit, {"E_BACnet_Device_ID"}, IP, "Device Identifier", 680, 681),
        withItems(row("L_BACnet_Baudrate", RowKind::List, {"CB_BACnet_Baudrate"}, MSTP, "Baudrate", 682, 683),
                  {"9600", "19200", "38400", "57600", "76800", "115200"}),
        withItems(row("L_BACnet_Parity", RowKind::List, {"CB_BACnet_Parity"}, MSTP, "Parity", 684, 685),
                  {"NONE", "ODD", "EVEN"}),
        row("L_BACnet_MSTP_Device_Name", RowKind::Edit, {"E_BACnet_MSTP_Device_Name"}, MSTP,
            "BACnet Device Name", 686, 687),
        row("L_BACnet_MAC", RowKind::Edit, {"E_BACnet_MAC"}, MSTP, "MAC Address", 688, 689),
        row("L_BACnet_Max_Master", RowKind::Edit, {"E_BACnet_Max_Master"}, MSTP, "Max Master", 690, 691),
        row("L_BACnet_Max_Info_Frame", RowKind::Edit, {"E_BACnet_Max_Info_Frame"}, MSTP,
            "Max Info Frame", 692, 693),
        row("L_BACnet_Device_Instance", RowKind::Edit, {"E_BACnet_Device_Instance"}, MSTP,
            "Device Instance", 694, 695),
        row("L_BACnet_NetWork", RowKind::Edit, {"E_BACnet_NetWork"}, MSTP, "NetWork", 696, 697),
        row("CB_BACnet_Desc_32", RowKind::CheckBox, {}, A, "BACnet description up to 32 chars", 698, 699),
    }});
}

void addProfibusAndProfinetPanels(std::vector<PanelDef>& p)
{
    // The baudrate list has a single item and is shown disabled. Both byte counts start at "244".
    p.push_back({"CP_PROFIBUS", "PROFIBUS", {
        row("L_PB_ID_Device", RowKind::Edit, {"E_PB_ID_Device"}, A, "ID Device", 752, 753),
        disabled(withItems(row("L_PB_Baudrate", RowKind::List, {"CB_PB_Baudrate"}, A, "Baudrate", 754, 755),
                           {"Auto Baudrate"})),
        withValue(row("L_PB_Num_Byte_In", RowKind::Edit, {"E_PB_Num_Byte_In"}, A, "Number Byte In", 756, 757),
                  "244"),
        withValue(row("L_PB_Num_Byte_Out", RowKind::Edit, {"E_PB_Num_Byte_Out"}, A,
                      "Number Byte Out", 758, 759),
                  "244"),
    }});

    // The station name starts as "devicename1", limited to 15 characters. The Diagnostic row is a
    // check box caption with one edit.
    p.push_back({"CP_PROFINET", "PROFINET", {
        row("L_PN_IP", RowKind::Octets, octets("E_PN_IP"), A, "IP Address", 547, 548),
        row("L_PN_SM", RowKind::Octets, octets("E_PN_SM"), A, "SubNet Mask", 552, 553),
        row("L_PN_GAT", RowKind::Octets, octets("E_PN_GAT"), A, "Gateway", 557, 558),
        row("L_PN_Tunneling_Port", RowKind::Edit, {"E_PN_Tunneling_Port"}, A, "Tunneling Port", 562, 563),
        withValue(row("L_PN_Station_Name", RowKind::Edit, {"E_PN_Station_Name"}, A,
                      "Name of Station", 564, 565),
                  "devicename1", 15),
        withValue(row("L_PN_Num_Bytes_Input", RowKind::Edit, {"E_PN_Num_Bytes_Input"}, A,
                      "Number Bytes Input", 566, 567),
                  "1438"),
        withValue(row("L_PN_Num_Bytes_Output", RowKind::Edit, {"E_PN_Num_Bytes_Output"}, A,
                      "Number Bytes Output", 568, 569),
                  "1438"),
        row("CB_PN_Diagnostic", RowKind::CheckEdit, {"E_PN_Diagnostic_Address"}, A, "Diagnostic", 570, 571),
    }});
}

// The order of these calls fixes the design order of All_Panels.
std::vector<PanelDef> buildPanels()
{
    std::vector<PanelDef> p;
    addMqttAndEthernetPanels(p);
    addTlsAndNtpPanels(p);
    addModbusAndBacnetPanels(p);
    addProfibusAndProfinetPanels(p);

    // Interfaces no variant of this build shows: their controls only exist.
    for (auto [name, title] : std::initializer_list<std::pair<SV, SV>>{
             {"CP_Modbus_Slave", "Modbus Slave"},
             {"CP_Serial", "Serial"},
             {"CP_Modbus_Master", "Modbus Master"},
             {"CP_Modbus_TCP_Master", "Modbus TCP Master"},
             {"CP_BACnet_Master", "BACnet Master"},
             {"CP_CAN", "CAN"},
             {"CP_CANopen", "CANopen"},
             {"CP_DeviceNet_Master", "DeviceNet Master"},
             {"CP_DeviceNet_Slave", "DeviceNet Slave"}})
        p.push_back({name, title, {}});
    // The panels added by the loop have no rows, so Arrange_Rows gives them nothing to place.
    return p;
}

} // namespace

const std::vector<PanelDef>& All_Panels()
{
    // Built once, on the first call. Find_Panel returns pointers into this vector, and they stay
    // valid for the program's life.
    static const std::vector<PanelDef> panels = buildPanels();
    return panels;
}

// Searches linearly and returns the first panel whose name matches, or nullptr when none does.
const PanelDef* Find_Panel(std::string_view name)
{
    for (const auto& p : All_Panels())
        if (p.name == name)
            return &p;
    return nullptr;
}

// Each variant's list is built once. The int is the message index of the panel's title.
// CP_Ethernet appears in three variants, each time with message 465. A value outside the enum
// falls through the switch and throws std::invalid_argument.
const std::vector<VariantPanel>& Variant_Panels(Variant variant)
{
    static const std::vector<VariantPanel> zra = {{"CP_Modbus_TCP_Slave", 406}};
    static const std::vector<VariantPanel> zrb = {{"CP_BACnet_Slave", 658}, {"CP_Ethernet", 465}};
    static const std::vector<VariantPanel> zrc = {
        {"CP_MQTT", 438}, {"CP_Ethernet", 465}, {"CP_TLS", 492}, {"CP_NTP", 507}};
    static const std::vector<VariantPanel> zrd = {{"CP_PROFIBUS", 751}, {"CP_Ethernet", 465}};
    static const std::vector<VariantPanel> zre = {{"CP_PROFINET", 546}};
    switch (variant) {
    case Variant::ZRA: return zra;
    case Variant::ZRB: return zrb;
    case Variant::ZRC: return zrc;
    case Variant::ZRD: return zrd;
    case Variant::ZRE: return zre;
    }
    throw std::invalid_argument("unknown product variant");
}

// For example, in ZRC CP_MQTT gets "1. " plus the text of message 438 and tab order 0, and CP_NTP
// gets "4. " plus the text of message 507 and tab order 3.
std::vector<PanelTitle> Order_TAB_Panels(Variant variant, const shell::MessageTable& messages)
{
    std::vector<PanelTitle> out;
    int n = 0;
    for (const auto& vp : Variant_Panels(variant)) {
        out.push_back({vp.panel, std::to_string(n + 1) + ". " + messages.Text(vp.titleMessage), n});
        ++n;
    }
    return out;
}

// BACnet_MSTP is not set here and stays false.
PanelState Panel_State_From(const ParameterSet& values)
{
    PanelState s;
    s.Will_Flag = values.CB_MQTT_WillFlag;
    s.TLS_Enable = values.CB_TLS_Enable;
    s.TLS_Server_Auth = values.CB_TLS_En_Server_Auth;
    s.TLS_Client_Auth = values.CB_TLS_En_Client_Auth;
    return s;
}

bool Row_Visible(const PanelRow& row, const PanelState& state)
{
    switch (row.shown) {
    case RowShown::Always: return true;
    case RowShown::Never: return false;
    case RowShown::Will_Flag: return state.Will_Flag;
    case RowShown::TLS_Enabled: return state.TLS_Enable;
    // The authentication rows hang below "Enable TLS": its check box hides
    // them even when their own check box kept its state.
    case RowShown::TLS_Server_Auth: return state.TLS_Enable && state.TLS_Server_Auth;
    case RowShown::TLS_Client_Auth: return state.TLS_Enable && state.TLS_Client_Auth;
    // BACnet_IP and BACnet_MSTP are complements, so exactly one of the two row groups is visible.
    case RowShown::BACnet_IP: return !state.BACnet_MSTP;
    case RowShown::BACnet_MSTP: return state.BACnet_MSTP;
    }
    // Reached only for a value outside the enum, which is then treated as hidden.
    return false;
}

// Traced example: the first visible Edit row gets labelTop 11, fieldTop 8 and bottom 29, and the
// next label goes at 39. A CheckBox row there gets fieldTop 37 and bottom 54, and the next label
// goes at 67. A RichText row at 67 with height 100 gets fieldTop 64 and bottom 164, and the next
// label goes at 67 + 28 + 79 = 174.
std::vector<RowPlacement> Arrange_Rows(const PanelDef& panel, const PanelState& state,
                                       int textFieldHeight)
{
    std::vector<RowPlacement> out;
    int labelTop = First_Label_Top;
    for (const auto& r : panel.rows) {
        // A hidden row keeps its zeros and does not advance labelTop, so it takes no room.
        RowPlacement p{&r, Row_Visible(r, state), 0, 0, 0};
        if (p.visible) {
            p.labelTop = labelTop;
            labelTop += Row_Pitch;
            if (r.kind == RowKind::CheckBox) {
                p.fieldTop = p.labelTop - Check_Box_Raise;
                p.bottom = p.fieldTop + Check_Box_Height;
            } else if (r.kind == RowKind::RichText) {
                p.fieldTop = p.labelTop - Edit_Raise;
                p.bottom = p.fieldTop + textFieldHeight;
                // The field's extra height beyond an edit pushes every later row down by that
                // amount.
                labelTop += textFieldHeight - Edit_Height;
            } else {
                // Rows with edits or a list: the edits are the lowest controls.
                p.fieldTop = p.labelTop - Edit_Raise;
                // List, Password, Octets, CheckOctets and CheckEdit rows all end at an edit's
                // height below fieldTop.
                p.bottom = p.fieldTop + Edit_Height;
            }
        }
        out.push_back(p);
    }
    return out;
}

// For example, a last bottom of 164 with a title bar of 24 gives 164 + 24 + 12 = 200.
int Panel_Height(int lastControlBottom, int titleBarHeight)
{
    return lastControlBottom + titleBarHeight + Panel_Bottom_Margin;
}

std::vector<PanelPlacement> Move_GroupBoxs(Variant variant, const PanelState& state,
                                           int titleBarHeight, int textFieldHeight)
{
    std::vector<PanelPlacement> out;
    int top = 0;
    for (const auto& vp : Variant_Panels(variant)) {
        const PanelDef* def = Find_Panel(vp.panel);
        // Every name in Variant_Panels is a panel of All_Panels, so this lookup always finds one.
        PanelPlacement p{vp.panel, true, 0, 0, Arrange_Rows(*def, state, textFieldHeight)};
        // In ZRB the Ethernet panel follows the BACnet slave type, not a row rule.
        if (variant == Variant::ZRB && vp.panel == "CP_Ethernet")
            p.visible = state.BACnet_MSTP;
        int bottom = 0;
        // The height is taken from the lowest visible control. A panel whose rows are all hidden
        // gets bottom 0 and a height of titleBarHeight + 12.
        for (const auto& r : p.rows)
            if (r.visible)
                bottom = std::max(bottom, r.bottom);
        p.height = Panel_Height(bottom, titleBarHeight);
        // A hidden panel still gets a top and a height, but it takes no room, so the next panel
        // starts at that same top.
        p.top = top;
        if (p.visible)
            top += p.height;
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace fabrello::parameters
