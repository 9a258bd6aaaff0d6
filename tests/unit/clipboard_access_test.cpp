// The privacy marks: the rule over the marks, the value of a mark's block,
// and the marks read from the real clipboard.
#include "wfx/capture/clipboard_access.h"

#include "clipboard_blocks.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

namespace {

// A mark that is offered without a value stands for a format that is present but whose block could
// not be read.
ValueMark valueMark(bool offered, std::optional<uint32_t> value = std::nullopt) {
    ValueMark mark;
    mark.offered = offered;
    mark.value = value;
    return mark;
}

TEST(MarksKeepContentOut, AnyMarkThatSaysNo) {
    struct Case {
        const char* what;
        PrivacyMarks marks;
        bool out;
    };
    const auto marks = [](bool exclude, bool ignore, ValueMark history, ValueMark cloud) {
        PrivacyMarks m;
        m.excludeFromMonitoring = exclude;
        m.viewerIgnore = ignore;
        m.historyAllowed = history;
        m.cloudAllowed = cloud;
        return m;
    };
    const ValueMark absent = valueMark(false);
    // One refusal outweighs any permission. A value of 0 or an unreadable one refuses, and other
    // numbers allow. 0x100 has a zero low byte, so the rule must weigh the whole number. A value
    // counts only if its format was offered.
    const Case cases[] = {
        {"no marks", marks(false, false, absent, absent), false},
        {"exclusion format", marks(true, false, absent, absent), true},
        {"viewer ignore", marks(false, true, absent, absent), true},
        {"history 0", marks(false, false, valueMark(true, 0), absent), true},
        {"history 1", marks(false, false, valueMark(true, 1), absent), false},
        {"history any other number", marks(false, false, valueMark(true, 0x100), absent), false},
        {"history unreadable", marks(false, false, valueMark(true), absent), true},
        {"cloud 0", marks(false, false, absent, valueMark(true, 0)), true},
        {"cloud 1", marks(false, false, absent, valueMark(true, 1)), false},
        {"history 1 but cloud 0", marks(false, false, valueMark(true, 1), valueMark(true, 0)), true},
        {"both allowed", marks(false, false, valueMark(true, 1), valueMark(true, 1)), false},
        {"a value without its format", marks(false, false, valueMark(false, 0), absent), false},
    };
    for (const Case& c : cases) EXPECT_EQ(marksKeepContentOut(c.marks), c.out) << c.what;
}

TEST(MarkValueOfBlock, FirstFourBytesLittleEndian) {
    // Four bytes are needed and a fifth is ignored. With 3 bytes the result is no value rather
    // than a number padded with zeros, and a null block is refused whatever its size says.
    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04, 0xFF};
    EXPECT_EQ(markValueOfBlock(bytes, 4), 0x04030201u);
    EXPECT_EQ(markValueOfBlock(bytes, 5), 0x04030201u);
    EXPECT_EQ(markValueOfBlock(bytes, 3), std::nullopt);
    EXPECT_EQ(markValueOfBlock(bytes, 0), std::nullopt);
    EXPECT_EQ(markValueOfBlock(nullptr, 4), std::nullopt);
}

TEST(ReadPrivacyMarks, AsTheClipboardOffersThem) {
    // A message-only window is enough as owner. Without one, EmptyClipboard leaves the clipboard
    // ownerless and SetClipboardData then fails.
    HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // The explicit length keeps the zero bytes: the letter and its terminator, two bytes each in
    // UTF-16.
    const std::pair<UINT, std::string> text{CF_UNICODETEXT, std::string("x\0\0\0", 4)};
    for (const PrivacyMarkCase& mark : privacyMarkCases()) {
        ASSERT_TRUE(putClipboardBlocks(owner, {text, privacyMarkBlock(mark)})) << mark.what;
        // putClipboardBlocks has closed the clipboard again, and its data can be read only while
        // it is open, so all three reads come before CloseClipboard.
        ASSERT_TRUE(OpenClipboard(owner));
        const PrivacyMarks marks = readPrivacyMarks();
        const bool privateContent = clipboardContentPrivate(1);
        // With 0 as the argument the same marks must have no effect, so this is expected false
        // even for those that keep content out.
        const bool notRespected = clipboardContentPrivate(0);
        CloseClipboard();
        EXPECT_EQ(marksKeepContentOut(marks), mark.keepsOut) << mark.what;
        EXPECT_EQ(privateContent, mark.keepsOut) << mark.what;
        EXPECT_FALSE(notRespected) << mark.what;
    }
    // Text alone.
    ASSERT_TRUE(putClipboardBlocks(owner, {text}));
    ASSERT_TRUE(OpenClipboard(owner));
    const PrivacyMarks none = readPrivacyMarks();
    CloseClipboard();
    // Checks the individual marks as well, so that text alone shows none of them as offered.
    EXPECT_FALSE(none.excludeFromMonitoring || none.viewerIgnore || none.historyAllowed.offered ||
                 none.cloudAllowed.offered);
    DestroyWindow(owner);
}

}  // namespace
