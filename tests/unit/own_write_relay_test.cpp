// The news by which an instance that does not write the store folder
// announces its own clipboard writes: the bytes between processes, the
// announcements a writer waits on, and the identity of a store folder.
#include "wfx/capture/own_write_relay.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------ announced writes

TEST(AnnouncedWrites, OnlyTheAnnouncingProcessesNextChangeWithinItsTime) {
    // Two different process identifiers: the one that announces a write and a stranger whose
    // changes must not be taken for it.
    constexpr DWORD reader = 4242, other = 777;
    // The sequence number at the time of the announcement. A change counts as the announced one
    // only if its number is later than this.
    constexpr DWORD before = 100;
    constexpr ULONGLONG announcedAt = 50000;
    struct Case {
        const char* what;
        DWORD sequence;
        DWORD owner;
        ULONGLONG now;
        bool own;
    };
    // The announcement names no exact number to expect, so a jump of 8 is accepted like a step of
    // 1. The deadline is inclusive: at the full lifetime the change still counts, one millisecond
    // later it does not.
    const Case cases[] = {
        {"the reader's write", before + 1, reader, announcedAt + 10, true},
        {"the reader's write, the counter jumped", before + 8, reader, announcedAt + 10, true},
        {"at the deadline", before + 1, reader, announcedAt + announcedWriteLifetimeMs, true},
        {"past the deadline", before + 1, reader, announcedAt + announcedWriteLifetimeMs + 1, false},
        {"another program's change", before + 1, other, announcedAt + 10, false},
        {"a change without an owner", before + 1, 0, announcedAt + 10, false},
        {"the change that was there before", before, reader, announcedAt + 10, false},
        {"an older change", before - 1, reader, announcedAt + 10, false},
        {"no sequence numbers", 0, reader, announcedAt + 10, false},
    };
    for (const Case& c : cases) {
        // A fresh list for each case, because a refused change may leave its announcement waiting
        // and would then affect the next case.
        AnnouncedWrites writes;
        noteWriteAhead(writes, reader, before, announcedAt);
        EXPECT_EQ(takeAnnouncedWrite(writes, c.sequence, c.owner, c.now), c.own) << c.what;
        if (c.own) {
            EXPECT_TRUE(writes.empty()) << c.what << ": used up";
        }
    }
}

TEST(AnnouncedWrites, TheCounterWrapsPastTwoToTheThirtySecond) {
    AnnouncedWrites writes;
    // From 0xFFFFFFFE to 3 the counter has advanced by 5 in 32-bit arithmetic. A plain "greater
    // than" would take 3 for an older change.
    noteWriteAhead(writes, 9, 0xFFFFFFFEu, 0);
    EXPECT_TRUE(takeAnnouncedWrite(writes, 3, 9, 1));
}

TEST(AnnouncedWrites, AnotherProgramsChangeLeavesTheAnnouncementForTheReadersOwn) {
    AnnouncedWrites writes;
    noteWriteAhead(writes, 10, 500, 0);
    // The change by process 11 is refused without using up what process 10 announced, so the
    // following change by 10 is still recognised.
    EXPECT_FALSE(takeAnnouncedWrite(writes, 501, 11, 5));
    EXPECT_TRUE(takeAnnouncedWrite(writes, 502, 10, 6));
    EXPECT_FALSE(takeAnnouncedWrite(writes, 503, 10, 7)) << "one announcement, one change";
}

TEST(AnnouncedWrites, FailedWritesAndRepeatsAndTheLimit) {
    AnnouncedWrites writes;
    noteWriteAhead(writes, 10, 500, 0);
    forgetWriteAhead(writes, 10);
    EXPECT_FALSE(takeAnnouncedWrite(writes, 501, 10, 1)) << "withdrawn";

    noteWriteAhead(writes, 10, 500, 0);
    noteWriteAhead(writes, 10, 600, 0);
    EXPECT_EQ(writes.size(), 1u) << "a process has one announcement";
    // 550 lies after the first announcement at 500 but before the second at 600. Refusing it shows
    // that the second replaced the first rather than joining it.
    EXPECT_FALSE(takeAnnouncedWrite(writes, 550, 10, 1)) << "the later announcement counts";
    EXPECT_TRUE(takeAnnouncedWrite(writes, 601, 10, 1));

    // The list is empty here because 601 used up the last announcement. Two processes more than
    // the limit announce themselves, so the earliest have to give way while the latest stays.
    for (DWORD process = 1; process <= maxAnnouncedWrites + 2; ++process) noteWriteAhead(writes, process, 700, 0);
    EXPECT_EQ(writes.size(), maxAnnouncedWrites);
    EXPECT_FALSE(takeAnnouncedWrite(writes, 701, 1, 1)) << "the oldest went";
    EXPECT_TRUE(takeAnnouncedWrite(writes, 701, maxAnnouncedWrites + 2, 1));
}

// --------------------------------------------------------- the bytes

RelayNews sampleNews() {
    // The values differ in their bytes, so a swapped field or a wrong byte order shows up in the
    // packed form; 0xFFFFFFFF checks that an identifier keeps its full 32 bits.
    RelayNews news;
    news.kind = RelayKind::EntryEdited;
    news.processId = 0x01020304;
    news.sequence = 0xA0B0C0D0;
    news.entryId = 0xFFFFFFFF;
    news.distance = 17;
    news.folder = FolderIdentity{0x5A000000, 0x12, 0x00A72191};
    return news;
}

TEST(RelayNewsBytes, LittleEndianFieldsAfterMagicAndVersion) {
    const RelayNewsBytes bytes = packRelayNews(sampleNews());
    // Forty bytes in 4-byte fields: magic at 0, version at 4, kind at 8, process at 12, sequence
    // at 16, entry at 20, distance at 24 and the three folder values from 28. The process
    // 0x01020304 appears as 04 03 02 01. Processes exchange these bytes, so a change of layout
    // calls for a new version.
    const uint8_t expected[relayNewsSize] = {
        'T',  'd',  'R',  'l',  1, 0, 0, 0,  3,    0,    0,    0,    0x04, 0x03, 0x02, 0x01, 0xD0, 0xC0, 0xB0, 0xA0,
        0xFF, 0xFF, 0xFF, 0xFF, 17, 0, 0, 0, 0x00, 0x00, 0x00, 0x5A, 0x12, 0,    0,    0,    0x91, 0x21, 0xA7, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), std::vector<uint8_t>(expected, expected + relayNewsSize));

    const std::optional<RelayNews> back = unpackRelayNews(relayNewsTag, bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->kind, RelayKind::EntryEdited);
    EXPECT_EQ(back->processId, 0x01020304u);
    EXPECT_EQ(back->sequence, 0xA0B0C0D0u);
    EXPECT_EQ(back->entryId, 0xFFFFFFFFu);
    EXPECT_EQ(back->distance, 17u);
    EXPECT_TRUE(back->folder == sampleNews().folder);
}

TEST(RelayNewsBytes, WhatAnotherProcessSentIsCheckedBeforeItIsBelieved) {
    const RelayNewsBytes good = packRelayNews(sampleNews());
    struct Case {
        const char* what;
        ULONG_PTR tag;
        size_t size;
        // Offset of the one byte to overwrite; the message size lies past the end and so leaves
        // the bytes alone.
        size_t changedByte;  // relayNewsSize: none
        uint8_t value;
    };
    // Offset 11 is the highest byte of the kind: writing 1 there turns kind 3 into 0x01000003,
    // which would pass if just the low byte were checked.
    const Case cases[] = {
        {"another program's copy data", 1, relayNewsSize, relayNewsSize, 0},
        {"too short", relayNewsTag, relayNewsSize - 1, relayNewsSize, 0},
        {"too long", relayNewsTag, relayNewsSize + 4, relayNewsSize, 0},
        {"nothing", relayNewsTag, 0, relayNewsSize, 0},
        {"a wrong magic word", relayNewsTag, relayNewsSize, 0, 't'},
        {"a later version", relayNewsTag, relayNewsSize, 4, 2},
        {"kind 0", relayNewsTag, relayNewsSize, 8, 0},
        {"kind 4", relayNewsTag, relayNewsSize, 8, 4},
        {"a kind far out", relayNewsTag, relayNewsSize, 11, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes(good.begin(), good.end());
        // Keeps at least one byte in the vector, so that the case of size 0 is refused for its
        // size and does not depend on what data() returns for an empty vector.
        bytes.resize(std::max<size_t>(c.size, 1));
        if (c.changedByte < relayNewsSize) bytes[c.changedByte] = c.value;
        EXPECT_FALSE(unpackRelayNews(c.tag, bytes.data(), c.size).has_value()) << c.what;
    }
    EXPECT_FALSE(unpackRelayNews(relayNewsTag, nullptr, relayNewsSize).has_value()) << "no data";
    RelayNews anonymous = sampleNews();
    // Packing accepts process 0; the refusal has to come from unpacking.
    anonymous.processId = 0;
    const RelayNewsBytes noProcess = packRelayNews(anonymous);
    EXPECT_FALSE(unpackRelayNews(relayNewsTag, noProcess.data(), noProcess.size()).has_value()) << "process 0";
    // The unchanged bytes are accepted, so the refusals above come from what each case altered.
    EXPECT_TRUE(unpackRelayNews(relayNewsTag, good.data(), good.size()).has_value());
}

// ------------------------------------------------- the folder's identity

TEST(FolderIdentity, OneFolderUnderEverySpellingAndNoOther) {
    TempFolder folder, other;
    ASSERT_TRUE(folder.writeText(L"file.txt", "x"));
    const std::optional<FolderIdentity> plain = folderIdentityOf(folder.path());
    ASSERT_TRUE(plain.has_value());
    std::wstring upper = folder.path();
    for (wchar_t& c : upper) c = static_cast<wchar_t>(towupper(c));
    std::wstring forward = folder.path();
    for (wchar_t& c : forward)
        if (c == L'\\') c = L'/';
    // No folder "sub" is created: Windows resolves "." and ".." in the path text before opening
    // it. Upper case works because file names are compared without regard to case by default.
    for (const std::wstring& spelling : {folder.path() + L"\\", upper, forward, folder.path() + L"\\.\\",
                                         folder.path() + L"\\sub\\..\\"}) {
        const std::optional<FolderIdentity> same = folderIdentityOf(spelling);
        ASSERT_TRUE(same.has_value()) << toUtf8(spelling);
        EXPECT_TRUE(*same == *plain) << toUtf8(spelling);
    }
    // Without a second folder, an identity that is the same for everything would pass the
    // comparisons above.
    const std::optional<FolderIdentity> another = folderIdentityOf(other.path());
    ASSERT_TRUE(another.has_value());
    EXPECT_FALSE(*another == *plain);
    EXPECT_FALSE(folderIdentityOf(folder.file(L"file.txt")).has_value()) << "a file is no folder";
    EXPECT_FALSE(folderIdentityOf(folder.path() + L"\\missing").has_value());
}

}  // namespace
