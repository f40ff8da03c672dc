// One table of awkward EnOcean.xml files, read under the rule of each of its
// readers: the access editor (every attribute, both EEP lists, a comment where a
// device stands stops the load, which reports and keeps the devices before) and
// the image compiler (what the device's tables need, by secure type and by
// catalogue case; comments passed over; a fault is a build error).
#include "enocean/EnOceanXml.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <string>

namespace fabrello::enocean {
namespace {

// Writes down every record handed over: "D" and the device's Id text, "U" or
// "S" and the entry's RORG as a 32-bit number, "v" and the variable's CaseInd,
// ";" where a device ends. The catalogue of this sink knows every case but 9.
class Trace : public EnOceanSink {
public:
    // The Id goes in as its text, not its number, so an Id that is not a number, such as "12a",
    // still shows in the trace of both readers.
    void Device(const DeviceRecord& d) override { add("D" + std::string(d.text[device_attr::Id])); }
    void Eep(EnOceanList list, const EepRecord& e, size_t) override
    {
        // Only the Smart ACK list gives "S" and every other list gives "U". The RORG goes through
        // Int32, so the compiler's reading of 4294967461 shows as U165, which is that number less
        // 2^32.
        add((list == EnOceanList::SmartACK ? "S" : "U") + std::to_string(e.Int32(eep_attr::RorgNum)));
    }
    // Refusing case 9 lets the table check that the compiler neither hands over nor demands the
    // attributes of such a variable. A bare <Variable CaseInd="9"/> gives "D1 U165 ;" with no v9,
    // while the editor still stops at its missing Data.
    bool Keep_Case(const EepRecord&, const VariableRecord& v) override { return v.Int32(var_attr::CaseInd) != 9; }
    // A variable is recorded by its case alone, so a trace shows which cases were handed over and
    // in what order.
    void Variable(const VariableRecord& v) override { add("v" + std::to_string(v.Int32(var_attr::CaseInd))); }
    void End_Device() override { add(";"); }
    std::string text;

private:
    // Records are separated by one space and nothing goes before the first, so a trace reads "D1
    // U165 v0 ;" and a reading that hands over nothing stays "", as the compiler's second root
    // candidate expects.
    void add(const std::string& s) { text += (text.empty() ? "" : " ") + s; }
};

// The records handed over, then " | " and the report's problem where the
// reading stopped, or " ! " and the error.
std::string outcome(const std::string& xml, const EnOceanPolicy& policy)
{
    // Each call gets a fresh sink, so the records handed over before a stop or a throw stay in the
    // outcome.
    Trace trace;
    try {
        const EnOceanLoadReport r = Read_EnOcean_Xml(xml, policy, trace);
        // The parser's own wording after this prefix is cut off. The table then compares only the
        // fact that the XML was rejected: as a report in the editor, and as a thrown Error in the
        // compiler.
        if (r.Problem.rfind("The file EnOcean.xml is not valid XML (", 0) == 0)
            return trace.text + " | not valid XML";
        // A complete reading gives the trace alone. An incomplete one adds the report's problem
        // after " | ", e.g. "D1 ; | Device 2: a comment stands where a device element is
        // expected".
        return r.Complete ? trace.text : trace.text + " | " + r.Problem;
    } catch (const Error& e) {
        // Exceptions other than Error pass through and fail the test. This message goes after " !
        // ", so the trace up to the throw stays visible.
        const std::string what = e.what();
        if (what.rfind("The file EnOcean.xml is not valid XML (", 0) == 0)
            return trace.text + " ! not valid XML";
        return trace.text + " ! " + what;
    }
}

// All six security attributes are present, with Key and RollCode empty. This is the default for
// the devices built below.
const std::string kSecurity = R"(Key="" RollCode="" RollCodeAlg="0" RollCodeTx="0" CMACAlg="0" DataCript="0")";

// A device with every attribute but PTM, which 'ptm' adds.
std::string device(const std::string& id, const std::string& body = "", const std::string& secure = "0",
                   const std::string& ptm = " PTM=\"0\"", const std::string& security = kSecurity)
{
    // PTM brings its own leading space, so passing "" as ptm drops the attribute without a stray
    // space. A security text without Key drops Key the same way.
    return "<Device Id=\"" + id + "\" Secure_Type=\"" + secure + "\" " + security + ptm + ">" + body + "</Device>";
}
std::string uni(const std::string& entries) { return "<UnidirectionalList>" + entries + "</UnidirectionalList>"; }
std::string sack(const std::string& entries) { return "<SmartACKList>" + entries + "</SmartACKList>"; }
// FuncNum is always 2 and TypeNum defaults to 5. Passing "" as type drops TypeNum, which is how
// the faulty Smart ACK entry is made.
std::string eep(const std::string& rorg, const std::string& vars, const std::string& type = " TypeNum=\"5\"")
{
    return "<RorgFuncType RorgNum=\"" + rorg + "\" FuncNum=\"2\"" + type + "><VariablesList>" + vars
           + "</VariablesList></RorgFuncType>";
}
// The variable is complete unless bitSize is given unreadable text such as "one", or data is
// passed as "", which drops Data.
std::string var(int caseInd, const std::string& bitSize = "8", const std::string& data = " Data=\"T\"")
{
    return "<Variable CaseInd=\"" + std::to_string(caseInd) + "\"" + data + " BitOffs=\"16\" BitSize=\"" + bitSize
           + "\" Position=\"10\" BitStart=\"0\"/>";
}
// The same device as an element of another name with one more attribute.
std::string sensor(std::string device)
{
    // "<Device" has 7 characters and "</Device>" has 9, so the input must start and end with
    // exactly these. Attributes and body are kept, e.g. device("1") becomes <Sensor Extra="x"
    // Id="1" ...>...</Sensor>.
    device.replace(0, 7, "<Sensor Extra=\"x\"");
    device.replace(device.size() - 9, 9, "</Sensor>");
    return device;
}
std::string doc(const std::string& devices)
{
    // The trailing comment stands after the root element, where both readers pass over it. The
    // "not well-formed" case cuts this text at 40 characters, which lands inside the first
    // device's start tag.
    return "<EnOcean><DevicesList>" + devices + "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
}

// Gives readable Key and RollCode values. Under secure type 2 the compiler throws when PTM is
// missing or RollCode is "zz", so these keep the other attributes from stopping it.
const std::string kManual = R"(Key="k" RollCode="7" RollCodeAlg="0" RollCodeTx="0" CMACAlg="0" DataCript="0")";
// These are the editor's report prefixes: devices are counted from 1 and named by element and Id.
const std::string kDevice1 = "Device 1 (element Device, Id \"1\"): ";
const std::string kDevice2 = "Device 2 (element Device, Id \"2\"): ";
const std::string kEntry1 = "UnidirectionalList entry 1 (element RorgFuncType), ";

TEST(EnOceanPolicy, EachReaderTakesTheSameFilesByItsOwnRule)
{
    // With a pre-shared key (type 1) both readers accept this RollCode. Only the manual setting
    // (type 2) makes the compiler throw.
    const std::string badRollCode = R"(Key="k" RollCode="zz" RollCodeAlg="0" RollCodeTx="0" CMACAlg="0" DataCript="0")";
    const struct {
        const char* what;
        std::string xml;
        std::string editor, compiler;
    } cases[] = {
        {"whole file", doc(device("1", uni(eep("165", var(0))) + sack(eep("246", var(1)))) + device("2")),
         "D1 U165 v0 S246 v1 ; D2 ;", "D1 U165 v0 ; D2 ;"},
        {"comment between devices", doc(device("1") + "<!--c-->" + device("2")),
         "D1 ; | Device 2: a comment stands where a device element is expected", "D1 ; D2 ;"},
        {"text between devices", doc(device("1") + "stray" + device("2")),
         "D1 ; | Device 2: a text stands where a device element is expected", "D1 ; D2 ;"},
        {"comments in the EEP and variable lists",
         doc(device("1", uni("<!--c-->" + eep("165", "<!--x-->" + var(0))))), "D1 U165 v0 ;", "D1 U165 v0 ;"},
        {"comment ahead of the root", "<!--c-->" + doc(device("1")), "D1 ;", "D1 ;"},
        {"unsecure device without PTM", doc(device("1") + device("2", "", "0", "")),
         "D1 ; | " + kDevice2 + "the attribute PTM is missing", "D1 ; D2 ;"},
        {"manually secured device without PTM", doc(device("1", "", "2", "", kManual)),
         " | " + kDevice1 + "the attribute PTM is missing", " ! EnOcean.xml: device 1 has no attribute PTM"},
        {"secure device without Key", doc(device("1", "", "1", " PTM=\"0\"", "RollCode=\"\" RollCodeAlg=\"0\" "
                                                                            "RollCodeTx=\"0\" CMACAlg=\"0\" DataCript=\"0\"")),
         " | " + kDevice1 + "the attribute Key is missing", " ! EnOcean.xml: device 1 has no attribute Key"},
        {"unreadable rolling code, pre-shared key", doc(device("1", "", "1", " PTM=\"0\"", badRollCode)), "D1 ;",
         "D1 ;"},
        {"unreadable rolling code, manual setting", doc(device("1", "", "2", " PTM=\"0\"", badRollCode)), "D1 ;",
         " ! EnOcean.xml: the attribute RollCode of device 1 is \"zz\", which is not a number"},
        {"unreadable Id", doc(device("12a")), "D12a ;",
         " ! EnOcean.xml: the attribute Id of device 1 is \"12a\", which is not a number"},
        {"unreadable number in a variable", doc(device("1") + device("2", uni(eep("165", var(0, "one"))))),
         "D1 ; D2 U165 | " + kDevice2 + kEntry1 + "variable 1 (element Variable): the attribute BitSize is not a number (\"one\")",
         "D1 ; D2 U165 ! EnOcean.xml: the attribute BitSize of device 2, EEP 1, variable 1 is \"one\", which is not a number"},
        {"number beyond 32 bits", doc(device("1", uni(eep("4294967461", var(0))))),
         "D1 | " + kDevice1 + kEntry1 + "the attribute RorgNum is not a number (\"4294967461\")", "D1 U165 v0 ;"},
        {"variable without Data", doc(device("1", uni(eep("165", var(0, "8", ""))))),
         "D1 U165 | " + kDevice1 + kEntry1 + "variable 1 (element Variable): the attribute Data is missing",
         "D1 U165 v0 ;"},
        {"variable of an unknown case with nothing else", doc(device("1", uni(eep("165", "<Variable CaseInd=\"9\"/>")))),
         "D1 U165 | " + kDevice1 + kEntry1 + "variable 1 (element Variable): the attribute Data is missing",
         "D1 U165 ;"},
        {"EEP without VariablesList", doc(device("1", uni("<RorgFuncType RorgNum=\"165\" FuncNum=\"2\" TypeNum=\"5\"/>"))),
         "D1 | " + kDevice1 + kEntry1 + "the element VariablesList is missing",
         "D1 ! EnOcean.xml: device 1, EEP 1 has no VariablesList"},
        {"faulty Smart ACK entry", doc(device("1", uni(eep("165", var(0))) + sack(eep("246", var(1), "")))),
         "D1 U165 v0 | " + kDevice1 + "SmartACKList entry 1 (element RorgFuncType), the attribute TypeNum is missing",
         "D1 U165 v0 ;"},
        {"extra attributes and elements",
         doc(sensor(device("1", "<Remote><RorgFuncType/></Remote>")) + "<Other/>"),
         "D1 ; | Device 2 (element Other): the attribute Id is missing",
         "D1 ; ! EnOcean.xml: device 2 has no attribute Id"},
        {"second root candidate", "<EnOcean/>" + doc(device("1")),
         " | The EnOcean element has no DevicesList element", ""},
        {"second DevicesList", "<EnOcean><DevicesList>" + device("1") + "</DevicesList><DevicesList>" + device("2")
                                   + "</DevicesList></EnOcean>",
         "D1 ;", "D1 ;"},
        {"root of another name", "<Other><DevicesList>" + device("1") + "</DevicesList></Other>",
         " | The file has no EnOcean element", ""},
        {"not well-formed", doc(device("1")).substr(0, 40), " | not valid XML", " ! not valid XML"},
    };
    // Each file is read twice, once per policy, and the two readings share nothing. The failure
    // message names the case and the reader.
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.xml, EnOcean_Editor_Policy), c.editor) << c.what << ", editor";
        EXPECT_EQ(outcome(c.xml, EnOcean_Compiler_Policy), c.compiler) << c.what << ", compiler";
    }
}

TEST(EnOceanPolicy, NumbersFollowTheSharedIntegerRulesInEachReadersRange)
{
    // Records only the numbers the reader derived for Id and Secure_Type. The other callbacks do
    // nothing, and Keep_Case keeps the base class's behaviour.
    struct Numbers : EnOceanSink {
        int64_t id = -1, secureType = -1;
        void Device(const DeviceRecord& d) override
        {
            id = d.number[device_attr::Id];
            secureType = d.number[device_attr::Secure_Type];
        }
        void Eep(EnOceanList, const EepRecord&, size_t) override {}
        void Variable(const VariableRecord&) override {}
        void End_Device() override {}
    };
    const struct {
        const char* text;
        int64_t editor, compiler; // -2: the reading stops
    } cases[] = {
        {"2", 2, 2}, {" 2", 2, 2}, {"+2", 2, 2}, {"0x2", 2, 2}, {"$FFFFFFFF", -1, 4294967295},
        {"-1", -1, -1}, {"2147483648", -2, 2147483648}, {"2 ", -2, -2}, {"", -2, -2}, {"1.5", -2, -2},
    };
    for (const auto& c : cases) {
        // The secure type under test goes into a device whose Id is 4294967296 (2^32). Both
        // readers accept a leading space, "+", "0x" and "$". Both reject a trailing space, empty
        // text and fractions. "$FFFFFFFF" gives -1 in the editor and 4294967295 in the compiler,
        // and decimal 2147483648 stops only the editor.
        const std::string xml = doc(device("4294967296", "", c.text, " PTM=\"0\"", kManual));
        Numbers editor, compiler;
        // The editor shows a stop as Complete being false. The compiler shows it by throwing
        // Error, which is caught below.
        const bool editorRead = Read_EnOcean_Xml(xml, EnOcean_Editor_Policy, editor).Complete;
        bool compilerRead = true;
        try {
            Read_EnOcean_Xml(xml, EnOcean_Compiler_Policy, compiler);
        } catch (const Error&) {
            compilerRead = false;
        }
        // A stopped reading compares as -2 whatever the sink holds, since a device handed over
        // before the stop may already have set it.
        EXPECT_EQ(editorRead ? editor.secureType : -2, c.editor) << c.text << ", editor";
        EXPECT_EQ(compilerRead ? compiler.secureType : -2, c.compiler) << c.text << ", compiler";
        // The editor keeps the ID as typed; the compiler takes its number.
        if (editorRead) {
            // For the Id 2^32 the editor's number is 0.
            EXPECT_EQ(editor.id, 0) << c.text;
        }
        if (compilerRead) {
            // The compiler keeps the full value, which needs the 64-bit field.
            EXPECT_EQ(compiler.id, 4294967296) << c.text;
        }
    }
}

} // namespace
} // namespace fabrello::enocean
