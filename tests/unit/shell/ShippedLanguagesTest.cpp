// The language files shipped in the program folder translate every text the program shows.
#include "shell/MessageTable.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;
using fabrello::shell::MessageTable;

namespace {

fs::path languageSources()
{
    // The language sources are resources/LANGUAGE, two folders above the test fixtures folder.
    return fabrello::test::Fixtures_Dir().parent_path().parent_path() / "resources" / "LANGUAGE";
}

// Texts of an older editor that no dialog shows need no translation.
bool shown(int index)
{
    // Indices 800 to 899 are the ones treated as not shown.
    return index < 800 || index >= 900;
}

// Every non-English .lng file must start with the UTF-8 byte order mark. It must translate every
// shown index that has English text, and it must set no index that has none. Where the English
// text starts or ends with a blank, the translation must too.
TEST(ShippedLanguages, EveryShownEnglishTextIsTranslatedUnderItsIndex)
{
    MessageTable english;
    english.Load_Default_Messages();
    // A sentinel written into every slot before loading, so that any index the file leaves unset
    // can still be told apart afterwards.
    const std::string unset = "\x01unset";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(languageSources())) {
        if (entry.path().extension() != ".lng" || entry.path().filename() == "English.lng")
            continue;
        ++files;
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(fabrello::test::Read_All(entry.path()).substr(0, 3), "\xEF\xBB\xBF") << name << ": UTF-8 BOM";

        MessageTable t;
        t.Load_Default_Messages();
        for (int i = 0; i < MessageTable::Count; ++i)
            t.Set(i, unset);
        ASSERT_TRUE(t.Load_Language_File(entry.path())) << name;
        for (int i = 0; i < MessageTable::Count; ++i) {
            const std::string& en = english[i];
            const std::string& tr = t[i];
            // An English text of a single blank counts as having no text, so a translation for
            // that index would be a wrong index.
            const bool needed = en != " " && shown(i);
            if (needed) {
                EXPECT_NE(tr, unset) << name << ": no translation of " << i << " \"" << en << '"';
            } else {
                EXPECT_EQ(tr, unset) << name << ": " << i << " has no English text (wrong index?)";
                continue;
            }
            if (tr == unset)
                continue;
            EXPECT_FALSE(tr.empty()) << name << ": " << i;
            // Texts that are joined to a number or a name keep their blanks.
            if (en.front() == ' ') {
                EXPECT_EQ(tr.front(), ' ') << name << ": " << i << " \"" << tr << '"';
            }
            if (en.back() == ' ') {
                EXPECT_EQ(tr.back(), ' ') << name << ": " << i << " \"" << tr << '"';
            }
        }
    }
    // Guards against an empty or wrong folder passing with no files checked.
    EXPECT_GE(files, 2);
}

// The numbers of the %1..%9 a text is filled with, as a set of digits.
std::string placeholders(const std::string& text)
{
    std::string digits;
    // Stops one character before the end because each match needs a following digit. For example,
    // "%2 of %1 %2" gives "12", while "%10" gives "1" and "%0" or a trailing "%" give nothing.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '1' && text[i + 1] <= '9'
            && digits.find(text[i + 1]) == std::string::npos)
            digits += text[i + 1];
    std::sort(digits.begin(), digits.end());
    return digits;
}

// English.lng is checked as well. Each translated text must use exactly the same set of %1..%9
// numbers as the built-in English text, regardless of order or repeats.
TEST(ShippedLanguages, TranslationsKeepEveryArgumentOfTheEnglishText)
{
    MessageTable english;
    english.Load_Default_Messages();
    for (const auto& entry : fs::directory_iterator(languageSources())) {
        if (entry.path().extension() != ".lng")
            continue;
        MessageTable t;
        t.Load_Default_Messages();
        ASSERT_TRUE(t.Load_Language_File(entry.path()));
        for (int i = 0; i < MessageTable::Count; ++i)
            EXPECT_EQ(placeholders(t[i]), placeholders(english[i]))
                << entry.path().filename().string() << ": " << i << " \"" << t[i] << '"';
    }
}

// Loading English.lng over the defaults must change no index, so the file and the built-in texts
// agree text by text.
TEST(ShippedLanguages, EnglishFileKeepsTheBuiltInTexts)
{
    MessageTable english;
    english.Load_Default_Messages();
    MessageTable t;
    t.Load_Default_Messages();
    ASSERT_TRUE(t.Load_Language_File(languageSources() / "English.lng"));
    for (int i = 0; i < MessageTable::Count; ++i)
        EXPECT_EQ(t[i], english[i]) << i;
}

TEST(ShippedLanguages, EveryLanguageHasItsFlagAndThereIsADefaultFlag)
{
    // DefaultFlag.bmp has no .lng of its own; it must exist beside the language files.
    EXPECT_TRUE(fs::is_regular_file(languageSources() / "DefaultFlag.bmp"));
    for (const auto& entry : fs::directory_iterator(languageSources())) {
        if (entry.path().extension() != ".lng")
            continue;
        fs::path flag = entry.path();
        flag.replace_extension(".bmp");
        EXPECT_TRUE(fs::is_regular_file(flag)) << flag;
        std::string bytes = fabrello::test::Read_All(flag);
        // The BMP header with its info header reaches at least through the height field at offsets
        // 22 to 25, so 26 bytes are needed before reading.
        ASSERT_GE(bytes.size(), 26u) << flag;
        EXPECT_EQ(bytes.substr(0, 2), "BM") << flag;
        // Reads a little-endian 32-bit value as stored in BMP headers.
        auto le32 = [&](size_t at) {
            return int(uint8_t(bytes[at])) | int(uint8_t(bytes[at + 1])) << 8 | int(uint8_t(bytes[at + 2])) << 16
                   | int(uint8_t(bytes[at + 3])) << 24;
        };
        // Offsets 18 and 22 hold the bitmap's width and height, so every flag must be 48 by 48
        // pixels.
        EXPECT_EQ(le32(18), 48) << flag;
        EXPECT_EQ(le32(22), 48) << flag;
    }
}

} // namespace
