#pragma once
// Helpers of the image tests: a scratch configuration folder with the three
// project files, the test catalogue, and little-endian expectations.
#include "TestSupport.h"

#include "base/Error.h"
#include "enocean/Catalog.h"
#include "image/DeviceImage.h"
#include "shell/Workspace.h"

#include <cstdint>
#include <memory>
#include <string>

namespace fabrello::image::test {

using fabrello::test::TempDir;

// The catalogue of tests/fixtures/image/eep.xml: 0xA5-02-05 (two cases without
// identification), 0xF6-02-01 (cases 0 and 2 identified as 48, case 1 as 32)
// and 0xD2-01-00 (cases identified as 4 and 7 at bit 4, 4 bits).
inline const enocean::TCatalog_EnOcean& Test_Catalog()
{
    static enocean::TCatalog_EnOcean* catalog = [] {
        auto* c = new enocean::TCatalog_EnOcean;
        c->Read_Cat_EnOcean_XML((fabrello::test::Fixtures_Dir() / "image" / "eep.xml").string());
        return c;
    }();
    return *catalog;
}

// A configuration folder with its bin folder.
class Project {
public:
    Project()
    {
        std::filesystem::create_directory(m_dir / "bin");
        ws.Project_Dir = m_dir.path();
        ws.Project_Name = "Test";
        ws.Set_Files();
    }
    const std::filesystem::path& Dir() const { return m_dir.path(); }

    void ParGen(const std::string& elements)
    {
        fabrello::test::Write_All(ws.ParGen_File,
                                  "<Par_Gen>" + elements + "</Par_Gen><!--SW_VERSION = 1.001-->");
    }
    void Topics(const std::string& publishRows, const std::string& subscribeRows)
    {
        fabrello::test::Write_All(ws.MQTT_Set_Topic_File,
                                  "<MQTT_Set_Topic><MQTT_Publish>" + publishRows
                                      + "</MQTT_Publish><MQTT_Subscribe>" + subscribeRows
                                      + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->");
    }
    void EnOcean(const std::string& devices)
    {
        fabrello::test::Write_All(ws.EnOcean_File, "<EnOcean><DevicesList>" + devices
                                                       + "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->");
    }

    // Builds into 'image' (a fresh one when none is given) and returns it.
    DeviceImage& Build()
    {
        if (!image)
            image = std::make_unique<DeviceImage>();
        image->Build_Device_Image(ws, Test_Catalog());
        return *image;
    }
    std::string Bank_File_Bytes(int n) const { return fabrello::test::Read_All(Bank_File(Dir(), n)); }

    shell::Workspace ws;
    std::unique_ptr<DeviceImage> image;

private:
    TempDir m_dir;
};

// Little-endian byte expectations written field by field.
class Bytes {
public:
    Bytes& u8(uint32_t v) { m_s += char(uint8_t(v)); return *this; }
    Bytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
    Bytes& zeros(size_t n) { m_s.append(n, '\0'); return *this; }
    Bytes& text(const std::string& t) { m_s += t; m_s += '\0'; return *this; }
    Bytes& raw(const std::string& t) { m_s += t; return *this; }
    const std::string& str() const { return m_s; }
    size_t size() const { return m_s.size(); }

private:
    std::string m_s;
};

inline uint32_t U32_At(std::string_view bank, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(bank[offset + size_t(i)]);
    return v;
}
inline uint16_t U16_At(std::string_view bank, size_t offset)
{
    return uint16_t(uint8_t(bank[offset]) | uint8_t(bank[offset + 1]) << 8);
}

} // namespace fabrello::image::test
