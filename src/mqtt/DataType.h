#pragma once
// The data types of a topic row's value: the name the topic files, the topic
// editor and the tools show, and the code bank 3 and the converter keep.
#include <array>
#include <cstdint>

namespace fabrello::mqtt {

struct DataTypeName {
    uint32_t Code;
    const char* Name;
};

// In the order the topic editor's list offers them.
inline constexpr std::array<DataTypeName, 4> kDataTypes{{{1, "Int"}, {2, "Float"}, {0, "String"}, {3, "Base64"}}};

// The name of a data type code; "String" for a code kDataTypes lacks.
constexpr const char* Data_Type_Name(uint32_t code)
{
    for (const DataTypeName& t : kDataTypes)
        if (t.Code == code)
            return t.Name;
    return "String";
}

} // namespace fabrello::mqtt
