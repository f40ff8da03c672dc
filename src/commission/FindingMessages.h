#pragma once
// Message-table indexes of the places and sentences of the commissioning
// findings. Their built-in English texts are what the command line prints
// (Make_Finding formats them); the lint tests hold that output to a stored
// copy.
namespace fabrello::commission::msg {

enum : int {
    // Places and parts of sentences.
    kDevice = 2020,          // device %1 (ID %2)
    kDeviceEep = 2021,       // %1 EEP %2 "%3"
    kVariableTitled = 2022,  // device %1 EEP %2 case %3 (%4) %5
    kVariable = 2023,        // device %1 EEP %2 case %3 %4
    kPublishRow = 2024,      // publish row %1 %2
    kSubscribeRow = 2025,    // subscribe row %1 %2
    kByte = 2026,            // byte %1
    kBytes = 2027,           // bytes %1-%2
    kUnreadableDate = 2028,  // an unreadable date

    // Sentences, by finding code.
    kF002 = 2030,
    kD004NotNumber = 2031,
    kD004TooWide = 2032,
    kD002 = 2033,
    kD003 = 2034,
    kD001 = 2035,
    kD005 = 2036,
    kD006 = 2037,
    kA001 = 2038,
    kA007 = 2039,
    kA005Variable = 2040,
    kA005Row = 2041,
    kA002 = 2042,
    kA004 = 2043,
    kA006 = 2044,
    kA003 = 2045,
    kT006 = 2046,
    kT005Empty = 2047,
    kT005TooLong = 2048,
    kT004 = 2049,
    kT003 = 2050,
    kT001 = 2051,
    kT002Hash = 2052,
    kT002Plus = 2053,
    kS001 = 2054,
    kS002 = 2055,
    kS003 = 2056,
    kS004 = 2057,
    kC001Empty = 2058,
    kC001Unparsed = 2059,
    kC002 = 2060,
    kC003 = 2061,
    kC004Empty = 2062,
    kC004NoPassword = 2063,
    kC004WrongPassword = 2064,
    kC005 = 2065,
    kC006 = 2066,
    kA001Group = 2067,
    kA007Group = 2068,
    kNameList = 2069,        // %1; %2
    kNameListMore = 2070,    // %1 and %2 more

    kFirst = kDevice,
    kLast = kNameListMore,
};

} // namespace fabrello::commission::msg
