/*
 * Builds a RADIO_ERP1 frame from telegram parts, laying out the data and optional bytes as
 * Parse_Erp1 reads them, then hands both to Frame_Bytes.
 */
#include "esp3/Erp1.h"

namespace fabrello::esp3 {
namespace {

void putBe32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

} // namespace

std::vector<uint8_t> Erp1_Frame(const Erp1Parts& p)
{
    std::vector<uint8_t> data;
    // RORG, the four sender bytes and status add six bytes.
    data.reserve(p.Data.size() + 6);
    data.push_back(p.Rorg);
    data.insert(data.end(), p.Data.begin(), p.Data.end());
    putBe32(data, p.Sender);
    data.push_back(p.Status);
    std::vector<uint8_t> opt;
    if (p.With_Optional) {
        opt.push_back(p.Sub_Tel_Num);
        putBe32(opt, p.Destination);
        // The signal strength is written as a positive byte: a Dbm of -45 gives 0x2D.
        opt.push_back(uint8_t(-p.Dbm));
        opt.push_back(p.Security_Level);
    }
    return Frame_Bytes(uint8_t(PacketType::RADIO_ERP1), data, opt);
}

} // namespace fabrello::esp3
