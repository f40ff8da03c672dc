#include "esp3/Erp1.h"

namespace fabrello::esp3 {
namespace {

uint32_t be32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void putBe32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

} // namespace

bool Parse_Erp1(const Frame& frame, Erp1& out)
{
    constexpr size_t kMin = 1 + 1 + 4 + 1;
    if (frame.Type != uint8_t(PacketType::RADIO_ERP1) || frame.Data.size() < kMin)
        return false;
    const uint8_t* d = frame.Data.data();
    const size_t n = frame.Data.size();
    out.Rorg = d[0];
    out.Data = frame.Data.subspan(1, n - 6);
    out.Sender = be32(d + n - 5);
    out.Status = d[n - 1];
    out.Has_Optional = frame.Optional.size() >= 7;
    if (out.Has_Optional) {
        const uint8_t* o = frame.Optional.data();
        out.Sub_Tel_Num = o[0];
        out.Destination = be32(o + 1);
        out.Dbm = -int(o[5]);
        out.Security_Level = o[6];
    } else {
        out.Sub_Tel_Num = 0;
        out.Destination = kBroadcast;
        out.Dbm = 0;
        out.Security_Level = 0;
    }
    return true;
}

std::vector<uint8_t> Erp1_Frame(const Erp1Parts& p)
{
    std::vector<uint8_t> data;
    data.reserve(p.Data.size() + 6);
    data.push_back(p.Rorg);
    data.insert(data.end(), p.Data.begin(), p.Data.end());
    putBe32(data, p.Sender);
    data.push_back(p.Status);
    std::vector<uint8_t> opt;
    if (p.With_Optional) {
        opt.push_back(p.Sub_Tel_Num);
        putBe32(opt, p.Destination);
        opt.push_back(uint8_t(-p.Dbm));
        opt.push_back(p.Security_Level);
    }
    return Frame_Bytes(uint8_t(PacketType::RADIO_ERP1), data, opt);
}

} // namespace fabrello::esp3
