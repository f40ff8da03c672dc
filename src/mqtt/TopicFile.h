#pragma once
// Reading MQTT_Set_Topic.xml. The topic editor and the image compiler read the
// file through Read_Topic_File; the names of its elements and attributes stand
// here, and what differs between the two readers is a TopicPolicy.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fabrello::mqtt {

inline constexpr const char* Topic_Root = "MQTT_Set_Topic";
inline constexpr const char* Topic_Publish_Section = "MQTT_Publish";
inline constexpr const char* Topic_Subscribe_Section = "MQTT_Subscribe";
inline constexpr const char* Topic_Row = "row";
inline constexpr const char* Topic_Version_Comment = "SW_VERSION = 1.001";

// The attributes of a publish row, in file order.
namespace pub_attr {
enum Attr {
    Topic, Retained, QoS, DataType, Dimension, Position, IPAddress, InputTemplate, Template, OnChange, OnCMD,
    OnTimer, Time, Mnemonic, Count
};
}
inline constexpr const char* Publish_Attributes[pub_attr::Count] = {
    "Topic",    "Retained",      "QoS",      "DataType", "Dimension", "Position", "IPAddress",
    "InputTemplate", "Template", "OnChange", "OnCMD",    "OnTimer",   "Time",     "Mnemonic"};

// The attributes of a subscribe row, in file order.
namespace sub_attr {
enum Attr {
    Topic, Retained, QoS, DataType, Dimension, Position, IPAddress, Port, EthType, InputTemplate, Template,
    Mnemonic, Count
};
}
inline constexpr const char* Subscribe_Attributes[sub_attr::Count] = {
    "Topic", "Retained", "QoS",     "DataType",      "Dimension", "Position",
    "IPAddress", "Port", "EthType", "InputTemplate", "Template",  "Mnemonic"};

// Which child nodes of a section are rows.
enum class TopicRows {
    Every_Node, // every child node: a comment there is a row without attributes
    Elements    // child elements only: comments and text are passed over
};

// When a missing section is found.
enum class TopicSections {
    In_Turn,         // when its rows are due: the publish rows are read before a
                     // missing subscribe section stops the reading
    Both_Before_Rows // both are looked up before any row is read
};

// How the QoS attribute is taken.
enum class TopicQoS {
    Text,  // as written
    Number // an integer by the shared integer rules, or the row is refused
};

// How a fault is told. Both name the row (counted from 1 in its section) and
// the attribute.
enum class TopicWording {
    Editor, // "Row 3 of MQTT_Publish in the file <path> has no attribute Topic"
    Build   // "MQTT_Set_Topic.xml: publish row 3 has no attribute Topic"
};

struct TopicPolicy {
    TopicRows rows;
    int maxRows; // rows read per section; the rest are not looked at. -1: every row
    std::array<bool, pub_attr::Count> publishRequired;   // a row without one is refused
    std::array<bool, sub_attr::Count> subscribeRequired; // likewise
    TopicQoS qos;
    TopicSections sections;
    TopicWording wording;
};

// The topic editor (and the command line's check of it): its tables hold 1024
// rows; every row needs Topic, Retained, QoS and Mnemonic, taken as texts.
inline constexpr TopicPolicy Topic_Editor_Policy{
    TopicRows::Every_Node,
    1024,
    {true, true, true, false, false, false, false, false, false, false, false, false, false, true},
    {true, true, true, false, false, false, false, false, false, false, false, true},
    TopicQoS::Text,
    TopicSections::In_Turn,
    TopicWording::Editor};
// The image compiler (and the commissioning tools that read the file as it
// does): every row; a subscription needs only Topic and QoS; a QoS must be a number.
inline constexpr TopicPolicy Topic_Compiler_Policy{
    TopicRows::Elements,
    -1,
    {true, true, true, false, false, false, false, false, false, false, false, false, false, true},
    {true, false, true, false, false, false, false, false, false, false, false, false},
    TopicQoS::Number,
    TopicSections::Both_Before_Rows,
    TopicWording::Build};

// One row as read: the value of the first attribute of each name (pointing
// into the parsed document, valid during the call), nullptr where absent.
template <size_t N>
struct TopicRowValues {
    const char* values[N] = {};
    int32_t QoS = 0; // the QoS as a number under TopicQoS::Number, else 0
    size_t Row = 0;  // 1-based, in its section

    const char* operator[](size_t i) const { return values[i]; }
};
using PublishRow = TopicRowValues<pub_attr::Count>;
using SubscribeRow = TopicRowValues<sub_attr::Count>;

// What a reader does with the rows, in file order: all publish rows, then all
// subscribe rows. A row that the policy refuses is not handed over.
class TopicSink {
public:
    virtual ~TopicSink() = default;
    // Before the rows of each section: how many rows it holds at most.
    virtual void Publish_Count(size_t) {}
    virtual void Subscribe_Count(size_t) {}
    virtual void Publish(const PublishRow& row) = 0;
    virtual void Subscribe(const SubscribeRow& row) = 0;
};

// Reads 'file' (root: its first node) into 'sink'. A missing file is read as
// no rows and returns false. A file that is not well-formed XML, a missing
// section and a refused row stop the reading with a fabrello::Error; the rows
// handed over before stay with the sink.
bool Read_Topic_File(const std::filesystem::path& file, const TopicPolicy& policy, TopicSink& sink);
// The same from the text of a file; 'name' names it in errors.
void Read_Topic_Xml(std::string_view xml, const TopicPolicy& policy, TopicSink& sink,
                    const std::string& name = "MQTT_Set_Topic.xml");

} // namespace fabrello::mqtt
