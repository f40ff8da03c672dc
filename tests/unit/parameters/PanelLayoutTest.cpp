// The panels of the parameter dialog: order and titles per variant, visible
// rows for the check-box states, row positions and panel heights.
#include "parameters/PanelLayout.h"

#include <gtest/gtest.h>

#include <set>

using namespace fabrello;
using namespace fabrello::parameters;

namespace {

// Returns one table shared by every test that calls messages(). A function-local static is built
// once, on first use. A test that needs other texts builds its own table instead, as the title
// test does, so this one always keeps the default messages.
const shell::MessageTable& messages()
{
    static shell::MessageTable table = [] {
        shell::MessageTable t;
        t.Load_Default_Messages();
        return t;
    }();
    return table;
}

// Searches the placements in order and returns a copy of the first one whose panel name matches. A
// missing panel throws, so gtest fails that test rather than reading a default or empty placement.
PanelPlacement placed(const std::vector<PanelPlacement>& all, std::string_view name)
{
    for (const auto& p : all)
        if (p.panel == name)
            return p;
    throw std::runtime_error("panel not placed: " + std::string(name));
}

// Only rows whose visible flag is set contribute, and they keep their order in p.rows. Comparing
// the result to a list therefore checks both which rows show and the order they appear in.
std::vector<std::string> visibleCaptions(const PanelPlacement& p)
{
    std::vector<std::string> out;
    for (const auto& r : p.rows)
        if (r.visible)
            out.push_back(std::string(r.row->designCaption));
    return out;
}

// Bottom of row k (0-based) when it holds edits, and when it is only a check box.
int editBottom(int k)
{
    // Worked values: k = 0 gives 11 - 3 + 21 = 29, and k = 7 gives 11 + 196 - 3 + 21 = 225. Each
    // further row adds 28.
    return 11 + 28 * k - 3 + 21;
}
int checkBoxBottom(int k)
{
    // Worked values: k = 0 gives 11 - 2 + 17 = 26, and k = 3 gives 11 + 84 - 2 + 17 = 110. This is
    // always 3 less than editBottom for the same k.
    return 11 + 28 * k - 2 + 17;
}

} // namespace

TEST(PanelOrder, EachVariantShowsItsPanelsNumberedInOrder)
{
    struct Case {
        Variant variant;
        std::vector<std::pair<std::string, std::string>> panels;
    };
    const Case cases[] = {
        {Variant::ZRC,
         {{"CP_MQTT", "1. MQTT "},
          {"CP_Ethernet", "2. Ethernet"},
          {"CP_TLS", "3. TLS (Transport Layer Security)"},
          {"CP_NTP", "4. NTP (Network Time Protocol)"}}},
        {Variant::ZRA, {{"CP_Modbus_TCP_Slave", "1. Modbus TCP Slave"}}},
        {Variant::ZRB, {{"CP_BACnet_Slave", "1. BACnet Slave"}, {"CP_Ethernet", "2. Ethernet"}}},
        {Variant::ZRD, {{"CP_PROFIBUS", "1. PROFIBUS"}, {"CP_Ethernet", "2. Ethernet"}}},
        {Variant::ZRE, {{"CP_PROFINET", "1. PROFINET"}}},
    };
    for (const auto& c : cases) {
        auto titles = Order_TAB_Panels(c.variant, messages());
        // ASSERT stops this test when the counts differ, so the loop below never indexes past the
        // end of c.panels.
        ASSERT_EQ(titles.size(), c.panels.size());
        for (size_t i = 0; i < titles.size(); ++i) {
            EXPECT_EQ(titles[i].panel, c.panels[i].first);
            EXPECT_EQ(titles[i].title, c.panels[i].second);
            // The title numbers count from 1, but tabOrder counts from 0 and equals the panel's
            // position in the returned list.
            EXPECT_EQ(titles[i].tabOrder, int(i));
        }
    }
    // The build variant must be ZRC, whose panels are the ones checked most closely in the tests
    // below.
    EXPECT_EQ(Build_Variant, Variant::ZRC);
}

TEST(PanelOrder, TitlesComeFromTheTableInForceAtCreation)
{
    shell::MessageTable t;
    t.Load_Default_Messages();
    // Only message 438 is changed, and the first ZRC title follows it. This shows the titles are
    // read from the table passed in, with the "1. " prefix added in front.
    t.Set(438, "MQTT-Broker");
    EXPECT_EQ(Order_TAB_Panels(Variant::ZRC, t)[0].title, "1. MQTT-Broker");
}

TEST(PanelRows, MqttPanelShowsTheWillRowsOnlyWithWillFlag)
{
    PanelState off;
    PanelState on;
    on.Will_Flag = true;
    // A default PanelState has Will_Flag off. Without it, the four Will rows are hidden and
    // Username moves up into their space.
    const auto without = placed(Move_GroupBoxs(Variant::ZRC, off), "CP_MQTT");
    const auto with = placed(Move_GroupBoxs(Variant::ZRC, on), "CP_MQTT");
    EXPECT_EQ(visibleCaptions(without),
              (std::vector<std::string>{"Server URL", "Server Port", "Client ID",
                                        "Keep Alive (seconds)", "Clean Session", "Will Flag",
                                        "Username", "Password"}));
    EXPECT_EQ(visibleCaptions(with),
              (std::vector<std::string>{"Server URL", "Server Port", "Client ID",
                                        "Keep Alive (seconds)", "Clean Session", "Will Flag",
                                        "Topic Name Will", "Message Will", "Retained Will",
                                        "QoS Will", "Username", "Password"}));
    // Username takes the place of "Topic Name Will", or follows "QoS Will".
    auto rowTop = [](const PanelPlacement& p, std::string_view caption) {
        for (const auto& r : p.rows)
            if (r.row->caption == caption)
                return r.labelTop;
        return -1;
    };
    EXPECT_EQ(rowTop(without, "L_MQTT_Username"), rowTop(with, "L_MQTT_Will_TopicName"));
    EXPECT_EQ(rowTop(with, "L_MQTT_Username"), rowTop(with, "L_MQTT_Will_QoS") + Row_Pitch);
    EXPECT_EQ(rowTop(with, "L_MQTT_Password"), rowTop(with, "L_MQTT_Username") + Row_Pitch);
    // Eight visible rows means the last one has index 7, giving editBottom(7) = 225. The panel
    // height adds the title bar and 12 more.
    EXPECT_EQ(without.height, editBottom(7) + Default_Title_Bar_Height + 12);
    // With twelve visible rows the last index is 11, so editBottom(11) = 11 + 308 - 3 + 21 = 337.
    EXPECT_EQ(with.height, editBottom(11) + Default_Title_Bar_Height + 12);
    EXPECT_LT(without.height, with.height);
}

TEST(PanelRows, TlsPanelFollowsItsThreeCheckBoxes)
{
    struct Case {
        bool enable, server, client;
        std::vector<std::string> rows;
        int lastBottom;
    };
    // Each certificate or key row above the last row pushes it down by the
    // text field's height less an edit's.
    const int text = Text_Field_Height - 21;
    const std::vector<std::string> none = {"Enable TLS"};
    // The expected bottom uses checkBoxBottom when the last visible row is a check box and
    // editBottom when it is Client Key Password. The index is the number of visible rows less one.
    const Case cases[] = {
        {false, false, false, none, checkBoxBottom(0)},
        // The authentication boxes keep their state but hide with "Enable TLS".
        {false, true, true, none, checkBoxBottom(0)},
        {true, false, false,
         {"Enable TLS", "Server Authentication", "Client Authentication"}, checkBoxBottom(2)},
        {true, true, false,
         {"Enable TLS", "Server Authentication", "Server Certificate", "Client Authentication"},
         checkBoxBottom(3) + text},
        {true, false, true,
         {"Enable TLS", "Server Authentication", "Client Authentication", "Client Certificate",
          "Client Key", "Client Key Password"},
         editBottom(5) + 2 * text},
        {true, true, true,
         {"Enable TLS", "Server Authentication", "Server Certificate", "Client Authentication",
          "Client Certificate", "Client Key", "Client Key Password"},
         editBottom(6) + 3 * text},
    };
    for (const auto& c : cases) {
        PanelState s;
        s.TLS_Enable = c.enable;
        s.TLS_Server_Auth = c.server;
        s.TLS_Client_Auth = c.client;
        // The third argument replaces the default title bar height, so every expected height here
        // is lastBottom + 30 + 12.
        const auto tls = placed(Move_GroupBoxs(Variant::ZRC, s, 30), "CP_TLS");
        EXPECT_EQ(visibleCaptions(tls), c.rows) << c.enable << c.server << c.client;
        EXPECT_EQ(tls.height, c.lastBottom + 30 + 12) << c.enable << c.server << c.client;
    }

    // Taller text fields: the certificate is as tall as asked and the rows
    // below it move down by as much.
    PanelState s;
    s.TLS_Enable = s.TLS_Server_Auth = true;
    // The fourth argument sets the height of the text fields.
    const auto tall = placed(Move_GroupBoxs(Variant::ZRC, s, 30, 180), "CP_TLS");
    // In this state, rows[2] and rows[3] are Server Certificate and Client Authentication. These
    // indices count every row of the panel, in the order the fully enabled case lists them.
    EXPECT_EQ(tall.rows[2].bottom - tall.rows[2].fieldTop, 180);
    // The row below moves by the usual 28 plus the extra height of the tall field: 28 + 180 - 21 =
    // 187.
    EXPECT_EQ(tall.rows[3].labelTop, tall.rows[2].labelTop + 28 + 180 - 21);
    // The result is 110 + 159 + 30 + 12 = 311.
    EXPECT_EQ(tall.height, checkBoxBottom(3) + 180 - 21 + 30 + 12);
}

TEST(PanelRows, EthernetAndNtpPanelsAreFixed)
{
    for (bool gateway : {false, true}) {
        ParameterSet v;
        // The gateway and DNS check boxes are turned on and off together. The visible rows and the
        // heights must come out the same for both states.
        v.CB_Ethernet_En_GAT = gateway;
        v.CB_Ethernet_DNS = gateway;
        // Panel_State_From derives the layout state from saved values. Here it turns those values
        // into the flags that Move_GroupBoxs reads.
        auto all = Move_GroupBoxs(Variant::ZRC, Panel_State_From(v));
        const auto& eth = placed(all, "CP_Ethernet");
        EXPECT_EQ(visibleCaptions(eth),
                  (std::vector<std::string>{"IP Address", "SubNet Mask", "Gateway", "DNS"}));
        EXPECT_EQ(eth.height, editBottom(3) + Default_Title_Bar_Height + 12);
        const auto& ntp = placed(all, "CP_NTP");
        EXPECT_EQ(visibleCaptions(ntp), (std::vector<std::string>{"Server URL", "Poll Time (seconds)"}));
        EXPECT_EQ(ntp.height, editBottom(1) + Default_Title_Bar_Height + 12);
    }
}

TEST(PanelRows, PanelsStackFromTheTopInOrder)
{
    ParameterSet v;
    // The Will and TLS rows are switched on to make the MQTT and TLS panels taller. The stacking
    // rule below must still hold for these heights.
    v.CB_MQTT_WillFlag = true;
    v.CB_TLS_Enable = true;
    auto all = Move_GroupBoxs(Variant::ZRC, Panel_State_From(v));
    ASSERT_EQ(all.size(), 4u);
    int top = 0;
    for (const auto& p : all) {
        EXPECT_TRUE(p.visible);
        EXPECT_EQ(p.top, top) << p.panel;
        // Each panel's top must equal the sum of the heights of the panels before it, starting at
        // 0, with no gap between panels.
        top += p.height;
    }
}

TEST(PanelRows, BacnetSlaveTypeSwapsItsRowsAndTheEthernetPanel)
{
    PanelState ip;
    PanelState mstp;
    // A default PanelState selects the IP type. Setting BACnet_MSTP swaps in the serial rows.
    mstp.BACnet_MSTP = true;
    auto withIp = Move_GroupBoxs(Variant::ZRB, ip);
    auto withMstp = Move_GroupBoxs(Variant::ZRB, mstp);
    EXPECT_EQ(visibleCaptions(placed(withIp, "CP_BACnet_Slave")),
              (std::vector<std::string>{"Type", "IP Address", "SubNet Mask", "Gateway", "Port",
                                        "BACnet Device Name", "Device Identifier",
                                        "BACnet description up to 32 chars"}));
    EXPECT_EQ(visibleCaptions(placed(withMstp, "CP_BACnet_Slave")),
              (std::vector<std::string>{"Type", "Baudrate", "Parity", "BACnet Device Name",
                                        "MAC Address", "Max Master", "Max Info Frame",
                                        "Device Instance", "NetWork",
                                        "BACnet description up to 32 chars"}));
    // The height of the BACnet panel is based on checkBoxBottom of its last visible index, 7 or 9.
    // The other single-panel variants use editBottom instead.
    EXPECT_EQ(placed(withIp, "CP_BACnet_Slave").height,
              checkBoxBottom(7) + Default_Title_Bar_Height + 12);
    EXPECT_EQ(placed(withMstp, "CP_BACnet_Slave").height,
              checkBoxBottom(9) + Default_Title_Bar_Height + 12);
    // With the IP type, the IP rows are inside the BACnet panel, so the separate Ethernet panel is
    // hidden. With MS/TP, that panel shows all four of its rows.
    EXPECT_FALSE(placed(withIp, "CP_Ethernet").visible);
    EXPECT_TRUE(placed(withMstp, "CP_Ethernet").visible);
    EXPECT_EQ(visibleCaptions(placed(withMstp, "CP_Ethernet")).size(), 4u);
}

TEST(PanelRows, OtherVariantsEndAfterTheirLastRow)
{
    struct Case {
        Variant variant;
        std::string panel;
        std::string lastRow;
        size_t rows;
    };
    const Case cases[] = {
        {Variant::ZRA, "CP_Modbus_TCP_Slave", "Port", 4},
        {Variant::ZRD, "CP_PROFIBUS", "Number Byte Out", 4},
        {Variant::ZRE, "CP_PROFINET", "Diagnostic", 8},
    };
    for (const auto& c : cases) {
        // An empty PanelState is enough here, because no check box on these panels changes which
        // rows show.
        const auto p = placed(Move_GroupBoxs(c.variant, PanelState{}), c.panel);
        auto captions = visibleCaptions(p);
        ASSERT_EQ(captions.size(), c.rows) << c.panel;
        EXPECT_EQ(captions.back(), c.lastRow);
        EXPECT_EQ(p.height, editBottom(int(c.rows) - 1) + Default_Title_Bar_Height + 12);
    }
}

TEST(PanelData, EveryControlNameIsUniqueAndEveryParameterHasItsRow)
{
    // All_Panels holds 17 panels across all variants, not only those of the build variant.
    EXPECT_EQ(All_Panels().size(), 17u);
    std::set<std::string> names;
    for (const auto& p : All_Panels()) {
        // A single set takes panel names, row captions and field names together. A false result
        // from insert therefore catches a name reused in any of these roles.
        EXPECT_TRUE(names.insert(std::string(p.name)).second) << p.name;
        for (const auto& r : p.rows) {
            EXPECT_TRUE(names.insert(std::string(r.caption)).second) << r.caption;
            for (auto f : r.fields)
                EXPECT_TRUE(names.insert(std::string(f)).second) << f;
        }
    }
    for (const auto& f : Parameter_Fields())
        EXPECT_EQ(names.count(std::string(f.control)), 1u) << f.control;
    for (Variant v : {Variant::ZRA, Variant::ZRB, Variant::ZRC, Variant::ZRD, Variant::ZRE})
        for (const auto& vp : Variant_Panels(v))
            EXPECT_NE(Find_Panel(vp.panel), nullptr) << vp.panel;
}

TEST(PanelData, ZrcRowsTakeTheirCaptionsAndHintsInScreenOrder)
{
    // Set_Lang walks each panel's rows: the caption, then one hint per check
    // box and field. The indices of each ZRC panel form one unbroken block.
    struct Block {
        const char* panel;
        int first, last;
    };
    // The panels of the BACnet slave, PROFIBUS and PROFINET members follow the same rule.
    for (const Block b : {Block{"CP_MQTT", 439, 464}, Block{"CP_Ethernet", 466, 491},
                          Block{"CP_TLS", 493, 506}, Block{"CP_NTP", 508, 511},
                          Block{"CP_BACnet_Slave", 659, 699}, Block{"CP_PROFIBUS", 752, 759},
                          Block{"CP_PROFINET", 547, 572}}) {
        // For example, an edit row with one field uses two messages (caption and hint), so next
        // advances by 2. The MQTT block, from 439 to 464, covers 26 messages.
        int next = b.first;
        for (const auto& r : Find_Panel(b.panel)->rows) {
            EXPECT_EQ(r.captionMessage, next) << r.caption;
            EXPECT_EQ(r.firstHintMessage, next + 1) << r.caption;
            // The default text of each caption message must equal the row's designCaption. The
            // visible-caption lists in the tests above rely on this.
            EXPECT_EQ(messages().Text(r.captionMessage), r.designCaption) << r.caption;
            next += 1 + int(r.fields.size()) + (r.captionIsCheckBox() ? 1 : 0);
        }
        // Ending exactly one past b.last shows that the rows use up the block completely, with no
        // message skipped or left over.
        EXPECT_EQ(next, b.last + 1) << b.panel;
    }
}
