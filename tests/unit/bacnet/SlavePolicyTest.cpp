// One table of awkward BACnet_Slave.xml files, read under the rule of each of
// its readers: the access editor (every attribute but Swap, no more rows than
// its tables hold) and the EDE export (Data_Type, Eng_Unit and Mnemonic of
// every row).
#include "bacnet/SlaveFile.h"

#include <gtest/gtest.h>

#include <string>

namespace fabrello::bacnet {
namespace {

std::string row(const std::string& attributes) { return "<row " + attributes + "/>"; }
// kFull has every attribute; kNoSwap drops Swap, which the editor does not demand; kEdeOnly keeps
// only the three the export needs.
const std::string kFull =
    R"(Data_Type="Analog Input" Eng_Unit="62" Position="0" Bit="0" Length="1" Swap="N" Mnemonic="T")";
const std::string kNoSwap = R"(Data_Type="Analog Input" Eng_Unit="62" Position="0" Bit="0" Length="1" Mnemonic="T")";
const std::string kEdeOnly = R"(Data_Type="Analog Input" Eng_Unit="62" Mnemonic="T")";

std::string file(const std::string& read, const std::string& write = "")
{
    return "<BACnet_to_Modbus><BACnet_in_Read>" + read + "</BACnet_in_Read><BACnet_in_Write>" + write
           + "</BACnet_in_Write></BACnet_to_Modbus><!--SW_VERSION = 1.000-->";
}

// "R/W rows" and, after a fault, its problem.
std::string outcome(const SlaveRead& r)
{
    // Counts of read and write rows kept; they are set even after a fault, since rows read before
    // it are returned.
    std::string s = std::to_string(r.read.size()) + "/" + std::to_string(r.write.size());
    // The parse error's text goes on past the opening parenthesis, so only its prefix is compared.
    if (r.Problem.rfind("The file BACnet_Slave.xml is not valid XML (", 0) == 0)
        return s + " not valid XML";
    // A complete read shows the counts alone; otherwise its Problem is appended.
    return r.Complete() ? s : s + " " + r.Problem;
}

std::string noAttribute(int row, const char* section, const char* attribute)
{
    return "Row " + std::to_string(row) + " of " + section + " in the file BACnet_Slave.xml has no attribute "
           + attribute;
}
const std::string kNoReadSection = "The file BACnet_Slave.xml has no section BACnet_in_Read";
const std::string kNoWriteSection = "The file BACnet_Slave.xml has no section BACnet_in_Write";

TEST(SlavePolicy, EachReaderTakesTheSameFilesByItsOwnRule)
{
    // With a cap of two rows the editor stops at the cap without looking further, so the four-row
    // case gives 2/0 and no problem, while the export reads on and trips over row 4.
    const SlavePolicy editor = Slave_Editor_Policy(2); // a table of two rows
    const struct {
        const char* what;
        std::string xml;
        std::string editor, ede;
    } cases[] = {
        {"whole file", file(row(kFull), row(kFull)), "1/1", "1/1"},
        {"row without Swap", file(row(kNoSwap)), "1/0", "1/0"},
        {"row with only what the export needs", file(row(kEdeOnly), row(kFull)),
         "0/0 " + noAttribute(1, "BACnet_in_Read", "Position"), "1/1"},
        {"row without Mnemonic", file(row(kFull) + row(R"(Data_Type="x" Eng_Unit="1")")),
         "1/0 " + noAttribute(2, "BACnet_in_Read", "Position"), "1/0 " + noAttribute(2, "BACnet_in_Read", "Mnemonic")},
        {"fault in the write section keeps the rows before", file(row(kFull), row(kFull) + row("")),
         "1/1 " + noAttribute(2, "BACnet_in_Write", "Data_Type"), "1/1 " + noAttribute(2, "BACnet_in_Write", "Data_Type")},
        {"comment where a row is expected", file(row(kFull) + "<!--c-->"),
         "1/0 " + noAttribute(2, "BACnet_in_Read", "Data_Type"), "1/0 " + noAttribute(2, "BACnet_in_Read", "Data_Type")},
        {"more rows than the table holds", file(row(kFull) + row(kFull) + row(kFull) + row("")), "2/0",
         "3/0 " + noAttribute(4, "BACnet_in_Read", "Data_Type")},
        {"extra attributes and elements", file(row(kFull + R"( Extra="1")") + "<other " + kFull + "/>"), "2/0", "2/0"},
        {"unreadable numbers are still texts", file(row(R"(Data_Type="x" Eng_Unit="?" Position="-" Bit="" Length="z" Mnemonic="")")),
         "1/0", "1/0"},
        {"missing write section", "<BACnet_to_Modbus><BACnet_in_Read>" + row(kFull) + "</BACnet_in_Read></BACnet_to_Modbus>",
         "1/0 " + kNoWriteSection, "1/0 " + kNoWriteSection},
        {"comment ahead of the root", "<!--c-->" + file(row(kFull)),
         "0/0 " + kNoReadSection, "0/0 " + kNoReadSection},
        {"root of another name", "<Other><BACnet_in_Read>" + row(kFull) + "</BACnet_in_Read><BACnet_in_Write/></Other>", "1/0", "1/0"},
        {"second root candidate", "<BACnet_to_Modbus/>" + file(row(kFull)),
         "0/0 " + kNoReadSection, "0/0 " + kNoReadSection},
        {"not well-formed", file(row(kFull)).substr(0, 60), "0/0 not valid XML",
         "0/0 not valid XML"},
    };
    // Both readers take the same text and differ only in the attributes they demand and the row
    // cap. The cases show that any child node of a section counts as a row, a comment or an
    // element of another name alike, that the first node is taken as the root whatever its name,
    // and that unreadable numbers are kept as text.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(Read_Slave_Xml(c.xml, editor)), c.editor) << c.what << ", editor";
        EXPECT_EQ(outcome(Read_Slave_Xml(c.xml, Slave_Ede_Policy)), c.ede) << c.what << ", EDE export";
    }
}

TEST(SlavePolicy, RowsKeepTheFirstValueOfEachNameAsWritten)
{
    // A repeated attribute is accepted and its first value kept; values are stored untrimmed and
    // with the separator intact, since the ";" check belongs to the export. An absent attribute is
    // nullopt, not an empty text.
    const SlaveRead r = Read_Slave_Xml(
        file(row(R"(Mnemonic=" a; b " Data_Type="Binary Out" Eng_Unit="95" Data_Type="second")")),
        Slave_Ede_Policy);
    ASSERT_TRUE(r.Complete()) << r.Problem;
    ASSERT_EQ(r.read.size(), 1u);
    EXPECT_EQ(r.read[0].values[col::Data_Type], "Binary Out");
    EXPECT_EQ(r.read[0].values[col::Mnemonic], " a; b ");
    EXPECT_EQ(r.read[0].values[col::Swap], std::nullopt);
}

} // namespace
} // namespace fabrello::bacnet
