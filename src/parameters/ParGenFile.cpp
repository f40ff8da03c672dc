#include "parameters/ParGenFile.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Xml.h"

#include <system_error>

namespace fabrello::parameters {
namespace {

// As_Written reads with the program's usual options except two: line ends
// inside texts are not normalised (a certificate pasted with CR LF keeps its
// CR LF), and an element whose whole text is blanks or line ends keeps that
// text (a password may be a blank).
unsigned parseOptions(ParGenText text)
{
    return text == ParGenText::As_Written
               ? (kXmlParseOptions | pugi::parse_ws_pcdata_single) & ~unsigned(pugi::parse_eol)
               : kXmlParseOptions;
}

} // namespace

ParGenFile::ParGenFile(const std::filesystem::path& file, const ParGenPolicy& policy) : m_policy(policy)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        if (policy.missing == ParGenMissing::Error)
            throw Error("The file " + file.string() + " does not exist");
        return;
    }
    std::string bytes;
    if (!std::filesystem::is_regular_file(file, ec) || !Read_File(file, bytes))
        throw Error("The file " + file.string() + " cannot be read");
    parse(bytes, file.string());
}

ParGenFile ParGenFile::From_Bytes(std::string_view bytes, const ParGenPolicy& policy, const std::string& name)
{
    ParGenFile f(policy);
    f.parse(bytes, name);
    return f;
}

void ParGenFile::parse(std::string_view bytes, const std::string& name)
{
    pugi::xml_parse_result r =
        m_doc.load_buffer(bytes.data(), bytes.size(), parseOptions(m_policy.text), pugi::encoding_auto);
    if (!r)
        throw Error("The file " + name + " is not valid XML (" + r.description() + " at offset "
                    + std::to_string(r.offset) + ")");
    m_exists = true;
    m_root = m_policy.root == ParGenRoot::First_Element ? m_doc.document_element() : m_doc.first_child();
}

std::optional<std::string> ParGenFile::Text(const char* element) const
{
    pugi::xml_node e = m_root.child(element);
    if (!e)
        return std::nullopt;
    if (m_policy.text == ParGenText::Normalised)
        return std::string(e.text().get());
    // A comment between two pieces of text does not cut the value short.
    std::string text;
    for (pugi::xml_node child : e.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

} // namespace fabrello::parameters
