// The image capture and what is kept of a picture: limits by count and size,
// the duplicate rules with the 20-second window on the store clock, the
// content hash set at capture, exclusion by source and by privacy marks, the
// files and index written, and DIBs read from the real clipboard.
#include "wfx/capture/image_capture.h"

#include "clipboard_blocks.h"
#include "plugin_folder_fixture.h"
#include "support/temp_folder.h"
#include "shared/win_handles.h"
#include "shared/bmp_image.h"
#include "support/bmp_files.h"
#include "wfx/capture/background_window.h"
#include "wfx/capture/capture_rules.h"
#include "wfx/capture/recent_images.h"
#include "wfx/core/content_hash.h"
#include "wfx/core/crc32.h"
#include "wfx/core/file_time.h"
#include "wfx/core/seam.h"
#include "wfx/store/clock.h"
#include "wfx/store/index_files.h"
#include "wfx/store/storage.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<uint32_t>;

// Sets only the fields the limit rule works on. An empty category makes an unpinned entry, a
// non-empty one a pinned entry. The content hash stays at its default, which a later test uses to
// stand for an entry loaded from disk.
ScreenshotEntry shotOf(uint32_t id, uint32_t size, const wchar_t* category = L"") {
    ScreenshotEntry s;
    s.id = id;
    s.size = size;
    s.category = category;
    return s;
}

Ids idsOf(const std::vector<ScreenshotEntry>& shots) {
    Ids ids;
    for (const ScreenshotEntry& s : shots) ids.push_back(s.id);
    return ids;
}

constexpr uint64_t MiB = 1ull << 20;

// ------------------------------------------------------------------ limits

TEST(ApplyScreenshotLimits, CountSizePinnedAndNewest) {
    // The removed identifiers are expected oldest first, the kept entries newest first, so the two
    // lists run in opposite directions.
    struct Case {
        const char* name;
        std::vector<ScreenshotEntry> shots;  // newest first
        ScreenshotLimits limits;
        Ids removed;
        Ids kept;
    };
    // The size case by numbers: four entries of 400000 bytes make 1600000, over the limit of
    // 1048576. Without entry 1 the sum is 1200000, still too much; without entry 2 it is 800000,
    // which fits, so 4 and 3 stay. In the case before it the newest alone has 3 MiB, so no removal
    // brings the sum under the limit, yet that entry stays.
    const Case cases[] = {
        {"within the limits", {shotOf(4, 10), shotOf(3, 10)}, {2, MiB}, {}, {4, 3}},
        {"count: the two oldest go",
         {shotOf(4, 10), shotOf(3, 10), shotOf(2, 10), shotOf(1, 10)},
         {2, MiB},
         {1, 2},
         {4, 3}},
        {"pinned ones neither count nor go",
         {shotOf(5, 10), shotOf(4, 10, L"Work"), shotOf(3, 10), shotOf(2, 10, L"Home"), shotOf(1, 10)},
         {2, MiB},
         {1},
         {5, 4, 3, 2}},
        {"size: a big newest one clears out all older ones",
         {shotOf(3, 3 * MiB), shotOf(2, 100), shotOf(1, 100)},
         {50, MiB},
         {1, 2},
         {3}},
        {"size: oldest go until the sum fits",
         {shotOf(4, 400000), shotOf(3, 400000), shotOf(2, 400000), shotOf(1, 400000)},
         {50, MiB},
         {1, 2},
         {4, 3}},
        {"the newest stays even when it is alone over the limit", {shotOf(1, 5 * MiB)}, {1, MiB}, {}, {1}},
        {"a pinned newest does not protect the unpinned one behind it",
         {shotOf(3, 10, L"Work"), shotOf(2, 10), shotOf(1, 10)},
         {1, MiB},
         {1},
         {3, 2}},
        {"only pinned ones behind the newest", {shotOf(3, 3 * MiB), shotOf(2, 3 * MiB, L"A")}, {1, MiB}, {}, {3, 2}},
        {"empty collection", {}, {1, 1}, {}, {}},
    };
    for (const Case& c : cases) {
        // The limits are applied in place, and the table is const, so each case works on its own
        // copy.
        std::vector<ScreenshotEntry> shots = c.shots;
        EXPECT_EQ(applyScreenshotLimits(shots, c.limits), c.removed) << c.name;
        EXPECT_EQ(idsOf(shots), c.kept) << c.name;
    }
}

// -------------------------------------------------------------- the source

int ownerAnswersLeft = 0;  // calls answered empty before the name comes
// The counters are globals because the source calls are plain function pointers, which cannot
// carry state of their own.
int ownerCalls = 0;
int waits = 0;
std::wstring slowOwnerName() {
    ++ownerCalls;
    // The old value is compared before the decrement: with 3 set, calls one to three answer empty
    // and call four gives the name. Further calls take the counter below zero and still give the
    // name.
    return ownerAnswersLeft-- > 0 ? L"" : L"grab.exe";
}
// Gives no name however often it is asked, so only the limit on tries can end the loop.
std::wstring noOwnerName() {
    ++ownerCalls;
    return L"";
}
std::wstring ownerPathOfGrab() { return L"C:\\Tools\\grab.exe"; }
// Checks the length of the pause and counts it instead of sleeping, so eight tries cost no real
// time.
void WINAPI countWait(DWORD ms) {
    EXPECT_EQ(ms, 15u);
    ++waits;
}

TEST(ImageSourceName, AsksUpToEightTimesWhileEmpty) {
    struct Case {
        std::wstring (*ownerName)();
        int emptyAnswers;
        const wchar_t* source;
        int calls, waits;
    };
    // Pauses lie between tries, so there is one fewer than there are calls. Seven empty answers
    // leave the eighth call to find the name; with eight empty answers the name would come on a
    // ninth call, which is not made, and the source stays empty. No pause follows the last try.
    const Case cases[] = {
        {slowOwnerName, 0, L"grab.exe", 1, 0},
        {slowOwnerName, 3, L"grab.exe", 4, 3},
        {slowOwnerName, 7, L"grab.exe", 8, 7},
        {slowOwnerName, 8, L"", 8, 7},
        {noOwnerName, 0, L"", 8, 7},
    };
    for (const Case& c : cases) {
        ownerAnswersLeft = c.emptyAnswers;
        ownerCalls = waits = 0;
        EXPECT_EQ(imageSourceName({c.ownerName, ownerPathOfGrab, countWait}), c.source) << c.emptyAnswers;
        EXPECT_EQ(ownerCalls, c.calls) << c.emptyAnswers;
        EXPECT_EQ(waits, c.waits) << c.emptyAnswers;
    }
}

// ------------------------------------------------- capture over the store

// A 24-bit bottom-up BMP file image of w x h pixels, all bytes from `seed`.
std::vector<uint8_t> bmpImage(int32_t width, int32_t height, uint8_t seed) {
    // The sum is cut to a byte, so the fill pattern wraps at 256. Pictures of one size made from
    // different seeds differ in content, and the tests rely on that for distinct hashes and
    // checksums.
    return bmpFileImage(width, height, [seed](size_t i) { return static_cast<uint8_t>(seed + 54 + i); });
}

// A BMP file is a 14-byte file header followed by what the clipboard holds as CF_DIB. The image
// must have at least those 14 bytes.
std::vector<uint8_t> dibOf(const std::vector<uint8_t>& image) {
    return std::vector<uint8_t>(image.begin() + 14, image.end());
}

constexpr uint64_t startMs = 13'350'000'000'000ull;  // some day in 2024, in ms since 1601
// Moved by hand in the tests, so the edges of the time window can be met to the millisecond
// without waiting.
uint64_t nowMs = startMs;
FILETIME testClock() {
    // FILETIME counts steps of 100 ns, 10000 to the millisecond.
    return fileTimeOfTicks(nowMs * ticksPerMillisecond);
}

std::wstring grabName() { return L"grab.exe"; }
std::wstring emptyName() { return L""; }
void WINAPI noWait(DWORD) {}

// Runs the capture against the process-wide store, the list of recent image writes, the store
// clock and the source calls. All four are put in a known state before a test and reset after it,
// so expected identifiers start at 1 and times at startMs.
class ImageCaptureTest : public PluginFolderFixture {
protected:
    void SetUp() override {
        PluginFolderFixture::SetUp();
        store() = EntryStore{};
        // A checksum left over from another test could make a picture count as written moments ago
        // and have it declined.
        recentImageWrites().clear();
        nowMs = startMs;
        setClockForTesting(testClock);
        source_.emplace(sourceCalls(), SourceCalls{grabName, ownerPathOfGrab, noWait});
    }
    void TearDown() override {
        // The replaced calls and the clock are released while the base fixture is still set up;
        // its own teardown comes last.
        source_.reset();
        setClockForTesting(nullptr);
        recentImageWrites().clear();
        store() = EntryStore{};
        PluginFolderFixture::TearDown();
    }
    Ids shotIds() const { return idsOf(store().screenshots); }
    // Reads the identifiers from the index file, not from memory. Compared with shotIds, it shows
    // whether the saved index has followed the store.
    Ids indexIds() const {
        Ids ids;
        for (const ScreenshotObject& o : loadScreenshotIndex()) ids.push_back(o.id);
        return ids;
    }
    // The marker text keeps a file that cannot be read from looking like an empty one in a failed
    // comparison.
    std::string fileBytes(uint32_t id) const { return readFileBytes(screenshotPath(id)).value_or("<missing>"); }
    static std::string asString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
    void advanceSeconds(uint64_t seconds) { nowMs += seconds * 1000; }
    // What the capture chain keeps of a picture found from grab.exe.
    static PictureKept keep(const std::vector<uint8_t>& image) {
        // Enters the chain behind the clipboard, with picture and source handed in. The settings
        // are fetched at each call, so a writeSettings just before it counts.
        return keepPicture(image, L"grab.exe", L"C:\\Tools\\grab.exe", settings());
    }
    // The clipboard's owner as the captures see it, for the rest of the test.
    void ownerIs(std::wstring (*name)(), std::wstring (*path)()) { source_.emplace(sourceCalls(), SourceCalls{name, path, noWait}); }

private:
    // Optional so that the replacement can start in SetUp and end in TearDown. A second emplace
    // destroys the held object before it builds the next, so two replacements never overlap.
    std::optional<ScopedCalls<SourceCalls>> source_;
};

TEST_F(ImageCaptureTest, StoresTheFileTheEntryAndTheIndex) {
    const std::vector<uint8_t> image = bmpImage(3, 2, 1);
    EXPECT_EQ(keep(image), PictureKept::Stored);

    ASSERT_EQ(shotIds(), Ids{1});
    const ScreenshotEntry& shot = store().screenshots.front();
    EXPECT_EQ(shot.source, L"grab.exe");
    EXPECT_EQ(shot.sourcePath, L"C:\\Tools\\grab.exe");
    EXPECT_EQ(shot.size, image.size());
    // The factor is written out here rather than taken from ticksPerMillisecond, so the check does
    // not depend on the constant the test clock uses.
    EXPECT_EQ(ticksOf(shot.time), startMs * 10000);
    EXPECT_TRUE(shot.category.empty());
    EXPECT_EQ(fileBytes(1), asString(image));
    // No temporary file may remain beside the finished one.
    EXPECT_FALSE(pathExists(screenshotPath(1) + L".tmp"));
    EXPECT_EQ(shot.contentHash, contentHashOf(image.data(), image.size()));

    const auto objects = loadScreenshotIndex();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].id, 1u);
    EXPECT_EQ(objects[0].size, image.size());
    EXPECT_EQ(objects[0].source, L"grab.exe");
    EXPECT_EQ(objects[0].sourcePath, L"C:\\Tools\\grab.exe");

    // A stored picture also enters the recent writes, with its CRC-32 and the store clock's time.
    // The 20-second rule works from these two values.
    ASSERT_EQ(recentImageWrites().size(), 1u);
    EXPECT_EQ(recentImageWrites().back().checksum, crc32Of(image.data(), image.size()));
    EXPECT_EQ(recentImageWrites().back().timeMs, startMs);
}

TEST_F(ImageCaptureTest, TheSamePictureTwiceIsStoredOnce) {
    const std::vector<uint8_t> image = bmpImage(4, 4, 7);
    ASSERT_EQ(keep(image), PictureKept::Stored);
    advanceSeconds(60);  // long past the 20 seconds: the content rule alone decides
    EXPECT_EQ(keep(image), PictureKept::RepeatsNewest);
    EXPECT_EQ(shotIds(), Ids{1});
    // A repeat uses up no identifier, unlike a capture that fails while writing its file.
    EXPECT_EQ(store().nextId, 2u);
    EXPECT_EQ(indexIds(), Ids{1});
}

// Changes the four bytes at `position` so that the image's CRC-32 becomes
// `target` (CRC-32 is linear: 32 bit flips solve it, by elimination over GF(2)).
bool forceCrc(std::vector<uint8_t>& image, size_t position, uint32_t target) {
    // All effects are measured against this checksum. For images of equal length, the change in
    // the CRC depends only on which bits were flipped, so the effects of several flips combine by
    // XOR. The four bytes from position on must lie inside the image.
    const uint32_t base = crc32Of(image.data(), image.size());
    // rows[top] holds a checksum change whose highest set bit is top, and masks[top] the set of
    // flips that causes it. The two must go through the same XOR steps, or a mask would no longer
    // belong to its row.
    uint32_t rows[32] = {}, masks[32] = {};
    bool pivot[32] = {};
    for (uint32_t bit = 0; bit < 32; ++bit) {
        // Flips one bit, measures what that does to the checksum and flips it back, so that each
        // round starts from the same image.
        image[position + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        uint32_t effect = crc32Of(image.data(), image.size()) ^ base;
        image[position + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        uint32_t mask = 1u << bit;
        for (int top = 31; top >= 0 && effect != 0; --top) {
            if (!(effect >> top & 1)) continue;
            // A free place takes the effect; otherwise the row there clears the top bit and the
            // search goes on lower down. For example, effect 110 takes place 2 with mask 01.
            // Effect 101 then becomes 011 with mask 11 and takes place 1.
            if (!pivot[top]) {
                rows[top] = effect, masks[top] = mask, pivot[top] = true;
                break;
            }
            effect ^= rows[top], mask ^= masks[top];
        }
    }
    // Builds the needed change from the rows, from the top down. Each XOR clears bit top and
    // touches only lower bits, so a bit dealt with does not come back. With the rows 110 and 011,
    // a wanted 101 uses both, and the masks 01 and 11 combine to 10: the second flip alone.
    uint32_t wanted = base ^ target, flips = 0;
    for (int top = 31; top >= 0; --top) {
        if (!(wanted >> top & 1)) continue;
        // Without a row for this bit the target cannot be reached. The flips are applied only
        // after this loop, so the image is still unchanged here.
        if (!pivot[top]) return false;
        wanted ^= rows[top], flips ^= masks[top];
    }
    for (uint32_t bit = 0; bit < 32; ++bit)
        if (flips >> bit & 1) image[position + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    return crc32Of(image.data(), image.size()) == target;
}

TEST_F(ImageCaptureTest, AnEqualChecksumAloneDoesNotMakeARepeat) {
    writeSettings(L"[image_capture]\ndedup_consecutive=1\n");
    const std::vector<uint8_t> a = bmpImage(8, 8, 1);
    std::vector<uint8_t> b = bmpImage(8, 8, 2);
    const uint32_t crcA = crc32Of(a.data(), a.size());
    // Position 100 lies behind the 54 header bytes and inside the 246 bytes of an 8 x 8 image, so
    // only pixels change.
    ASSERT_TRUE(forceCrc(b, 100, crcA));
    // Rules out that the flips simply turned b into a, which would make the test meaningless.
    ASSERT_NE(asString(a), asString(b));
    ASSERT_EQ(keep(a), PictureKept::Stored);
    advanceSeconds(30);  // past the window in which A's checksum holds pictures back
    // The size and the CRC-32 match the newest picture and only the content differs, so a rule
    // built on the checksum would wrongly report a repeat here.
    EXPECT_EQ(keep(b), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{2, 1}));
    EXPECT_EQ(fileBytes(2), asString(b));
}

TEST_F(ImageCaptureTest, OnlyTheNewestIsComparedAndRecentWritesBlockFor20Seconds) {
    const std::vector<uint8_t> a = bmpImage(4, 4, 1);
    const std::vector<uint8_t> b = bmpImage(4, 4, 2);
    ASSERT_EQ(keep(a), PictureKept::Stored);
    advanceSeconds(5);
    ASSERT_EQ(keep(b), PictureKept::Stored);
    advanceSeconds(10);  // 15 s after the first A
    // The newest is B, so the content rule does not apply; it is the write of A 15 seconds ago
    // that declines the picture. Hence Declined and not RepeatsNewest.
    EXPECT_EQ(keep(a), PictureKept::Declined);
    EXPECT_EQ(shotIds(), (Ids{2, 1}));
    advanceSeconds(10);  // 25 s after the first A
    // The declined try 10 seconds ago must not have renewed the window, or this one would be
    // declined too. The older copy in file 1 is no obstacle, since only the newest is compared.
    EXPECT_EQ(keep(a), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{3, 2, 1}));
    EXPECT_EQ(fileBytes(3), asString(a));
}

TEST_F(ImageCaptureTest, WithoutTheContentRuleTheWindowStillHoldsARepeatBack) {
    writeSettings(L"[image_capture]\ndedup_consecutive=0\n");
    const std::vector<uint8_t> image = bmpImage(2, 2, 3);
    ASSERT_EQ(keep(image), PictureKept::Stored);
    advanceSeconds(19);
    EXPECT_EQ(keep(image), PictureKept::Declined);
    nowMs += 999;  // 19.999 s
    EXPECT_EQ(keep(image), PictureKept::Declined);
    // The window is open at its end: 19999 ms still hold the picture back, 20000 ms do not. Time
    // counts from the stored write, not from the two declined tries.
    nowMs += 1;  // 20 s
    EXPECT_EQ(keep(image), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{2, 1}));
    EXPECT_EQ(fileBytes(2), fileBytes(1));
}

TEST_F(ImageCaptureTest, APictureCopiedOutMomentsAgoIsNotStored) {
    const std::vector<uint8_t> older = bmpImage(5, 1, 9);
    ASSERT_EQ(keep(bmpImage(2, 2, 1)), PictureKept::Stored);
    // Only the checksum is noted; no screenshot has this content. The newest is another picture,
    // so the decline that follows can come from the window alone.
    rememberImageWrite(crc32Of(older.data(), older.size()));  // as copying a screenshot out does
    advanceSeconds(5);
    EXPECT_EQ(keep(older), PictureKept::Declined);
    advanceSeconds(25);
    EXPECT_EQ(keep(older), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{2, 1}));
}

TEST_F(ImageCaptureTest, ARepeatIsRecognisedWhenTheNewestFileCannotBeRead) {
    const std::vector<uint8_t> image = bmpImage(4, 4, 8);
    ASSERT_EQ(keep(image), PictureKept::Stored);
    // The hash set at capture stays in the entry, so the comparison must work without the file.
    ASSERT_TRUE(DeleteFileW(screenshotPath(1).c_str()));
    advanceSeconds(60);  // past the 20 seconds: only the content can tell
    EXPECT_EQ(keep(image), PictureKept::RepeatsNewest);
    EXPECT_EQ(shotIds(), Ids{1});

    // The same with the file locked by another program.
    const std::vector<uint8_t> other = bmpImage(4, 4, 9);
    ASSERT_EQ(keep(other), PictureKept::Stored);
    // Share mode 0 makes other attempts to open the file fail, even within this process, for as
    // long as the handle lives.
    UniqueFile locked(CreateFileW(screenshotPath(2).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    advanceSeconds(60);
    EXPECT_EQ(keep(other), PictureKept::RepeatsNewest);
    EXPECT_EQ(shotIds(), (Ids{2, 1}));
}

TEST_F(ImageCaptureTest, ANewestLoadedFromDiskIsHashedFromItsFile) {
    const std::vector<uint8_t> image = bmpImage(3, 3, 5);
    ASSERT_TRUE(writeFileAtomic(screenshotPath(7), image.data(), image.size()));
    // An entry without a content hash, as after a load. The next identifier is set by hand because
    // adding to the list directly does not move it on.
    store().screenshots.push_back(shotOf(7, static_cast<uint32_t>(image.size())));
    store().nextId = 8;
    EXPECT_EQ(keep(image), PictureKept::RepeatsNewest);
    // The hash worked out for the comparison is kept in the entry, so the file need not be read
    // again.
    EXPECT_EQ(store().screenshots.front().contentHash, contentHashOf(image.data(), image.size()));

    // A newest one whose file is gone cannot be compared: the picture is stored.
    store().screenshots.front().contentHash = 0;
    DeleteFileW(screenshotPath(7).c_str());
    // The clock has not moved, so this also shows that the repeat above left no recent write
    // behind; otherwise the picture would be declined.
    EXPECT_EQ(keep(image), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{8, 7}));
    EXPECT_EQ(store().screenshots[1].contentHash, 0u);  // tried again next time
}

TEST_F(ImageCaptureTest, ContentHashOfAStoredFile) {
    const std::vector<uint8_t> image = bmpImage(600, 600, 5);  // more than one read chunk
    ASSERT_TRUE(writeFileAtomic(screenshotPath(3), image.data(), image.size()));
    ScreenshotEntry shot = shotOf(3, static_cast<uint32_t>(image.size()));
    EXPECT_EQ(screenshotContentHash(shot), contentHashOf(image.data(), image.size()));

    ScreenshotEntry longer = shotOf(3, static_cast<uint32_t>(image.size() + 1));  // the file is shorter
    // One byte more is claimed than the file has. The answer is then "not known" instead of a hash
    // over a part.
    EXPECT_EQ(screenshotContentHash(longer), 0u);
    // The size does not match the file on purpose: 42 can only come from the entry itself, without
    // a look at the disk.
    ScreenshotEntry known = shotOf(3, 1);
    known.contentHash = 42;
    EXPECT_EQ(screenshotContentHash(known), 42u);
}

TEST_F(ImageCaptureTest, LimitsRemoveOldUnpinnedShotsAndTheirFiles) {
    writeSettings(L"[image_capture]\nmax_screenshots=2\n");
    ASSERT_EQ(keep(bmpImage(2, 2, 1)), PictureKept::Stored);
    ASSERT_EQ(keep(bmpImage(2, 2, 2)), PictureKept::Stored);
    // The list is newest first, so the oldest entry is at the back. Pinned, it no longer counts
    // towards the two allowed, and the fourth picture pushes out 2, not 1.
    store().screenshots.back().category = L"Work";  // pin the first one
    ASSERT_EQ(keep(bmpImage(2, 2, 3)), PictureKept::Stored);
    ASSERT_EQ(keep(bmpImage(2, 2, 4)), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{4, 3, 1}));
    EXPECT_EQ(indexIds(), (Ids{4, 3, 1}));
    EXPECT_FALSE(pathExists(screenshotPath(2)));
    EXPECT_TRUE(pathExists(screenshotPath(1)));
    EXPECT_TRUE(pathExists(screenshotPath(3)));

    writeSettings(L"[image_capture]\nmax_total_size_mb=1\n");
    // With its 54 header bytes the image has 3145782 bytes and is over the limit by itself. The
    // unpinned 4 and 3 go, the newest stays although the sum still does not fit, and the pinned 1
    // is left alone.
    const std::vector<uint8_t> big = bmpImage(1024, 1024, 6);  // 3 MiB
    ASSERT_EQ(keep(big), PictureKept::Stored);
    EXPECT_EQ(shotIds(), (Ids{5, 1}));
    EXPECT_FALSE(pathExists(screenshotPath(3)));
    EXPECT_FALSE(pathExists(screenshotPath(4)));
    EXPECT_EQ(fileBytes(5), asString(big));
}

TEST_F(ImageCaptureTest, LimitSettingsCountZeroAndBelowAsOne) {
    // Nothing has been written to the settings yet, so these two are the defaults.
    EXPECT_EQ(screenshotLimitsOf(settings()).maxCount, 50u);
    EXPECT_EQ(screenshotLimitsOf(settings()).maxBytes, 200 * MiB);
    // Read as an unsigned number, -3 would become a huge limit; both values must come out as the
    // smallest one allowed.
    writeSettings(L"[image_capture]\nmax_screenshots=0\nmax_total_size_mb=-3\n");
    EXPECT_EQ(screenshotLimitsOf(settings()).maxCount, 1u);
    EXPECT_EQ(screenshotLimitsOf(settings()).maxBytes, MiB);
}

TEST_F(ImageCaptureTest, AFileThatCannotBeWrittenStoresNothing) {
    // A file where the screenshots folder should be: no image file can be made.
    ASSERT_TRUE(writeFileBytes(folder() + L"screenshots", "in the way"));
    EXPECT_EQ(keep(bmpImage(2, 2, 1)), PictureKept::Declined);
    EXPECT_TRUE(store().screenshots.empty());
    EXPECT_EQ(store().nextId, 2u);  // the identifier stays used
    // A write noted here would have the same picture declined for 20 seconds although nothing was
    // stored.
    EXPECT_TRUE(recentImageWrites().empty());
    EXPECT_FALSE(pathExists(folder() + L"Tindral_screenshots.json"));
}

TEST_F(ImageCaptureTest, AStoreThatMayNotChangeTakesNoPicture) {
    // Without the right to write, neither the store in memory nor the folder may change.
    store().access.writer = false;
    EXPECT_EQ(keep(bmpImage(2, 2, 1)), PictureKept::Declined);
    EXPECT_TRUE(store().screenshots.empty());
    EXPECT_TRUE(recentImageWrites().empty());
    EXPECT_FALSE(pathExists(screenshotPath(1)));
    EXPECT_FALSE(pathExists(folder() + L"Tindral_screenshots.json"));
}

TEST_F(ImageCaptureTest, APictureWhoseIndexCannotBeSavedIsNotKeptAndEvictsNothing) {
    // With a limit of one, the second picture would push out the first. This makes the order
    // visible: nothing may be evicted before the new index is on disk.
    writeSettings(L"[image_capture]\nmax_screenshots=1\n");
    ASSERT_EQ(keep(bmpImage(2, 2, 1)), PictureKept::Stored);
    // A folder where the index's replacement is made: the index cannot be written.
    ASSERT_TRUE(CreateDirectoryW((screenshotIndexPath() + L".tmp").c_str(), nullptr));
    EXPECT_EQ(keep(bmpImage(2, 2, 2)), PictureKept::Declined);
    EXPECT_EQ(shotIds(), Ids{1});
    EXPECT_EQ(indexIds(), Ids{1});
    EXPECT_TRUE(pathExists(screenshotPath(1))) << "the screenshot the index still lists keeps its file";
    // The image file written before the failed index is taken away again, so no file is left that
    // the index does not list.
    EXPECT_FALSE(pathExists(screenshotPath(2)));
    EXPECT_EQ(recentImageWrites().size(), 1u);
}

// --------------------------------------------------- the real clipboard

class ClipboardImageTest : public ImageCaptureTest {
protected:
    void SetUp() override {
        ImageCaptureTest::SetUp();
        // A message-only window, never shown, that serves as the clipboard's owner when the tests
        // put data there.
        owner_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        // Picture capture from the clipboard depends on this switch; a test below turns it off and
        // expects a decline.
        writeSettings(L"[image_capture]\nFishImage=1\n");
    }
    void TearDown() override {
        DestroyWindow(owner_);
        ImageCaptureTest::TearDown();
    }
    bool put(UINT format, const std::vector<uint8_t>& bytes) {
        return putClipboardBlock(owner_, format, bytes.data(), bytes.size());
    }
    HWND owner() const { return owner_; }

private:
    HWND owner_ = nullptr;
};

TEST_F(ClipboardImageTest, ADibBecomesAScreenshotFileByteForByte) {
    const std::vector<uint8_t> image = bmpImage(5, 3, 11);
    // The file header is cut off here, so the capture has to rebuild the same 14 bytes, pixel
    // offset 54 included, for the files to match.
    ASSERT_TRUE(put(CF_DIB, dibOf(image)));
    EXPECT_TRUE(capturePicture(settings()));
    ASSERT_EQ(shotIds(), Ids{1});
    EXPECT_EQ(fileBytes(1), asString(image));
}

TEST_F(ClipboardImageTest, DeclinedChangesLeaveTheTextCaptureItsTurn) {
    const std::vector<uint8_t> image = bmpImage(2, 2, 1);
    // BITMAPINFOHEADER has 40 bytes, so this block is one short.
    ASSERT_TRUE(put(CF_DIB, std::vector<uint8_t>(image.begin() + 14, image.begin() + 14 + 39)));
    EXPECT_FALSE(capturePicture(settings()));  // 39 bytes: no header
    ASSERT_TRUE(put(CF_UNICODETEXT, {'h', 0, 'i', 0, 0, 0}));
    EXPECT_FALSE(capturePicture(settings()));  // no picture
    // A sound picture this time, so that only the switch can be the reason for the decline.
    ASSERT_TRUE(put(CF_DIB, dibOf(image)));
    writeSettings(L"[image_capture]\nFishImage=0\n");
    EXPECT_FALSE(capturePicture(settings()));
    EXPECT_TRUE(store().screenshots.empty());
}

TEST_F(ClipboardImageTest, AHostileDibIsStoredAsGivenWithTheFormulaOffset) {
    // biSize far beyond the block, an 8-bit palette that wraps in 32 bits,
    // and pixel data far shorter than claimed.
    std::vector<uint8_t> dib = dibOf(bmpImage(2, 2, 1));
    dib[0] = 0x00, dib[1] = 0x10, dib[2] = 0, dib[3] = 0;  // biSize 4096
    ASSERT_TRUE(put(CF_DIB, dib));
    ASSERT_TRUE(capturePicture(settings()));
    const std::string first = fileBytes(1);
    ASSERT_EQ(first.size(), 14 + dib.size());
    // The offset is 4110 although the file has only 70 bytes: it follows the header's claim, not
    // the length of the block.
    EXPECT_EQ(readLe32(reinterpret_cast<const uint8_t*>(first.data()), 10), 14u + 4096);
    EXPECT_EQ(first.substr(14), std::string(dib.begin(), dib.end()));

    dib[0] = 40, dib[1] = 0;
    dib[14] = 8;                                          // 8 bits per pixel
    // 0x40000000 palette entries of four bytes make 2^32 bytes, which is 0 in 32-bit arithmetic
    // and would give a harmless-looking offset of 54. The sum has to be formed wider and held at
    // the largest 32-bit value.
    dib[32] = 0, dib[33] = 0, dib[34] = 0, dib[35] = 0x40;  // clrUsed 0x40000000
    ASSERT_TRUE(put(CF_DIB, dib));
    ASSERT_TRUE(capturePicture(settings()));
    const std::string second = fileBytes(2);
    EXPECT_EQ(readLe32(reinterpret_cast<const uint8_t*>(second.data()), 10), 0xFFFFFFFFu);
}

TEST_F(ClipboardImageTest, ExcludedSourceAndUnknownSource) {
    // The second item names another folder and uses capitals, yet it must match C:\Tools\grab.exe:
    // only the file name counts, without regard to case.
    writeSettings(L"[image_capture]\nFishImage=1\nExclude=mspaint.exe, C:\\Other\\GRAB.EXE\n");
    const std::vector<uint8_t> image = bmpImage(2, 2, 4);
    ASSERT_TRUE(put(CF_DIB, dibOf(image)));
    EXPECT_FALSE(capturePicture(settings()));
    EXPECT_TRUE(store().screenshots.empty());
    EXPECT_TRUE(recentImageWrites().empty());
    // An excluded picture is turned away before it takes an identifier.
    EXPECT_EQ(store().nextId, 1u);

    // When the owner cannot be found the list is not consulted.
    ownerIs(emptyName, emptyName);
    // The same picture is still on the clipboard; only the answer about its owner has changed.
    EXPECT_TRUE(capturePicture(settings()));
    ASSERT_EQ(shotIds(), Ids{1});
    EXPECT_TRUE(store().screenshots.front().source.empty());
    EXPECT_TRUE(store().screenshots.front().sourcePath.empty());
}

TEST_F(ClipboardImageTest, PrivacyMarksKeepThePictureOutUnlessSwitchedOff) {
    uint8_t seed = 0;
    for (const PrivacyMarkCase& mark : privacyMarkCases()) {
        for (const bool respected : {true, false}) {
            // Empties the store but not the recent writes, which is why each round needs a picture
            // with a new seed.
            store() = EntryStore{};
            writeSettings(std::wstring(L"[image_capture]\nFishImage=1\n") +
                          (respected ? L"" : L"[Settings]\nRespectClipboardExclude=0\n"));
            const std::vector<uint8_t> dib = dibOf(bmpImage(2, 2, ++seed));  // never one written moments ago
            ASSERT_TRUE(putClipboardBlocks(owner(), {{CF_DIB, std::string(dib.begin(), dib.end())}, privacyMarkBlock(mark)}))
                << mark.what;
            // A mark holds the picture back only if it is of the kind that does so and the setting
            // respects marks.
            const bool keptOut = respected && mark.keepsOut;
            EXPECT_EQ(capturePicture(settings()), !keptOut) << mark.what << (respected ? "" : ", not respected");
            EXPECT_EQ(store().screenshots.size(), keptOut ? 0u : 1u) << mark.what;
        }
    }
}

}  // namespace
