#pragma once
// XML helpers shared by every reader and writer of the program's files.
#include "base/AtomicFile.h"

#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace fabrello {

// The parse options of every reader: comments are kept as nodes because several
// readers must see them; whitespace-only text between elements is dropped.
constexpr unsigned kXmlParseOptions = pugi::parse_default | pugi::parse_comments;

// How loading an XML file went.
struct XmlLoad {
    enum class Status { Loaded, Missing, Malformed };
    Status status = Status::Loaded;
    std::string Problem; // empty when loaded; otherwise names the file and says why (with the byte offset)

    explicit operator bool() const { return status == Status::Loaded; }
};

// Loads 'path' into 'doc'. A missing file (or anything but a regular file in
// its place) and a file that is not well-formed XML are reported, not thrown.
XmlLoad Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& doc);

// Loads 'path' or throws fabrello::Error naming the file and the parse error.
void Load_Xml_File_Or_Throw(const std::filesystem::path& path, pugi::xml_document& doc);

// The document as the program writes it: UTF-8, no declaration, no indentation.
std::string Xml_To_String(const pugi::xml_document& doc);

// Writes the document atomically in the program's form.
void Save_Xml_File(const pugi::xml_document& doc, const std::filesystem::path& path,
                   FileAccess access = FileAccess::Normal);

// Text of the first child element named 'name', or nullopt when there is none.
std::optional<std::string> Child_Text(const pugi::xml_node& parent, const char* name);

} // namespace fabrello
