// The viewer's pure rules: layout, status texts, keys, search ranges, and
// which linked pictures may be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "support/temp_folder.h"
#include "shared/win_handles.h"
#include "wlx/clipboard_handover.h"
#include "wlx/edit_distance.h"
#include "wlx/editor.h"
#include "wlx/editor_text.h"
#include "wlx/image_preview.h"
#include "wlx/lister_layout.h"
#include "wlx/search.h"
#include "wlx/status_text.h"

#include <commdlg.h>
#include <richedit.h>

namespace {
struct Box {
    int x, y, width, height;
};
Box box(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}
void expectBox(const RECT& r, Box want, const char* what) {
    const Box got = box(r);
    EXPECT_EQ(got.x, want.x) << what;
    EXPECT_EQ(got.y, want.y) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
}
}  // namespace

TEST(ListerLayout, PlacesEditorPreviewAndStatusBar) {
    struct Case {
        int width, height;
        bool preview;
        Box editor, previewBox, status;
    } cases[] = {
        // 400 high with a picture: 378 above the status bar, a third of it for the preview.
        {300, 400, true, {0, 0, 300, 254}, {0, 254, 300, 124}, {0, 378, 300, 22}},
        {300, 400, false, {0, 0, 300, 378}, {0, 0, 0, 0}, {0, 378, 300, 22}},
        // Lower than the status bar: no room for the editor, the bar keeps its height.
        {300, 10, false, {0, 0, 300, 0}, {0, 0, 0, 0}, {0, 0, 300, 22}},
        {300, 10, true, {0, 0, 300, 0}, {0, 0, 300, -3}, {0, -3, 300, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " preview " << c.preview);
        const ListerLayout layout = computeListerLayout(c.width, c.height, c.preview);
        expectBox(layout.editor, c.editor, "editor");
        if (c.preview) expectBox(layout.preview, c.previewBox, "preview");
        expectBox(layout.statusBar, c.status, "status bar");
    }
}

TEST(ListerLayout, StatusPartsEndAtFixedShares) {
    const std::array<int, 5> edges = statusPartEdges(1000);
    EXPECT_EQ(edges, (std::array<int, 5>{150, 350, 600, 750, -1}));
    EXPECT_EQ(statusPartEdges(99), (std::array<int, 5>{14, 34, 59, 74, -1}));
}

TEST(ListerLayout, PreviewKeepsAspectRatioAndCentres) {
    struct Case {
        int width, height, bitmapWidth, bitmapHeight;
        Box target;
    } cases[] = {
        {400, 400, 100, 50, {0, 100, 400, 200}},     // enlarged
        {400, 200, 1000, 1000, {100, 0, 200, 200}},  // reduced
        {400, 200, 0, 50, {0, 0, 400, 200}},         // broken bitmap: the whole area
        {0, 200, 100, 50, {0, 0, 0, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bitmapWidth << "x" << c.bitmapHeight << " in " << c.width << "x" << c.height);
        expectBox(previewTarget(c.width, c.height, c.bitmapWidth, c.bitmapHeight), c.target, "target");
    }
}

TEST(ListerStatusText, FillsEveryPlaceholder) {
    EXPECT_EQ(positionText(L"Ln {l}, Col {c}", 0, 0), L"Ln 1, Col 1");
    EXPECT_EQ(positionText(L"{c}/{c} {l}", 4, 9), L"10/10 5");
    EXPECT_EQ(countsText(L"{c} chars, {l} lines", 0, 1), L"0 chars, 1 lines");
    // A number is not searched again for the next placeholder.
    EXPECT_EQ(countsText(L"{c}", 12, 3), L"12");
    EXPECT_EQ(encodingName(TextEncoding::Utf8), L"UTF-8");
    EXPECT_EQ(encodingName(TextEncoding::Utf16Le), L"UTF-16LE");
    EXPECT_EQ(encodingName(TextEncoding::Ansi), L"ANSI");
    EXPECT_EQ(encodingName(static_cast<TextEncoding>(7)), L"ANSI");
}

TEST(ListerKeys, ModesDecideWhatAKeyDoes) {
    struct Case {
        WPARAM key;
        bool ctrl, alt, editMode, inHostMainWindow;
        EditorKeyAction action;
    } cases[] = {
        {'E', true, false, false, false, EditorKeyAction::EnterEditMode},
        {'E', true, false, true, false, EditorKeyAction::Save},
        {'E', false, false, false, false, EditorKeyAction::PassOn},
        {'S', true, false, false, false, EditorKeyAction::PassOn},
        {'S', true, false, true, false, EditorKeyAction::Save},
        // AltGr arrives as Ctrl+Alt and types a character (AltGr+E: the euro
        // sign, or the Polish e with ogonek; AltGr+S: the Polish s with acute).
        {'E', true, true, true, false, EditorKeyAction::PassOn},
        {'E', true, true, false, false, EditorKeyAction::PassOn},
        {'S', true, true, true, false, EditorKeyAction::PassOn},
        {'E', false, true, true, false, EditorKeyAction::PassOn},
        {VK_ESCAPE, false, false, false, false, EditorKeyAction::CloseViewer},
        {VK_ESCAPE, true, false, false, false, EditorKeyAction::CloseViewer},
        {VK_ESCAPE, true, true, true, false, EditorKeyAction::Discard},
        {VK_ESCAPE, false, false, true, false, EditorKeyAction::Discard},
        {VK_ESCAPE, false, false, true, true, EditorKeyAction::Discard},
        // In the file manager's quick view the root window is the file manager itself.
        {VK_ESCAPE, false, false, false, true, EditorKeyAction::PassOn},
        {'A', true, false, true, false, EditorKeyAction::PassOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " ctrl " << c.ctrl << " alt " << c.alt << " edit "
                                        << c.editMode);
        KeyModifiers held;
        held.ctrl = c.ctrl;
        held.alt = c.alt;
        EXPECT_EQ(editorKeyAction(c.key, held, c.editMode, c.inHostMainWindow), c.action);
    }
}

// What the editor is given: one line break form, and nothing that ends the
// text early.
TEST(ListerEditorText, EveryLineBreakBecomesCrLfAndNulShows) {
    const struct {
        std::wstring stored;
        std::wstring shown;
    } cases[] = {
        {L"one\ntwo\nthree", L"one\r\ntwo\r\nthree"},
        {L"one\rtwo", L"one\r\ntwo"},
        {L"one\r\r\ntwo", L"one\r\n\r\ntwo"},  // the control would make one soft break of it
        {L"one\n\rtwo", L"one\r\n\r\ntwo"},
        {L"one\r\ntwo\r\n", L"one\r\ntwo\r\n"},  // already in the editor's form
        {std::wstring(L"one\0two", 7), L"one\xFFFDtwo"},
        {std::wstring(L"\0", 1), L"\xFFFD"},
        {L"\r", L"\r\n"},
        {L"\n\n", L"\r\n\r\n"},
        {L"", L""},
        {L"tab\there", L"tab\there"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(textForEditor(c.stored), c.shown) << testing::PrintToString(c.stored);
        EXPECT_EQ(textForEditor(c.shown), c.shown) << "not stable: " << testing::PrintToString(c.shown);
    }
}

// A range counts units of the stored text; the editor holds one character
// per line break of the text it was given. Every offset of texts with each
// form of line break lands where the editor has the same stored prefix.
TEST(ListerEditorText, StoredOffsetsMapToTheEditorsCharacters) {
    // The editor's length of a text in its own form: CR LF is one character.
    const auto editorLength = [](const std::wstring& shown) {
        long length = 0;
        for (size_t i = 0; i < shown.size(); ++i, ++length) {
            if (shown[i] == L'\r' && i + 1 < shown.size() && shown[i + 1] == L'\n') ++i;
        }
        return length;
    };
    const std::wstring texts[] = {L"ab\ncd\n\nef", L"ab\rcd\r\ref", L"ab\r\r\ncd\r\r\r\nef", L"a\n\r\nb\r\n\rc",
                                  std::wstring(L"ab\0c\r\nd\0", 8)};
    for (const std::wstring& text : texts) {
        for (size_t offset = 0; offset <= text.size() + 1; ++offset) {
            const std::wstring prefix = text.substr(0, std::min(offset, text.size()));
            EXPECT_EQ(toEditorPosition(text, offset), editorLength(textForEditor(prefix)))
                << testing::PrintToString(text) << " at " << offset;
        }
    }
}

TEST(ListerSearch, RangesFollowTheFlags) {
    struct Case {
        int flags;
        LONG from, to;
        DWORD findFlags;
    } cases[] = {
        {lcs_findfirst, 0, -1, FR_DOWN},
        {0, 9, -1, FR_DOWN},  // continues after the selection 5..9
        {lcs_findfirst | lcs_backwards, 40, 0, 0},
        {lcs_backwards, 5, 0, 0},  // continues before the selection
        {lcs_findfirst | lcs_matchcase | lcs_wholewords, 0, -1, FR_DOWN | FR_MATCHCASE | FR_WHOLEWORD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        const SearchRange range = searchRange(c.flags, 5, 9, 40);
        EXPECT_EQ(range.from, c.from);
        EXPECT_EQ(range.to, c.to);
        EXPECT_EQ(range.findFlags, c.findFlags);
    }
}

TEST(ListerPreview, OnlyBitmapFilesMayBeOpened) {
    EXPECT_TRUE(isOpenablePreviewPath(L"C:\\Temp\\a.scrap.linkedimage.bmp"));
    EXPECT_TRUE(isOpenablePreviewPath(L"C:\\Temp\\A.BMP"));
    EXPECT_FALSE(isOpenablePreviewPath(L"C:\\Windows\\notepad.exe"));
    EXPECT_FALSE(isOpenablePreviewPath(L"C:\\Temp\\a.bmp.exe"));
    EXPECT_FALSE(isOpenablePreviewPath(L"C:\\Temp\\a.bmp "));
    EXPECT_FALSE(isOpenablePreviewPath(L"https://example.com/x"));
    EXPECT_FALSE(isOpenablePreviewPath(L".bm"));
    EXPECT_FALSE(isOpenablePreviewPath(L""));
}

TEST(ListerPreview, SidecarNamesThePictureAsUtf8) {
    TempFolder dir;
    const std::wstring entry = dir.file(L"Note_7.scrap");
    EXPECT_EQ(readImageSidecar(entry), L"") << "no sidecar";
    ASSERT_TRUE(dir.writeBytes(L"Note_7.scrap.image", ""));
    EXPECT_EQ(readImageSidecar(entry), L"") << "empty sidecar";
    ASSERT_TRUE(dir.writeText(L"Note_7.scrap.image", std::wstring(L"C:\\Tmp\\Bild \u00e4.bmp\r\n")));
    EXPECT_EQ(readImageSidecar(entry), L"C:\\Tmp\\Bild \u00e4.bmp\r\n") << "taken as it stands";
    ASSERT_TRUE(dir.writeBytes(L"Note_7.scrap.image", std::string(maxImageSidecarBytes + 1, 'a')));
    EXPECT_EQ(readImageSidecar(entry), L"") << "too long to name a path";
}

namespace {
// A 24-bit BMP file of width x 1 pixels, every row padded to 4 bytes.
std::string bmpFile(uint8_t width) {
    const size_t row = (width * 3u + 3u) / 4u * 4u;
    std::string bmp = std::string("BM") + std::string(8, '\0') + std::string("\x36\0\0\0", 4);
    bmp += std::string("\x28\0\0\0", 4) + std::string(1, static_cast<char>(width)) + std::string(3, '\0');
    bmp += std::string("\x01\0\0\0\x01\0\x18\0", 8) + std::string(24, '\0');
    return bmp + std::string(row, '\x7f');
}
}  // namespace

TEST(ListerPreview, OnlyWholeBitmapFilesAreLoaded) {
    const std::string whole = bmpFile(5);  // 54 bytes of headers, one row of 16 bytes
    struct Case {
        std::string start;
        unsigned long long size;
        bool complete;
    } cases[] = {
        {whole, whole.size(), true},
        {whole + "trailing", whole.size() + 8, true},
        {whole.substr(0, whole.size() - 1), whole.size() - 1, false},  // last pixel row cut short
        {whole.substr(0, 54), 54, false},                              // no pixels at all
        {whole.substr(0, 60), whole.size(), true},                     // headers and a part read, the rest on disk
        {whole, whole.size() - 1, false},                              // more bytes than the file has
        {"BM" + whole.substr(2, 20), 22, false},
        {"MB" + whole.substr(2), whole.size(), false},
        {std::string(), 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.size() << " bytes of " << c.size);
        EXPECT_EQ(isCompleteBitmapFile(c.start, c.size), c.complete);
    }
}

// The preview paints through a memory bitmap selected into a memory DC. Its
// owners, declared in that order, put the DC's own bitmap back before the
// painted one is deleted, however the scope is left: a bitmap still selected
// would not be deleted at all.
TEST(ListerPreview, APaintedBitmapIsDeselectedBeforeItIsDeleted) {
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    const HGDIOBJ original = GetCurrentObject(dc.get(), OBJ_BITMAP);
    HBITMAP painted = nullptr;
    try {
        UniqueBitmap canvas(CreateBitmap(8, 8, 1, 32, nullptr));
        painted = canvas.get();
        const SelectedObject selected(dc.get(), canvas.get());
        ASSERT_TRUE(selected.selected());
        EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), painted);
        throw std::runtime_error("painting failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_BITMAP), original);
    EXPECT_EQ(GetObjectType(painted), 0u) << "the painted bitmap was not deleted";
}

TEST(ListerPreview, PictureThatIsNoBitmapFileIsShownButNotOpenable) {
    TempFolder dir;
    // A valid 1x1 BMP also under a name that is not ".bmp".
    const std::string bmp = bmpFile(1);
    ASSERT_TRUE(dir.writeBytes(L"pic.exe", bmp));
    ASSERT_TRUE(dir.writeBytes(L"pic.bmp", bmp));
    ListerWindow record;
    record.filePath = dir.file(L"Entry_3.scrap");
    ASSERT_TRUE(dir.writeText(L"Entry_3.scrap.image", toUtf8(dir.file(L"pic.exe"))));
    loadPreviewImage(record);
    EXPECT_NE(record.previewBitmap.get(), nullptr);
    EXPECT_EQ(record.imagePath, L"");
    ASSERT_TRUE(dir.writeText(L"Entry_3.scrap.image", toUtf8(dir.file(L"pic.bmp"))));
    loadPreviewImage(record);
    EXPECT_NE(record.previewBitmap.get(), nullptr);
    EXPECT_EQ(record.imagePath, dir.file(L"pic.bmp"));
    ASSERT_TRUE(dir.writeBytes(L"cut.bmp", bmp.substr(0, bmp.size() - 2)));
    ASSERT_TRUE(dir.writeText(L"Entry_3.scrap.image", toUtf8(dir.file(L"cut.bmp"))));
    loadPreviewImage(record);
    EXPECT_EQ(record.previewBitmap.get(), nullptr) << "a picture cut short is not handed to the loader";
    EXPECT_EQ(record.imagePath, L"");
    ASSERT_TRUE(dir.writeText(L"Entry_3.scrap.image", toUtf8(dir.file(L"missing.bmp"))));
    loadPreviewImage(record);
    EXPECT_EQ(record.previewBitmap.get(), nullptr);
    EXPECT_EQ(record.imagePath, L"");
}

TEST(ListerClipboard, GivesUpAfterTenBusyAttempts) {
    static int opens, sleeps;
    opens = sleeps = 0;
    ClipboardCalls busy;
    busy.open = [](HWND) -> BOOL { return ++opens, FALSE; };
    busy.wait = [](DWORD ms) { sleeps += static_cast<int>(ms); };
    EXPECT_FALSE(putClipboardText(nullptr, L"edited", busy));
    EXPECT_EQ(opens, 10);
    EXPECT_EQ(sleeps, 150);
}
