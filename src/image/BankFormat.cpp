/*
 * Out-of-line parts of the bank format: the messages for a bank whose content is too large, for a
 * writer that would run past its capacity or out of step with the address pass, the reader's
 * lookup of a 0-terminated text, and the conversion between a key text and its 16 record bytes.
 */
#include "image/BankFormat.h"

#include "base/Error.h"
#include "base/Text.h"

#include <cstring>

namespace fabrello::image {

void Throw_Bank_Overflow(int bank, const char* content, uint64_t needed)
{
    // Raised before anything is written, when the computed size of a bank's content exceeds
    // kBankCapacity, for example 131073 bytes against 131072.
    throw Error("The device image does not fit: bank " + std::to_string(bank) + " (" + content
                + ") needs " + std::to_string(needed) + " bytes, but a bank holds at most "
                + std::to_string(kBankCapacity) + " bytes. Nothing was written.");
}

void BankWriter::overflow()
{
    throw Error("Internal error: the device image would be written past the end of its bank");
}

void BankWriter::inconsistent(uint64_t offset, const char* what) const
{
    throw Error(std::string("Internal error: the device image is inconsistent (") + what
                + " laid out at offset " + std::to_string(offset) + " but written at offset "
                + std::to_string(m_pos) + ")");
}

bool BankReader::Text(size_t offset, std::string& text) const
{
    // Cleared first, so every false return leaves 'text' empty.
    text.clear();
    // An offset at or past the end has no text to read.
    if (offset >= m_bytes.size())
        return false;
    size_t end = m_bytes.find('\0', offset);
    // Without a 0 byte between 'offset' and the end of the bank the text is unterminated and is
    // rejected rather than cut short.
    if (end == std::string_view::npos)
        return false;
    text.assign(m_bytes.substr(offset, end - offset));
    return true;
}

std::array<uint8_t, 16> Key_Bytes(std::string_view keyText)
{
    std::array<uint8_t, 16> out{};
    std::u16string units = Utf8_To_Utf16(keyText);
    // At most 16 UTF-16 units are used; each keeps only its low byte, so U+0141 is stored as 0x41,
    // and a shorter text leaves the rest of the 16 bytes at 0.
    for (size_t i = 0; i < units.size() && i < out.size(); ++i)
        out[i] = uint8_t(units[i] & 0xFF);
    return out;
}

std::string Key_Text(const uint8_t* bytes)
{
    size_t n = 16;
    // Trailing 0 bytes are the padding Key_Bytes adds, so they are dropped: bytes 41 42 followed
    // by fourteen 0 give back the two-character text.
    while (n > 0 && bytes[n - 1] == 0)
        --n;
    std::u16string units;
    for (size_t i = 0; i < n; ++i)
        units += char16_t(bytes[i]);
    return Utf16_To_Utf8(units);
}

} // namespace fabrello::image
