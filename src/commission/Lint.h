#pragma once
// The commissioning lint: checks that neither editor makes because they only
// meet in the converter, plus the MQTT and TLS settings a broker refuses.
//
// Codes (stable; tools may rely on them):
//   F001 error    a project file cannot be read; the update would stop there
//   F002 warning  there is no ParGen.xml (session and TLS rules are then skipped)
//   D001 warning  two devices carry the same EnOcean ID
//   D002 error    device ID 0
//   D003 error    device ID 0xFFFFFFFF (the broadcast ID)
//   D004 error    device ID that is not a number or does not fit 32 bits
//   D005 warning  a variable whose case the catalogue does not know (left out of the update)
//   D006 note     Smart ACK EEPs are kept in the file but not sent to the converter
//   A001 error    variables write the same bits of the data array (one finding per group)
//   A002 warning  a publish row reads only bytes that nothing writes
//   A003 warning  a variable that no publish row reads
//   A004 error    a publish row holds only part of a variable's bits
//   A005 error    a variable or topic row that runs past the 1440-byte data array
//   A006 warning  a Float publish row over the raw bits of a variable
//   A007 warning  a subscribe row writes bytes that a variable or another subscribe row writes
//                 (one finding per group of entries on the same bytes)
//   T001 error    '+' or '#' in a published topic or in the will topic
//   T002 error    a wildcard misplaced in a subscribe filter
//   T003 warning  a topic starting with '$'
//   T004 error    a NUL character in a topic
//   T005 error    an empty topic or one over 65535 bytes
//   T006 warning  the same topic published by two rows
//   S001 error    empty client ID with clean session 0
//   S002 warning  keep-alive 0
//   S003 error    will flag set with an empty will topic
//   S004 warning  QoS 2 on a timer topic published faster than once a second
//   C001 error    a certificate that is empty or does not parse
//   C002 error    an expired certificate
//   C003 error    a certificate not yet valid
//   C004 error    a client key that is empty, does not parse or does not open with its password
//   C005 error    a client key that does not belong to the client certificate
//   C006 note     TLS without server authentication
#include "commission/DataArrayMap.h"
#include "commission/Finding.h"
#include "commission/Project.h"
#include "enocean/Catalog.h"

#include <ctime>
#include <vector>

namespace fabrello::commission {

// All findings for the project files and their data-array map, in a fixed
// order: files, devices, data array, topics, session, TLS. 'now' dates the
// certificate checks.
std::vector<Finding> Lint_Project(const ProjectFiles& files, const DataArrayMap& map, std::time_t now);

// Reads the project files of 'dir', maps them and lints them: what the update
// step runs before it compiles. Never throws for the files' content.
std::vector<Finding> Lint_Folder(const std::filesystem::path& dir, const enocean::TCatalog_EnOcean& catalog,
                                 std::time_t now);

// One line per finding ("LEVEL CODE FILE, WHERE: SENTENCE") and a count line.
std::string Findings_Text(const std::vector<Finding>& findings);
std::string Findings_Json(const std::vector<Finding>& findings);

} // namespace fabrello::commission
