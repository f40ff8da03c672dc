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
};

} // namespace fabrello::shell
