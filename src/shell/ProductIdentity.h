#pragma once
// The identity of the product variant this program is built for, and the
// maker's addresses. Constant for a build.
#include <string_view>

namespace fabrello::shell {

struct ProductIdentity {
    static constexpr std::string_view Product_Code = "REVOR";
    static constexpr std::string_view Product_Description = "EnOcean / MQTT - Converter";
    // A literal of its own (note the trailing blank), not assembled from the fields above.
    static constexpr std::string_view Window_Title = "Corvane - Configurator REVOR - EnOcean / MQTT ";
    static constexpr std::string_view Version_Check_Code = "REVOR";
    static constexpr std::string_view Program_Version = "1.001";
    static constexpr std::string_view Document_Code = "VIRAV";

    // The maker's web site and version service (reserved example domain).
    static constexpr std::string_view Maker_Web_Site = "http://www.corvane.example";
    static constexpr std::string_view Version_Service = "http://www.corvane.example";
    // Where a newer version of this product can be downloaded (the version links).
    static constexpr std::string_view Download_Page = "http://www.corvane.example/home/download/REVOR";

    // Identification in the device descriptions for the fieldbus sister
    // products. These are the program's own choices until the fieldbus
    // organisations assign the maker its numbers: the PROFINET vendor and
    // device identifiers of the GSDML file (written "0x" and four hexadecimal
    // digits) and the PROFIBUS ident number of the GSD file.
    static constexpr unsigned Profinet_Vendor_ID = 0x1F2C;
    static constexpr unsigned Profinet_Device_ID = 0x0101;
    static constexpr unsigned Profibus_Ident_Number = 0x0F2C;

    // The maker's identification lines in the header block of the GSD file.
    static constexpr std::string_view Maker_Name = "Corvane";
    static constexpr std::string_view Maker_Street = "Example Street 1";
    static constexpr std::string_view Maker_Town = "00000 Example Town";
    static constexpr std::string_view Maker_Country = "Example Province - Example Country";
    static constexpr std::string_view Maker_Phone = "+00 000 0000000";
    static constexpr std::string_view Maker_Fax = "+00 000 0000001";
    static constexpr std::string_view Maker_Support_Mail = "support@corvane.example";
};

} // namespace fabrello::shell
