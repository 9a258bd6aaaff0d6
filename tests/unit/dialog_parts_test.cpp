// The pure parts of the entry dialogs: the size arithmetic, the comment
// editor's keys and holders, and when the properties view offers an upload.
#include "unit/plugin_folder_fixture.h"
#include "wfx/dialogs/comment_editor.h"
#include "wfx/dialogs/dialog_layout.h"
#include "wfx/dialogs/upload_hooks.h"

#include <gtest/gtest.h>

namespace {

// A template at 7 x 14 pixels per 4 x 8 dialog units (the base units of
// the dialog font under Wine), on a 1280 x 1024 work area right of a first
// monitor.
DialogGeometry geometry() {
    DialogGeometry g;
    // The margins the tests rely on follow from these rectangles: 12 at the left, top and right,
    // 385 - 327 = 58 below the text for the button row, and 385 - 366 = 19 below the OK button,
    // which is 548 - 460 = 88 wide.
    g.client = {0, 0, 560, 385};
    g.text = {12, 12, 548, 327};
    g.okButton = {460, 341, 548, 366};
    g.minimumText = {210, 79};
    g.uploadWidth = 96;
    // What the window adds around its client area; textFrame is what the text control adds around
    // the measured text.
    g.frame = {6, 25};
    g.textFrame = {24, 6};
    // The left edge is not 0, so centring that forgets the work area's origin would place the
    // window on the first monitor and fail.
    g.workArea = {1280, 0, 2560, 1024};
    return g;
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

TEST(DialogLayout, ASmallTextGetsTheMinimumAndTheWindowIsCentredOnTheWorkArea) {
    const DialogGeometry g = geometry();
    // With its frame the text needs 40 + 24 = 64 by 14 + 6 = 20, below the minimum of 210 by 79
    // both ways.
    const DialogLayout layout = layoutDialog(g, SIZE{40, 14}, false);
    EXPECT_EQ(width(layout.text), 210);
    EXPECT_EQ(height(layout.text), 79);
    EXPECT_EQ(layout.text.left, 12);
    EXPECT_EQ(layout.text.top, 12);
    // Client: the template's width with the text's width exchanged; the
    // text's top margin, the text and the button row below it.
    const int clientWidth = 560 - 536 + 210;
    const int clientHeight = 12 + 79 + (385 - 327);
    EXPECT_EQ(width(layout.window), clientWidth + 6);
    EXPECT_EQ(height(layout.window), clientHeight + 25);
    // The window is 240 by 174, so it starts at 1280 + 1040 / 2 = 1800 and at 850 / 2 = 425.
    EXPECT_EQ(layout.window.left, 1280 + (1280 - width(layout.window)) / 2);
    EXPECT_EQ(layout.window.top, (1024 - height(layout.window)) / 2);
    // OK at the right margin, at the bottom margin.
    EXPECT_EQ(layout.okButton.right, clientWidth - 12);
    EXPECT_EQ(layout.okButton.bottom, clientHeight - 19);
    EXPECT_EQ(width(layout.okButton), 88);
}

TEST(DialogLayout, ALongTextIsLimitedTo85And80PercentOfTheWorkArea) {
    const DialogGeometry g = geometry();
    const SIZE limit = textControlLimit(g);
    EXPECT_EQ(limit.cx, 1088 - 6);            // truncate(0.85 x 1280) less the frame
    EXPECT_EQ(limit.cy, 819 - 25 - 58);       // truncate(0.8 x 1024) less the frame and the button row
    const DialogLayout layout = layoutDialog(g, SIZE{5000, 9000}, false);
    EXPECT_EQ(width(layout.text), limit.cx);
    EXPECT_EQ(height(layout.text), limit.cy);
    // The text limit takes off the window frame but not the two side margins, so the window may be
    // 24 wider than 1088: 1082 + 24 + 6 = 1112.
    EXPECT_LE(width(layout.window), 1088 + 560 - 536);
    EXPECT_EQ(layout.window.top, (1024 - height(layout.window)) / 2);

    // The measured text gets its frame around it, within the limits.
    const DialogLayout wide = layoutDialog(g, SIZE{700, 200}, false);
    EXPECT_EQ(width(wide.text), 724);
    EXPECT_EQ(height(wide.text), 206);
}

TEST(DialogLayout, WithoutAButtonRowTheTextHasTheSameMarginAboveAndBelow) {
    DialogGeometry g = geometry();
    g.buttonRow = false;
    // Without the row, the 58 below the text shrink to a margin of 12, which leaves 782 for the
    // text instead of 736.
    EXPECT_EQ(textControlLimit(g).cy, 819 - 25 - 12);
    const DialogLayout layout = layoutDialog(g, SIZE{300, 100}, false);
    EXPECT_EQ(height(layout.window) - 25, 12 + 106 + 12);
}

TEST(DialogLayout, ASmallWorkAreaStillLeavesTheTemplatesText) {
    DialogGeometry g = geometry();
    // The percentages alone would give 340 - 6 = 334 by 240 - 25 - 58 = 157. Both are below the
    // template's own text size of 536 by 315, which is therefore the floor.
    g.workArea = {0, 0, 400, 300};
    EXPECT_EQ(textControlLimit(g).cx, 536);
    EXPECT_EQ(textControlLimit(g).cy, 315);
}

TEST(DialogLayout, TheButtonRow) {
    const DialogGeometry g = geometry();
    const DialogLayout withEdit = layoutDialog(g, SIZE{900, 100}, true);
    // 900 + 24 = 924 is within the limit of 1082, so the client area becomes 948 wide and the
    // whole row has room.
    const int clientWidth = 560 - 536 + 924;
    const int row = withEdit.okButton.top;
    EXPECT_EQ(withEdit.editButton.left, 12);
    EXPECT_EQ(withEdit.editButton.top, row);
    EXPECT_EQ(width(withEdit.editButton), 88);
    EXPECT_EQ(withEdit.uploadButton.left, 12 + 88 + 12);
    EXPECT_EQ(width(withEdit.uploadButton), 96);
    EXPECT_EQ(withEdit.statusLine.left, 12 + 88 + 12 + 96 + 12);
    EXPECT_EQ(withEdit.statusLine.top, row + 2);
    // The status line takes what is left between the upload and OK buttons, here 220 to 836.
    EXPECT_EQ(withEdit.statusLine.right, clientWidth - 12 - 88 - 12);

    const DialogLayout withoutEdit = layoutDialog(g, SIZE{900, 100}, false);
    // When there is no edit button the upload button moves into its place, so no gap remains at
    // the left.
    EXPECT_EQ(withoutEdit.uploadButton.left, 12);

    // A narrow dialog leaves the status line no width rather than a negative one.
    const DialogLayout narrow = layoutDialog(g, SIZE{10, 10}, true);
    // The client area is 234 wide, so the line would run from 220 to 234 - 112 = 122, a width of
    // -98, which is cut to 0.
    EXPECT_EQ(width(narrow.statusLine), 0);
}

TEST(DialogLayout, TheLineWidthIsGivenInTwips) {
    EXPECT_EQ(twipsOfPixels(96, 96), 1440);
    // There are 1440 twips to an inch, so at 96 pixels per inch each pixel is 15 twips: 1082 x 15
    // = 16230.
    EXPECT_EQ(twipsOfPixels(1082, 96), 16230);
    EXPECT_EQ(twipsOfPixels(120, 120), 1440);
    EXPECT_EQ(twipsOfPixels(96, 0), 1440) << "an unknown resolution counts as 96 pixels per inch";
}

TEST(CommentKeys, TheKeyTable) {
    // The edit flag decides which shortcut counts: Ctrl+E works only outside edit mode and Ctrl+S
    // only inside it. Escape ignores Ctrl and Alt, and closes the editor or discards the edit
    // depending on that same flag.
    const struct {
        WPARAM key;
        bool ctrl, alt, edit;
        CommentKeyAction action;
    } cases[] = {
        {'E', true, false, false, CommentKeyAction::EnterEditMode},
        {'E', true, false, true, CommentKeyAction::PassOn},
        {'S', true, false, true, CommentKeyAction::Save},
        {'S', true, false, false, CommentKeyAction::PassOn},
        {VK_ESCAPE, false, false, false, CommentKeyAction::CloseEditor},
        {VK_ESCAPE, false, false, true, CommentKeyAction::Discard},
        {VK_ESCAPE, true, true, true, CommentKeyAction::Discard},
        // AltGr comes as Ctrl+Alt: AltGr+E types a character.
        {'E', true, true, false, CommentKeyAction::PassOn},
        {'S', true, true, true, CommentKeyAction::PassOn},
        {'E', false, false, false, CommentKeyAction::PassOn},
        {'S', false, false, true, CommentKeyAction::PassOn},
        {'X', true, false, true, CommentKeyAction::PassOn},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(commentKeyAction(c.key, c.ctrl, c.alt, c.edit), c.action)
            << "key " << c.key << " ctrl " << c.ctrl << " alt " << c.alt << " edit " << c.edit;
    }
}

class CommentHolders : public PluginFolderFixture {};

TEST_F(CommentHolders, FoundByKindAndIdentifierWithTheTitleLabel) {
    EntryStore s;
    TextBlock block;
    block.name = L"Notes";
    block.id = 4;
    block.comment = L"block note";
    s.textbaustein = {block};
    StickyEntry pinned;
    pinned.text = L"Hello world";
    pinned.category = L"Work";
    pinned.id = 7;
    s.sticky = {pinned};

    // The key is the kind followed by the identifier; 2 finds text blocks and 1 finds pinned
    // entries.
    const std::optional<CommentHolder> ofBlock = findCommentHolder(s, {2, 4});
    ASSERT_TRUE(ofBlock);
    EXPECT_EQ(ofBlock->label, L"Notes");
    // The holder points at the field itself, so writing through it changes the store. Adding or
    // removing entries in that vector can leave the pointer dangling.
    EXPECT_EQ(ofBlock->comment, &s.textbaustein[0].comment) << "the field inside the store";

    const std::optional<CommentHolder> ofPinned = findCommentHolder(s, {1, 7});
    ASSERT_TRUE(ofPinned);
    // A pinned entry has no name of its own, so its label is made of the category, the text and
    // the number; a block's label is just its name.
    EXPECT_EQ(ofPinned->label, L"Work / Hello world_7.scrap");
    EXPECT_EQ(ofPinned->comment, &s.sticky[0].comment);

    EXPECT_FALSE(findCommentHolder(s, {1, 4})) << "a text block is no pinned entry";
    EXPECT_FALSE(findCommentHolder(s, {2, 7})) << "nor the other way round";
    // Number 7 exists as a pinned entry and 4 as a block, but kinds 0 and 3 have no comment holder
    // at all.
    EXPECT_FALSE(findCommentHolder(s, {0, 7}));
    EXPECT_FALSE(findCommentHolder(s, {3, 4}));
    EXPECT_FALSE(findCommentHolder(s, {1, 99}));
}

TEST(UploadOffer, OfferedWhenUploadsAreOnAndTheChosenServiceHasAKey) {
    HistoryEntry text;
    text.id = 3;
    text.text = L"some text";
    text.viewLabel = L"Work";
    HistoryEntry shot;
    shot.id = 9;
    shot.viewIsScreenshot = true;

    // Both keys are filled in while uploadEnabled keeps its default, so only the switch can be the
    // reason for the refusal.
    TindralSettings off;
    off.pastebinApiKey = L"paste-key";
    off.imgbbApiKey = L"image-key";
    EXPECT_FALSE(uploadOfferFor(text, off)) << "uploads switched off";

    TindralSettings blankKeys;
    blankKeys.uploadEnabled = 1;
    // The part from the semicolon on is dropped and the spaces are trimmed, which leaves no key
    // even though the raw setting is not empty.
    blankKeys.pastebinApiKey = L"   ; no key yet";
    EXPECT_FALSE(uploadOfferFor(text, blankKeys)) << "a key that is blank once cleaned";
    EXPECT_FALSE(uploadOfferFor(shot, blankKeys));

    // Copied from blankKeys, so uploads stay on and the image key stays unset; only the paste key
    // changes, and spaces around it do no harm.
    TindralSettings pasteOnly = blankKeys;
    pasteOnly.pastebinApiKey = L" paste-key ";
    const std::optional<UploadOffer> paste = uploadOfferFor(text, pasteOnly);
    ASSERT_TRUE(paste);
    EXPECT_FALSE(paste->isScreenshot);
    EXPECT_EQ(paste->pasteText, L"some text");
    EXPECT_EQ(paste->pasteTitle, L"Work");
    EXPECT_FALSE(uploadOfferFor(shot, pasteOnly)) << "a screenshot goes to the image service, which has no key";

    // The reverse case: the paste key is still the blank one, so the screenshot gets an offer and
    // the text does not.
    TindralSettings imageOnly = blankKeys;
    imageOnly.imgbbApiKey = L"image-key";
    const std::optional<UploadOffer> image = uploadOfferFor(shot, imageOnly);
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->isScreenshot);
    EXPECT_EQ(image->screenshotId, 9u);
    EXPECT_FALSE(uploadOfferFor(text, imageOnly));
}

TEST(UploadOffer, PostedTextsCrossOnTheProcessHeap) {
    const LPARAM posted = postedUploadText(L"https://example.invalid/x");
    ASSERT_NE(posted, 0);
    EXPECT_EQ(takePostedUploadText(posted), L"https://example.invalid/x");
    // Zero stands for no text and must give an empty string rather than be followed as a pointer.
    EXPECT_EQ(takePostedUploadText(0), L"");
}
