// Entries of the largest sizes the store allows, in the plug-in's own
// process: on x86 that process has 2 GB of address space, which a few of
// them fill. A large entry is loaded, read out and copied whole, or the
// change fails whole, the files on disk untouched and the stand-in alive.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/host_session.h"
#include "support/viewer_session.h"
#include "shared/win_handles.h"
#include "wfx/store/storage.h"

namespace {

const std::string paused = "[Settings]\r\nStartPaused=1\r\n";
const std::string T = "2024-05-01T10:00:00";

// The large entries' text: a name of its own in the first 20 characters,
// then digits. The test process is 32-bit on x86 too, so the texts and files
// are made and compared piece by piece, never held whole.
const std::string largeName = "LargeEntryLargeEntry";
char largeTextAt(size_t i) { return i < largeName.size() ? largeName[i] : static_cast<char>('0' + (i - largeName.size()) % 10); }

bool writeLargeEntryFile(const std::wstring& path, size_t chars) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    std::string piece = "\xFF\xFE";
    for (size_t i = 0; i < chars; ++i) {
        piece += largeTextAt(i);
        piece += '\0';
        if (piece.size() >= (1u << 20) || i + 1 == chars) {
            DWORD written = 0;
            if (!WriteFile(file.get(), piece.data(), static_cast<DWORD>(piece.size()), &written, nullptr) ||
                written != piece.size())
                return false;
            piece.clear();
        }
    }
    return true;
}

// Whether the two files hold the same bytes.
bool sameFileContent(const std::wstring& a, const std::wstring& b) {
    UniqueFile first(CreateFileW(a.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    UniqueFile second(CreateFileW(b.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!first || !second) return false;
    std::string x(1u << 20, '\0'), y(1u << 20, '\0');
    for (;;) {
        DWORD readX = 0, readY = 0;
        if (!ReadFile(first.get(), x.data(), static_cast<DWORD>(x.size()), &readX, nullptr) ||
            !ReadFile(second.get(), y.data(), static_cast<DWORD>(y.size()), &readY, nullptr) || readX != readY ||
            x.compare(0, readX, y, 0, readY) != 0)
            return false;
        if (readX == 0) return true;
    }
}

// An entry file of `bytes` bytes: the signature, then zeros; the zeros are
// a hole in the Linux file (SetEndOfFile), so they cost neither disk nor time.
bool writeSparseEntryFile(const std::wstring& path, long long bytes) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    LARGE_INTEGER end{};
    end.QuadPart = bytes;
    return file && WriteFile(file.get(), "\xFF\xFE", 2, &written, nullptr) && written == 2 &&
           SetFilePointerEx(file.get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(file.get());
}

std::string historyObject(unsigned id, size_t chars) {
    return "{\"id\":" + std::to_string(id) + ",\"time\":\"" + T + "\",\"source\":\"notepad.exe\",\"chars\":" +
           std::to_string(chars) + ",\"lines\":1}";
}

std::vector<std::string> result(int code) { return {"result " + std::to_string(code)}; }

TEST(LargeEntries, TheLargestEntryLoadsReadsOutAndCopiesWhole) {
    PluginFolder folder(paused);
    ASSERT_TRUE(folder.makeFolder(L"history"));
    ASSERT_TRUE(writeLargeEntryFile(folder.file(L"history\\1.scrap"), maxEntryTextChars));
    ASSERT_TRUE(folder.writeBytes(L"history\\2.scrap", utf16EntryFile(L"small")));
    ASSERT_TRUE(folder.writeText(L"Tindral_history.json",
                                 framedIndex({historyObject(2, 5), historyObject(1, maxEntryTextChars)})));
    TempFolder local;

    const std::string large = "\\LargeEntryLargeEntry_1.scrap";
    const std::string getLarge = "get " + large + " " + scriptPath(local.file(L"large.txt"));
    const std::string pin = "renmov " + large + " \"\\! StickyScraps\\Work\\x.scrap\" copy";
    const std::string draft = "renmov " + large + " \"\\! Text blocks\\Draft\\Letter.scrap\" copy";
    const HostRun run = runInitialised(folder, {"list \\", getLarge, pin, "list \"\\! StickyScraps\\Work\"", draft,
                                                draft, "list \"\\! Text blocks\\Draft\""});
    SCOPED_TRACE(run.output);

    const std::vector<std::string> root = run.outputOf("list \\");
    ASSERT_EQ(root.size(), 4u);
    const std::string largeLine = "LargeEntryLargeEntry_1.scrap\t81\t" + std::to_string(maxEntryTextChars) + "\t";
    EXPECT_EQ(root[2].rfind(largeLine, 0), 0u) << root[2];

    // Read out as UTF-8 with its signature: one byte per character here.
    EXPECT_EQ(run.outputOf(getLarge), result(0));
    const std::optional<std::string> readOut = local.readBytes(L"large.txt");
    ASSERT_TRUE(readOut);
    EXPECT_EQ(readOut->size(), 3 + maxEntryTextChars);
    ASSERT_EQ(readOut->compare(0, 3, "\xEF\xBB\xBF"), 0);
    size_t firstDifference = 0;
    while (firstDifference < maxEntryTextChars && (*readOut)[3 + firstDifference] == largeTextAt(firstDifference))
        ++firstDifference;
    EXPECT_EQ(firstDifference, maxEntryTextChars) << "the read-out differs from there on";

    // Pinned as a copy with the identifier 3: the same file, byte for byte.
    EXPECT_EQ(run.outputOf(pin), result(0));
    EXPECT_EQ(listedNames(run, "list \"\\! StickyScraps\\Work\""),
              std::vector<std::string>{"LargeEntryLargeEntry_3.scrap"});
    EXPECT_TRUE(sameFileContent(folder.file(L"sticky\\3.scrap"), folder.file(L"history\\1.scrap")))
        << "the pinned copy differs from the history entry";

    // A draft started with it (a third copy in memory), then refused a second
    // fragment its entry file could not hold; the draft stays as it was.
    EXPECT_EQ(run.outputOf(draft, 0), result(0));
    EXPECT_EQ(run.outputOf(draft, 1), result(4)) << "a write error";
    EXPECT_EQ(listedNames(run, "list \"\\! Text blocks\\Draft\""), std::vector<std::string>{"Letter_4.scrap"});
    EXPECT_TRUE(sameFileContent(folder.file(L"textbaustein\\4.scrap"), folder.file(L"history\\1.scrap")))
        << "the draft differs from the history entry";
}

// Ten entries of 240 MB are more than a 32-bit process can hold: the load
// stops short, and the store it could not load whole is left exactly as it is
// on disk while every change is refused with the message that says so.
TEST(LargeEntries, AStoreBeyondTheAddressSpaceIsLeftUntouched) {
    if (sizeof(void*) == 8) GTEST_SKIP() << "a 64-bit process holds this store";
    PluginFolder folder(paused);
    const long long entryBytes = 240000002;
    std::vector<std::string> objects{historyObject(11, 5)};
    ASSERT_TRUE(folder.writeBytes(L"history\\11.scrap", utf16EntryFile(L"small")));
    for (unsigned id = 10; id >= 1; --id) {
        ASSERT_TRUE(writeSparseEntryFile(folder.file(L"history\\" + std::to_wstring(id) + L".scrap"), entryBytes));
        objects.push_back(historyObject(id, (entryBytes - 2) / 2));
    }
    const std::string index = framedIndex(objects);
    ASSERT_TRUE(folder.writeText(L"Tindral_history.json", index));

    const HostRun run = runInitialised(folder, {"delete \\small_11.scrap", "questions"});
    SCOPED_TRACE(run.output);
    EXPECT_EQ(run.outputOf("delete \\small_11.scrap"), std::vector<std::string>{"result false"});
    const std::vector<std::string> questions = run.outputOf("questions");
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].find("has not been loaded"), std::string::npos);

    EXPECT_EQ(folder.readBytes(L"Tindral_history.json"), index);
    EXPECT_EQ(folder.list(L"history").size(), 11u);
    EXPECT_EQ(folder.readBytes(L"history\\11.scrap"), utf16EntryFile(L"small"));
}

}  // namespace
