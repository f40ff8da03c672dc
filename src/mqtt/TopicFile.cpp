/*
 * Parses an MQTT_Set_Topic.xml document with pugixml and hands its rows to a TopicSink. A
 * TopicPolicy sets what differs between callers: which nodes count as rows, a cap on rows,
 * required attributes, how QoS is taken, when a missing section is found, and how errors are
 * worded. readDocument finds both sections under the first node, tells the sink each section's row
 * count, then streams the rows through readRows. Each fault throws Error, so rows already handed
 * to the sink stay with it.
 */
#include "mqtt/TopicFile.h"

#include "base/AttributeWalk.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

namespace fabrello::mqtt {
namespace {

struct Section {
    const char* name;  // element name
    const char* table; // "publish" or "subscribe", for the build's wording
};
constexpr Section kPublish{Topic_Publish_Section, "publish"};
constexpr Section kSubscribe{Topic_Subscribe_Section, "subscribe"};

// The fault texts of each wording; 'source' names the file.
[[noreturn]] void noSection(const TopicPolicy& policy, const Section& s, const std::string& source)
{
    // Editor wording names the file path and the element. Build wording names MQTT_Set_Topic.xml
    // and the lower-case table.
    if (policy.wording == TopicWording::Editor)
        throw Error("The file " + source + " has no section " + s.name);
    throw Error("MQTT_Set_Topic.xml has no " + std::string(s.name) + " element");
}

[[noreturn]] void noAttribute(const TopicPolicy& policy, const Section& s, size_t row, const char* attribute,
                              const std::string& source)
{
    if (policy.wording == TopicWording::Editor)
        throw Error("Row " + std::to_string(row) + " of " + s.name + " in the file " + source
                    + " has no attribute " + attribute);
    throw Error("MQTT_Set_Topic.xml: " + std::string(s.table) + " row " + std::to_string(row)
                + " has no attribute " + attribute);
}

[[noreturn]] void qosNotANumber(const TopicPolicy& policy, const Section& s, size_t row, const char* value,
                                const std::string& source)
{
    if (policy.wording == TopicWording::Editor)
        throw Error("Row " + std::to_string(row) + " of " + s.name + " in the file " + source + " has the QoS \""
                    + value + "\", which is not a number");
    throw Error("MQTT_Set_Topic.xml: the QoS of " + std::string(s.table) + " row " + std::to_string(row)
                + " is \"" + value + "\", which is not a number");
}

bool isRow(const pugi::xml_node& node, const TopicPolicy& policy)
{
    // Under Every_Node, comments and text nodes count as rows too.
    return policy.rows == TopicRows::Every_Node || node.type() == pugi::node_element;
}

// The rows the reading will offer at most: tables are sized once, not grown.
size_t rowCount(const pugi::xml_node& section, const TopicPolicy& policy)
{
    size_t n = 0;
    for (pugi::xml_node c = section.first_child(); c; c = c.next_sibling())
        n += isRow(c, policy);
    // The count is capped at maxRows, with -1 meaning no cap; for example, 1500 children with
    // maxRows 1024 give 1024.
    if (policy.maxRows >= 0 && n > size_t(policy.maxRows))
        n = size_t(policy.maxRows);
    return n;
}

// Hands every row of 'section' to 'take'; throws at a refused row.
template <size_t N, typename Take>
void readRows(const pugi::xml_node& section, const Section& s, const char* const (&names)[N],
              const std::array<bool, N>& required, size_t qos, const TopicPolicy& policy,
              const std::string& source, Take take)
{
    // One object serves every row, so Row keeps counting and unset fields carry over from the row
    // before.
    TopicRowValues<N> row;
    for (pugi::xml_node node = section.first_child(); node; node = node.next_sibling()) {
        if (!isRow(node, policy))
            continue;
        // Stops at the same cap that rowCount applied, so the sink never gets more rows than
        // announced.
        if (policy.maxRows >= 0 && row.Row >= size_t(policy.maxRows))
            break;
        ++row.Row;
        const AttributeValues<N> values(node, names);
        for (size_t i = 0; i < N; ++i)
            row.values[i] = values[i];
        // A faulty row is refused whole, so a reader gets only complete rows.
        for (size_t i = 0; i < N; ++i)
            if (required[i] && !row.values[i])
                noAttribute(policy, s, row.Row, names[i], source);
        // An absent QoS can reach here only when QoS is not required. Small_Decimal is tried
        // before the general integer parser, and text that neither accepts refuses the row.
        if (policy.qos == TopicQoS::Number) {
            const char* text = row.values[qos];
            if (!text) {
                row.QoS = 0; // an optional QoS that is absent
            } else if (int32_t small; Small_Decimal(text, small)) {
                row.QoS = small;
            } else if (auto v = Try_Int_From_Text(text)) {
                row.QoS = *v;
            } else {
                qosNotANumber(policy, s, row.Row, text, source);
            }
        }
        // The row's pointers lead into 'doc' and are valid only during this call.
        take(row);
    }
}

void readDocument(const pugi::xml_document& doc, const TopicPolicy& policy, TopicSink& sink,
                  const std::string& source)
{
    // The root is the document's first child node, of any kind.
    const pugi::xml_node root = doc.first_child();
    const pugi::xml_node pub = root.child(Topic_Publish_Section);
    const pugi::xml_node sub = root.child(Topic_Subscribe_Section);
    // Under Both_Before_Rows a missing subscribe section throws before any row is read. Under
    // In_Turn it throws only after all publish rows were handed over.
    if (policy.sections == TopicSections::Both_Before_Rows) {
        if (!pub)
            noSection(policy, kPublish, source);
        if (!sub)
            noSection(policy, kSubscribe, source);
    }
    if (!pub)
        noSection(policy, kPublish, source);
    sink.Publish_Count(rowCount(pub, policy));
    readRows(pub, kPublish, Publish_Attributes, policy.publishRequired, pub_attr::QoS, policy, source,
             [&sink](const PublishRow& r) { sink.Publish(r); });
    if (!sub)
        noSection(policy, kSubscribe, source);
    sink.Subscribe_Count(rowCount(sub, policy));
    readRows(sub, kSubscribe, Subscribe_Attributes, policy.subscribeRequired, sub_attr::QoS, policy, source,
             [&sink](const SubscribeRow& r) { sink.Subscribe(r); });
}

} // namespace

bool Read_Topic_File(const std::filesystem::path& file, const TopicPolicy& policy, TopicSink& sink)
{
    std::error_code ec;
    // An error while testing for the file is treated like a missing file: it returns false without
    // throwing.
    if (!std::filesystem::exists(file, ec))
        return false;
    pugi::xml_document doc;
    Load_Xml_File_Or_Throw(file, doc);
    readDocument(doc, policy, sink, file.string());
    return true;
}

void Read_Topic_Xml(std::string_view xml, const TopicPolicy& policy, TopicSink& sink, const std::string& name)
{
    pugi::xml_document doc;
    // Uses the shared parse options. The error gives pugixml's description and the byte offset of
    // the fault.
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions);
    if (!r)
        throw Error("The file " + name + " is not valid XML (" + std::string(r.description()) + " at offset "
                    + std::to_string(r.offset) + ")");
    readDocument(doc, policy, sink, name);
}

} // namespace fabrello::mqtt
