/*
 * Turns the active bank bytes and firmware info into several lines of text for a person. It gives
 * the mode and the firmware, then each bank's size from the image inspector. For banks that
 * decoded, it adds the network settings (bank 1), the broker and topics (bank 3) and the EnOcean
 * devices with their EEPs (bank 2). Empty banks are passed to the inspector as absent, and with no
 * bank at all the configuration is a single line.
 */
#include "device/Summary.h"

#include "image/Inspector.h"

#include "base/Text.h"

#include <cstdio>
#include <sstream>

namespace fabrello::device {
namespace {

// Dotted form of a four-byte address, e.g. {192,168,1,10} gives 192.168.1.10.
std::string octets(const std::array<uint8_t, 4>& a)
{
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "."
           + std::to_string(a[3]);
}

// Sums inputs and outputs over every case of one EEP entry: a case with 2 inputs and 1 output plus
// a case with 3 outputs count 6.
size_t variableCount(const image::TEnOcean_Eep_Info& e)
{
    size_t n = 0;
    for (const auto& c : e.CaseTable)
        n += c.InVarTable.size() + c.OutVarTable.size();
    return n;
}

} // namespace

std::string Describe_Device(const std::array<std::string, 3>& banks,
                            const std::optional<boot::FirmwareInfo>& firmware, bool bootMode)
{
    std::ostringstream o;
    o << "Mode: " << (bootMode ? "boot loader" : "application") << "\n";
    if (firmware)
        o << "Firmware: version " << firmware->Version_Text() << ", " << firmware->length << " bytes\n";
    else
        o << "Firmware: none\n";

    // An empty bank stays nullopt, so it is passed to the inspector as absent, not as an empty
    // view.
    std::optional<std::string_view> views[3];
    bool any = false;
    for (int n = 0; n < 3; ++n)
        if (!banks[size_t(n)].empty()) {
            views[n] = banks[size_t(n)];
            any = true;
        }
    if (!any) {
        o << "Configuration: none\n";
        return o.str();
    }
    const image::InspectReport r = image::Inspect_Banks(views[0], views[1], views[2]);
    o << "Configuration: bank 1 " << r.Size[0] << " bytes, bank 2 " << r.Size[1] << " bytes, bank 3 "
      << r.Size[2] << " bytes" << (r.Ok() ? "" : " (does not verify)") << "\n";
    if (r.Decoded[0]) {
        const auto& g = r.General;
        o << "  IP " << octets(g.Ip) << ", mask " << octets(g.Mask) << ", gateway " << octets(g.Gateway)
          << ", DNS " << octets(g.Dns) << "\n";
    }
    // Broker and device lines are printed only for a bank that is both present and decoded; the
    // network line checks only Decoded[0].
    if (r.Present[2] && r.Decoded[2]) {
        const auto& m = r.MQTT;
        o << "  Broker " << (m.Server_Address.empty() ? "(none)" : m.Server_Address) << ":"
          << m.Server_Port << ", client ID \"" << m.Connect_Data.ClientID.CString << "\", TLS "
          << (m.TLS_Flag ? "on" : "off") << "\n";
        o << "  Topics: " << m.Publish_Data.size() << " publish, " << m.Subscribe_Data.size()
          << " subscribe\n";
        for (const auto& p : m.Publish_Data)
            o << "    publish   " << p.Publish_Topic.CString << " (position " << p.Position
              << ", length " << p.Length << ")\n";
        for (size_t i = 0; i < m.Subscribe_Data.size(); ++i)
            o << "    subscribe " << (i < m.Topic_Filters.size() ? m.Topic_Filters[i].CString : "")
              << " (position " << m.Subscribe_Data[i].Position << ", length "
              << m.Subscribe_Data[i].Length << ")\n";
    }
    if (r.Present[1] && r.Decoded[1]) {
        o << "  EnOcean devices: " << r.Devices.size() << "\n";
        for (const auto& d : r.Devices) {
            o << "    ID " << hex(d.Id, 8) << ":";
            // The first EEP is preceded by a space and each later one by a comma, across both
            // tables in turn.
            const auto* sep = " ";
            for (const auto* table : {&d.UniEepTable, &d.SAEepTable})
                for (const auto& e : *table) {
                    o << sep << "RORG " << hex(e.Rorg, 2) << " (" << e.CaseTable.size() << " case(s), "
                      << variableCount(e) << " variable(s))";
                    sep = ", ";
                }
            if (d.UniEepTable.empty() && d.SAEepTable.empty())
                o << " no EEP";
            o << "\n";
        }
    }
    return o.str();
}

} // namespace fabrello::device
