// UTF-16 to UTF-8 and back, and other code pages in.
#include "shared/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8Text, OutOfUtf16) {
    struct Case {
        std::wstring text;
        std::string utf8;
    };
    const Case cases[] = {
        {L"", ""},
        {L"plain", "plain"},
        {L"\u00e9t\u00e9 \u20ac", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},                 // a surrogate pair
        {std::wstring(1, L'\xD800'), "\xEF\xBF\xBD"},          // a lone surrogate becomes U+FFFD
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},  // zeros are text too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8Of(c.text), c.utf8) << c.utf8;
        std::string appended = "head:";
        EXPECT_TRUE(appendUtf8(appended, c.text.data(), c.text.size()));
        EXPECT_EQ(appended, "head:" + c.utf8);
    }
}

TEST(Utf8Text, IntoUtf16) {
    struct Case {
        UINT codePage;
        DWORD flags;
        std::string bytes;
        bool converted;
        std::wstring text;
    };
    const Case cases[] = {
        {CP_UTF8, 0, "", true, L""},
        {CP_UTF8, 0, "\xC3\xA9t\xC3\xA9", true, L"\u00e9t\u00e9"},
        {CP_UTF8, 0, "\xF0\x9F\x98\x80", true, L"\U0001F600"},
        {CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3\xA9", true, L"\u00e9"},
        {CP_UTF8, MB_ERR_INVALID_CHARS, "ab\xFF", false, L""},  // not UTF-8: refused, nothing kept
        {CP_UTF8, MB_ERR_INVALID_CHARS, "\xC3", false, L""},    // cut in the middle of a character
        {CP_UTF8, 0, "ab\xFF", true, L"ab\uFFFD"},              // without the flag: replaced
        {CP_ACP, 0, "plain", true, L"plain"},
    };
    for (const Case& c : cases) {
        std::wstring text = L"old";
        EXPECT_EQ(wideFromCodePage(c.codePage, c.flags, c.bytes.data(), c.bytes.size(), text), c.converted) << c.bytes;
        EXPECT_EQ(text, c.text) << c.bytes;
    }
}

}  // namespace
