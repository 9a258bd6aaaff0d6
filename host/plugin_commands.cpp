// Commands that call the plug-in's exports as the file manager would.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/commands.h"
#include "host/crash_guard.h"
#include "host/dialog_script.h"
#include "host/host_window.h"
#include "host/icon_pixels.h"
#include "host/output.h"
#include "host/requests.h"
#include "host/script_syntax.h"

namespace {

constexpr size_t kListingLimit = 100000;  // a listing that never ends is a fault, not a hang
// Fills output buffers before a call, so that a changed byte past maxlen shows that the plug-in
// wrote too far.
constexpr char kSentinel = 0x7F;

std::string hex(unsigned long value) {
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%lx", value);
    return buffer;
}

// Joins the two halves into one count of 100-nanosecond ticks. The cast comes before the shift,
// because shifting a 32-bit value by 32 is undefined; high 1 and low 0 give 4294967296.
unsigned long long fileTimeNumber(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// "2024-05-01T12:34:56.1234567Z", or "-" for a zero time.
std::string isoTime(const FILETIME& time) {
    const unsigned long long ticks = fileTimeNumber(time);
    SYSTEMTIME utc{};
    if (ticks == 0 || !FileTimeToSystemTime(&time, &utc)) return "-";
    char buffer[40];
    // SYSTEMTIME stops at milliseconds, so the fraction comes from the ticks themselves: a second
    // has 10000000 of them, and the remainder, padded to seven digits, keeps the full precision. A
    // remainder of 1200 prints as .0001200.
    snprintf(buffer, sizeof buffer, "%04u-%02u-%02uT%02u:%02u:%02u.%07lluZ", utc.wYear, utc.wMonth, utc.wDay, utc.wHour,
             utc.wMinute, utc.wSecond, ticks % 10000000ull);
    return buffer;
}

// Prints one tab-separated line: name, attributes in hex, size, raw time and readable time. The
// size is joined from its halves, so high 1 and low 5 print as 4294967301. Both listings use this,
// which keeps their output comparable.
void printFindRecord(const std::wstring& name, DWORD attributes, DWORD sizeHigh, DWORD sizeLow, const FILETIME& written) {
    const unsigned long long size = (static_cast<unsigned long long>(sizeHigh) << 32) | sizeLow;
    writeLine(escapeForOutput(name) + "\t" + hex(attributes) + "\t" + std::to_string(size) + "\t" +
              std::to_string(fileTimeNumber(written)) + "\t" + isoTime(written));
}

// A name that fills its whole array has no terminator, so strnlen stops at the capacity and the
// std::string copy supplies one for wideFromAnsi.
std::wstring fixedAnsiName(const char* name, size_t capacity) {
    return wideFromAnsi(std::string(name, strnlen(name, capacity)).c_str());
}

// Hands the listing's records out one by one; prints the count or the error.
// The exports are looked up in the order the file manager calls them, and
// the first missing one is reported.
template <typename Record, typename First, typename Next, typename Path, typename Print>
void runListing(const HostContext& context, const char* firstName, const char* nextName, Path path, Print print) {
    // Each lookup runs only when the one before it succeeded, so `close` is null if any of the
    // three exports is missing, and the listing does not start without a way to end it.
    const auto first = requireExport<First>(context, firstName);
    const auto next = first ? requireExport<Next>(context, nextName) : nullptr;
    const auto close = next ? requireExport<FsFindCloseFunction>(context, "FsFindClose") : nullptr;
    if (!close) return;
    Record record{};
    HANDLE handle;
    {
        CallScope scope(firstName);
        // Clears what earlier calls left, so that a plug-in that fails without setting an error
        // does not get a stale code printed for it.
        SetLastError(0);
        handle = first(path, &record);
    }
    // Without a valid handle there is nothing to close, so this path skips FsFindClose and prints
    // no count line.
    if (handle == INVALID_HANDLE_VALUE) {
        printError(std::to_string(GetLastError()));
        return;
    }
    size_t count = 0;
    for (;;) {
        print(record);
        // Checked after printing, so record 100000 still appears and the next one is not asked
        // for. Leaving by break rather than return lets FsFindClose run and the count line follow.
        if (++count >= kListingLimit) {
            printError("the listing does not end");
            break;
        }
        // Starts from a zeroed record, so that a field the plug-in leaves unset does not show the
        // value of the previous entry.
        record = Record{};
        CallScope scope(nextName);
        if (!next(handle, &record)) break;
    }
    {
        CallScope scope("FsFindClose");
        close(handle);
    }
    writeLine("count " + std::to_string(count));
}

void listWide(HostContext& context, const Arguments& arguments) {
    WideBuffer path(arguments[0]);
    runListing<WIN32_FIND_DATAW, FsFindFirstWFunction, FsFindNextWFunction>(
        context, "FsFindFirstW", "FsFindNextW", path.data(), [](const WIN32_FIND_DATAW& record) {
            std::wstring name(record.cFileName, wcsnlen(record.cFileName, MAX_PATH));
            printFindRecord(name, record.dwFileAttributes, record.nFileSizeHigh, record.nFileSizeLow,
                            record.ftLastWriteTime);
        });
}

void listAnsi(HostContext& context, const Arguments& arguments) {
    std::string path = ansiFromWide(arguments[0]);
    // Gives the plug-in a writable, zero-filled buffer like WideBuffer does for wide text: a path
    // of 10 bytes grows to 1024, one of 2000 to 2001, which still leaves a terminator.
    path.resize(std::max<size_t>(path.size() + 1, 1024), '\0');
    runListing<WIN32_FIND_DATAA, FsFindFirstFunction, FsFindNextFunction>(
        context, "FsFindFirst", "FsFindNext", path.data(), [](const WIN32_FIND_DATAA& record) {
            printFindRecord(fixedAnsiName(record.cFileName, MAX_PATH), record.dwFileAttributes, record.nFileSizeHigh,
                            record.nFileSizeLow, record.ftLastWriteTime);
        });
}

void init(HostContext& context, const Arguments& arguments) {
    // The plug-in number is 1 unless the script gives one; an argument that is not an integer ends
    // the command before the plug-in is called.
    long long number = 1;
    if (!arguments.empty() && !integerArgument(arguments[0], number)) return;
    const auto function = requireExport<FsInitWFunction>(context, "FsInitW");
    if (!function) return;
    CallScope scope("FsInitW");
    printResult(static_cast<long long>(
        function(static_cast<int>(number), progressCallbackW, logCallbackW, requestCallbackW)));
}

// Works as init does, but registers the ANSI callbacks, whose signatures FsInit expects.
void initAnsi(HostContext& context, const Arguments& arguments) {
    long long number = 1;
    if (!arguments.empty() && !integerArgument(arguments[0], number)) return;
    const auto function = requireExport<FsInitFunction>(context, "FsInit");
    if (!function) return;
    CallScope scope("FsInit");
    printResult(static_cast<long long>(
        function(static_cast<int>(number), progressCallbackA, logCallbackA, requestCallbackA)));
}

// Prints the name and checks that nothing was written beyond maxlen.
void defaultRootName(HostContext& context, const Arguments& arguments) {
    long long maxLength = 260;
    if (!arguments.empty() && !integerArgument(arguments[0], maxLength)) return;
    // Keeps the buffer size and the casts to size_t and int below in range. 0 is allowed, to test
    // that the plug-in then writes nothing.
    if (maxLength < 0 || maxLength > 65536) return printError("maxlen out of range");
    const auto function = requireExport<FsGetDefRootNameFunction>(context, "FsGetDefRootName");
    if (!function) return;
    // The 64 bytes past maxlen are a guard zone. With maxlen 5 the buffer has 69 bytes, and bytes
    // 5 to 68 must still hold the sentinel after the call.
    std::string buffer(static_cast<size_t>(maxLength) + 64, kSentinel);
    {
        CallScope scope("FsGetDefRootName");
        function(buffer.data(), static_cast<int>(maxLength));
    }
    const size_t limit = static_cast<size_t>(maxLength);
    if (std::any_of(buffer.begin() + limit, buffer.end(), [](char c) { return c != kSentinel; })) {
        return printError("written beyond maxlen");
    }
    // With maxlen 0 the guard check above covered the whole buffer, so getting here means that no
    // byte changed.
    if (limit == 0) return writeLine("untouched");
    const size_t end = buffer.find('\0');
    // The guard bytes are not zero, so a terminator can only lie below the limit; npos, the
    // largest size_t, also ends up here.
    if (end >= limit) return printError("no terminator within maxlen");
    writeLine("name " + escapeForOutput(wideFromAnsi(buffer.c_str())));
}

// Copy flags as numbers or the words overwrite, resume and move.
bool copyFlags(const Arguments& arguments, size_t first, int& flags) {
    flags = 0;
    for (size_t i = first; i < arguments.size(); ++i) {
        long long value = 0;
        // Words and numbers are combined with OR, so "overwrite move" gives 1 | 4 = 5, and so does
        // "overwrite 4". Repeating a flag changes nothing.
        if (arguments[i] == L"overwrite") flags |= 1;
        else if (arguments[i] == L"resume") flags |= 2;
        else if (arguments[i] == L"move") flags |= 4;
        else if (integerArgument(arguments[i], value)) flags |= static_cast<int>(value);
        else return false;
    }
    return true;
}

void getFile(HostContext& context, const Arguments& arguments) {
    int flags = 0;
    const auto function = requireExport<FsGetFileWFunction>(context, "FsGetFileW");
    // Flags start at the third argument, after the two paths. The export is looked up first, so a
    // missing one is reported whatever the flags are.
    if (!function || !copyFlags(arguments, 2, flags)) return;
    WideBuffer remote(arguments[0]);
    WideBuffer local(arguments[1]);
    // The plug-in gets a zeroed RemoteInfo: the script's size, time and attributes of the remote
    // file are not known here.
    RemoteInfo info{};
    CallScope scope("FsGetFileW");
    printResult(static_cast<long long>(function(remote.data(), local.data(), flags, &info)));
}

void putFile(HostContext& context, const Arguments& arguments) {
    int flags = 0;
    const auto function = requireExport<FsPutFileWFunction>(context, "FsPutFileW");
    if (!function || !copyFlags(arguments, 2, flags)) return;
    // The local path comes first here, the reverse of getFile, both in the script and in the call.
    WideBuffer local(arguments[0]);
    WideBuffer remote(arguments[1]);
    CallScope scope("FsPutFileW");
    printResult(static_cast<long long>(function(local.data(), remote.data(), flags)));
}

void renameMove(HostContext& context, const Arguments& arguments) {
    // Moving is the default. Options may come in either order and the last of move and copy wins:
    // "copy overwrite" calls the export with move false and overwrite true. An unknown word stops
    // the command before any file is touched.
    bool move = true;
    bool overwrite = false;
    for (size_t i = 2; i < arguments.size(); ++i) {
        if (arguments[i] == L"move") move = true;
        else if (arguments[i] == L"copy") move = false;
        else if (arguments[i] == L"overwrite") overwrite = true;
        else return printError("expected move, copy or overwrite: " + escapeForOutput(arguments[i]));
    }
    const auto function = requireExport<FsRenMovFileWFunction>(context, "FsRenMovFileW");
    if (!function) return;
    WideBuffer from(arguments[0]);
    WideBuffer to(arguments[1]);
    RemoteInfo info{};
    CallScope scope("FsRenMovFileW");
    printResult(static_cast<long long>(function(from.data(), to.data(), move, overwrite, &info)));
}

// The export's name is a template argument so that each instance is a plain function with the
// signature the command table takes. A string literal cannot be such an argument, which is why the
// names are arrays at namespace scope.
template <const char* Name>
void pathOperation(HostContext& context, const Arguments& arguments) {
    const auto function = requireExport<FsPathFunction>(context, Name);
    if (!function) return;
    WideBuffer path(arguments[0]);
    CallScope scope(Name);
    printResult(function(path.data()) != FALSE);
}
constexpr char kDelete[] = "FsDeleteFileW";
constexpr char kMakeFolder[] = "FsMkDirW";
constexpr char kRemoveFolder[] = "FsRemoveDirW";

// Shared by status, batch-start and batch-end. The export returns nothing, so "done" only tells
// that the call came back.
void statusInfo(HostContext& context, const std::wstring& folder, long long startEnd, long long operation) {
    const auto function = requireExport<FsStatusInfoWFunction>(context, "FsStatusInfoW");
    if (!function) return;
    WideBuffer path(folder);
    {
        CallScope scope("FsStatusInfoW");
        function(path.data(), static_cast<int>(startEnd), static_cast<int>(operation));
    }
    writeLine("done");
}

void status(HostContext& context, const Arguments& arguments) {
    long long startEnd = 0, operation = 0;
    // Both numbers must parse before the plug-in is told anything; the folder falls back to the
    // root.
    if (integerArgument(arguments[0], startEnd) && integerArgument(arguments[1], operation)) {
        statusInfo(context, arguments.size() > 2 ? arguments[2] : L"\\", startEnd, operation);
    }
}

void batchStart(HostContext& context, const Arguments& arguments) {
    // Start and end differ only in the first number, 0 here and 1 in batchEnd. The operation must
    // be the same in both, so that the plug-in sees one matching pair.
    statusInfo(context, arguments.empty() ? L"\\" : arguments[0], 0, 8);
}

void batchEnd(HostContext& context, const Arguments& arguments) {
    statusInfo(context, arguments.empty() ? L"\\" : arguments[0], 1, 8);
}

void execute(HostContext& context, const Arguments& arguments) {
    const auto function = requireExport<FsExecuteFileWFunction>(context, "FsExecuteFileW");
    if (!function) return;
    // The plug-in may rewrite this name in place, so the buffer has room for at least MAX_PATH
    // characters even when the given name is short.
    WideBuffer remote(arguments[0], MAX_PATH);
    WideBuffer verb(arguments[1]);
    // Declared outside the block so that the result is printed only after both guards have ended,
    // CallScope first and BlockingCall after it.
    int result;
    {
        BlockingCall mayOpenDialog;  // the script goes on inside a dialog it opens
        CallScope scope("FsExecuteFileW");
        result = function(hostWindow(), remote.data(), verb.data());
    }
    printResult(static_cast<long long>(result));
    // text() reads up to the first terminator, so this compares what the plug-in left with what
    // was passed, and prints a name only if it changed.
    if (remote.text() != arguments[0]) writeLine("name " + escapeForOutput(remote.text()));
}

void supportedFields(HostContext& context, const Arguments&) {
    const auto function = requireExport<FsContentGetSupportedFieldFunction>(context, "FsContentGetSupportedField");
    if (!function) return;
    int count = 0;
    // Type 0 marks the end of the fields. The bound of 1000 stops a plug-in that never returns 0;
    // a plug-in without fields gives "count 0".
    for (int index = 0; index < 1000; ++index) {
        char name[260] = {};
        char units[260] = {};
        int type;
        {
            CallScope scope("FsContentGetSupportedField");
            type = function(index, name, units, 260);
        }
        if (type == 0) break;
        // Forces a terminator in both texts, in case the plug-in filled all 260 bytes.
        name[259] = units[259] = '\0';
        writeLine(std::to_string(index) + "\t" + escapeForOutput(wideFromAnsi(name)) + "\t" +
                  escapeForOutput(wideFromAnsi(units)) + "\t" + std::to_string(type));
        ++count;
    }
    writeLine("count " + std::to_string(count));
}

void contentValue(HostContext& context, const Arguments& arguments) {
    // maxlen counts bytes, not characters, also for wide text: the default 1024 holds 512
    // characters including the terminator.
    long long index = 0, maxLength = 1024;
    if (!integerArgument(arguments[1], index)) return;
    if (arguments.size() > 2 && !integerArgument(arguments[2], maxLength)) return;
    if (maxLength < 0 || maxLength > 65536) return printError("maxlen out of range");
    const auto function = requireExport<FsContentGetValueWFunction>(context, "FsContentGetValueW");
    if (!function) return;
    WideBuffer name(arguments[0]);
    std::string buffer(static_cast<size_t>(maxLength) + 64, kSentinel);
    int type;
    {
        CallScope scope("FsContentGetValueW");
        type = function(name.data(), static_cast<int>(index), 0, buffer.data(), static_cast<int>(maxLength), 0);
    }
    printResult(static_cast<long long>(type));
    // The result line is already out at this point, so an overrun is reported after it and in
    // place of the value.
    if (std::any_of(buffer.begin() + maxLength, buffer.end(), [](char c) { return c != kSentinel; })) {
        return printError("written beyond maxlen");
    }
    // Each type is decoded only if maxlen has room for it, otherwise the result line stands alone.
    // memcpy copies the bytes without assuming that the buffer is aligned for the type.
    if (type == 1 && maxLength >= 4) {
        int value = 0;
        memcpy(&value, buffer.data(), sizeof value);
        writeLine("value " + std::to_string(value));
    } else if (type == 10 && maxLength >= static_cast<long long>(sizeof(FILETIME))) {
        FILETIME time{};
        memcpy(&time, buffer.data(), sizeof time);
        writeLine("value " + std::to_string(fileTimeNumber(time)) + " " + isoTime(time));
    } else if (type == 11) {
        const wchar_t* text = reinterpret_cast<const wchar_t*>(buffer.data());
        // An odd byte at the end is ignored: maxlen 5 leaves room for 2 characters. With maxlen 0
        // or 1 the capacity is 0, so the check below reports a missing terminator.
        const size_t capacity = static_cast<size_t>(maxLength) / sizeof(wchar_t);
        const size_t length = std::find(text, text + capacity, L'\0') - text;
        if (length == capacity) return printError("no terminator within maxlen");
        writeLine("value " + escapeForOutput(std::wstring(text, length)));
    }
}

// "icon <w>x<h>" and "pixels <digest>" for an icon; "icon none" for none and
// "icon invalid" for a handle that is no (longer an) icon.
void printIcon(HICON icon) {
    ICONINFO info{};
    if (icon && GetIconInfo(icon, &info)) {
        BITMAP bitmap{};
        // An icon without a colour bitmap keeps two masks stacked in hbmMask, so its height is
        // halved: a 16x32 mask prints as 16x16.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
        writeLine("icon " + std::to_string(bitmap.bmWidth) + "x" +
                  std::to_string(info.hbmColor ? bitmap.bmHeight : bitmap.bmHeight / 2));
        // GetIconInfo makes new bitmaps that belong to the caller; without these calls each
        // printed icon would leak GDI objects. The icon itself stays with whoever called
        // printIcon.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        const std::string digest = iconPixelDigest(icon);
        writeLine("pixels " + (digest.empty() ? std::string("none") : digest));
    } else {
        writeLine(icon ? "icon invalid" : "icon none");
    }
}

// FS_ICON_EXTRACTED leaves the icon with the plug-in; only an icon given with
// FS_ICON_EXTRACTED_DESTROY is the file manager's to destroy.
constexpr int kIconExtractedDestroy = 2;

void extractIcon(HostContext& context, const Arguments& arguments) {
    long long flags = 0;
    if (arguments.size() > 1 && !integerArgument(arguments[1], flags)) return;
    const auto function = requireExport<FsExtractCustomIconWFunction>(context, "FsExtractCustomIconW");
    if (!function) return;
    // Has room for a name the plug-in writes back, as in execute; a changed name is printed below.
    WideBuffer name(arguments[0], MAX_PATH);
    HICON icon = nullptr;
    int result;
    {
        CallScope scope("FsExtractCustomIconW");
        result = function(name.data(), static_cast<int>(flags), &icon);
    }
    printResult(static_cast<long long>(result));
    if (name.text() != arguments[0]) writeLine("name " + escapeForOutput(name.text()));
    // Must come before DestroyIcon, because it reads the icon's size and pixels through the
    // handle.
    printIcon(icon);
    if (icon && result == kIconExtractedDestroy) DestroyIcon(icon);
}

// An icon file loaded as the plug-in loads its icon files, for comparing
// pixels with what the plug-in handed out.
void iconFile(HostContext&, const Arguments& arguments) {
    // Loaded at 16x16 without LR_SHARED, so the handle belongs to this function and is destroyed
    // after printing. A file that cannot be loaded gives null and prints "icon none".
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, arguments[0].c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    printIcon(icon);
    if (icon) DestroyIcon(icon);
}

void previewBitmap(HostContext& context, const Arguments& arguments) {
    long long width = 0, height = 0;
    if (!integerArgument(arguments[1], width) || !integerArgument(arguments[2], height)) return;
    const auto function = requireExport<FsGetPreviewBitmapWFunction>(context, "FsGetPreviewBitmapW");
    if (!function) return;
    WideBuffer name(arguments[0], MAX_PATH);
    HBITMAP bitmap = nullptr;
    int result;
    {
        CallScope scope("FsGetPreviewBitmapW");
        result = function(name.data(), static_cast<int>(width), static_cast<int>(height), &bitmap);
    }
    printResult(static_cast<long long>(result));
    BITMAP info{};
    // GetObjectW fails on a handle that is no bitmap, which is how "bitmap invalid" is told apart
    // from "bitmap none" for null.
    if (bitmap && GetObjectW(bitmap, sizeof info, &info)) {
        writeLine("bitmap " + std::to_string(info.bmWidth) + "x" + std::to_string(info.bmHeight) + " " +
                  std::to_string(info.bmBitsPixel) + "bpp");
        // Integer division picks the centre: 100x80 reads pixel 50,40 and 1x1 reads 0,0, so the
        // position stays inside the bitmap.
        const std::string centre = bitmapPixel(bitmap, info.bmWidth / 2, info.bmHeight / 2);
        if (!centre.empty()) writeLine("centre " + centre);
    } else {
        writeLine(bitmap ? "bitmap invalid" : "bitmap none");
    }
    // The bitmap is the caller's to free whatever the result code says, unlike an icon, and only
    // after its pixels were read.
    if (bitmap) DeleteObject(bitmap);
}

void autostart(HostContext& context, const Arguments&) {
    const auto function = requireExport<TindralAutostartFunction>(context, "TindralAutostart");
    if (!function) return;
    {
        CallScope scope("TindralAutostart");
        function();
    }
    writeLine("done");
}

// Calls the autostart export from a thread of its own and waits for that call.
void autostartFromThread(HostContext& context, const Arguments&) {
    const auto function = requireExport<TindralAutostartFunction>(context, "TindralAutostart");
    if (!function) return;
    // The scope is created inside the thread, so it lives on the thread that makes the call. The
    // function pointer is captured by value.
    std::thread caller([function] {
        CallScope scope("TindralAutostart (other thread)");
        function();
    });
    // Waits before printing, so "done" means the export returned. The main thread handles no
    // window messages during the wait.
    caller.join();
    writeLine("done");
}

}  // namespace

const std::vector<CommandInfo>& pluginCommands() {
    // Built on the first call and kept, so the returned reference stays valid. The first number of
    // each entry must cover the arguments its handler reads without checking: execute reads
    // arguments[1], so exec has 2, while contentValue tests the size before reading its optional
    // third.
    static const std::vector<CommandInfo> commands = {
        {"init", 0, 1, "[plugin-number]", init},
        {"init-ansi", 0, 1, "[plugin-number]", initAnsi},
        {"defroot", 0, 1, "[maxlen]", defaultRootName},
        {"list", 1, 1, "<path>", listWide},
        {"list-ansi", 1, 1, "<path>", listAnsi},
        {"get", 2, kAnyCount, "<remote> <local> [flags...]", getFile},
        {"put", 2, kAnyCount, "<local> <remote> [flags...]", putFile},
        {"renmov", 2, 4, "<old> <new> [move|copy] [overwrite]", renameMove},
        {"delete", 1, 1, "<remote>", pathOperation<kDelete>},
        {"mkdir", 1, 1, "<path>", pathOperation<kMakeFolder>},
        {"rmdir", 1, 1, "<path>", pathOperation<kRemoveFolder>},
        {"status", 2, 3, "<startend> <operation> [folder]", status},
        {"batch-start", 0, 1, "[folder]", batchStart},
        {"batch-end", 0, 1, "[folder]", batchEnd},
        {"exec", 2, 2, "<remote> <verb>", execute},
        {"fields", 0, 0, "", supportedFields},
        {"content", 2, 3, "<remote> <field-index> [maxlen-bytes]", contentValue},
        {"icon", 1, 2, "<remote> [flags]", extractIcon},
        {"icon-file", 1, 1, "<file.ico>", iconFile},
        {"preview", 3, 3, "<remote> <width> <height>", previewBitmap},
        {"autostart", 0, 0, "", autostart},
        {"autostart-thread", 0, 0, "", autostartFromThread},
    };
    return commands;
}
