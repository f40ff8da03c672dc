#pragma once
// Reading a record's attributes in one walk. The readers of the project files
// take a dozen values from each of thousands of rows; looking every name up on its own would walk
// the attribute list again and again (and the installed pugixml checks every
// lookup hint by another walk from the first attribute). Instead the attributes
// are visited once, in file order, and each one is matched against the wanted
// names, trying first the name that the file's writer puts next.
#include <cstddef>
#include <cstdint>
#include <pugixml.hpp>

namespace fabrello {

// Exact, case-sensitive comparison of two names, inlined.
inline bool Same_Name(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Most numbers in the project files are short, plain decimals ("12", "1440").
// This reads those without measuring the text first; anything else (signs,
// blanks, hexadecimal, ten digits or more, no digits) returns false and is left
// to the full integer conversion, which gives the same value for the texts
// taken here.
inline bool Small_Decimal(const char* text, int32_t& value)
{
    int32_t v = 0;
    int digits = 0;
    for (; *text; ++text) {
        unsigned d = unsigned(*text - '0');
        if (d > 9 || ++digits > 9)
            return false;
        v = v * 10 + int32_t(d);
    }
    if (digits == 0)
        return false;
    value = v;
    return true;
}

// The value of the first attribute of each wanted name, or nullptr where the
// element has no attribute of that name. 'names' lists the wanted names in the
// order the program writes them; other orders and other attributes are read
// alike, only more slowly. The walk ends as soon as every name was found.
template <size_t N>
class AttributeValues {
public:
    AttributeValues(const pugi::xml_node& node, const char* const (&names)[N])
    {
        size_t next = 0;
        size_t missing = N;
        // The end of the list shows as an empty name (an attribute parsed from
        // a file always has one), which saves a call per attribute.
        for (pugi::xml_attribute a = node.first_attribute(); missing > 0; a = a.next_attribute()) {
            const char* name = a.name();
            if (!*name)
                break;
            size_t i = next;
            if (i >= N || !Same_Name(name, names[i])) {
                for (i = 0; i < N && !Same_Name(name, names[i]); ++i) {
                }
                if (i == N)
                    continue;
            }
            if (!m_values[i]) {
                m_values[i] = a.value();
                --missing;
            }
            next = i + 1;
        }
    }

    // nullptr when absent.
    const char* operator[](size_t i) const { return m_values[i]; }

private:
    const char* m_values[N] = {};
};

} // namespace fabrello
