/*
 * Changes the clipboard from a second process and reads it back in the calling one. The requesting
 * side turns a request into a command line for its own executable, passes text and file lists
 * through a temporary file, and waits for either a named event or the end of the process. The
 * helper side parses that line, prepares all the data, and only then opens the clipboard and hands
 * the data over. It sets the event on success; failures reach the requester through the exit code.
 * The argument order and the mark syntax are shared by both sides and have to change together.
 */
#include "host/clipboard_helper.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <iterator>

#include "host/host_window.h"
#include "host/plugin.h"
#include "host/script_syntax.h"
#include "shared/win_handles.h"

namespace {

// Indexed by the value of ClipKind: the requester looks the name up and the helper casts the index
// back, so the order must be that of the enum. "dib" at index 3 is ClipKind::Dib.
const wchar_t* const kKindNames[] = {L"text", L"text-excluded", L"files", L"dib", L"bitmap", L"lock"};

// OpenClipboard fails while another window has the clipboard open. 100 attempts 20 ms apart wait
// about two seconds before giving up.
bool openClipboardPatiently(HWND owner) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

// An empty file gives an empty string, not nullopt. A file above 0x40000000 bytes (1 GiB) or a
// read that comes up short counts as a failure.
std::optional<std::string> readWholeFile(const std::wstring& path) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return std::nullopt;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x40000000) return std::nullopt;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

// CREATE_ALWAYS also replaces the empty file that temporaryFile has already made. Size 0 succeeds
// once the file is open, without a write.
bool writeWholeFile(const std::wstring& path, const void* data, size_t size) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && (size == 0 || (WriteFile(file.get(), data, static_cast<DWORD>(size), &written, nullptr) &&
                                  written == size));
}

// The clipboard takes movable global memory. Size 0 still allocates one byte, because a movable
// block of zero bytes has no memory to lock. An empty result means the allocation or the lock
// failed.
UniqueGlobal globalFromBytes(const void* data, size_t size) {
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size ? size : 1));
    LockedGlobal lock(memory.get());
    if (!lock.data()) return UniqueGlobal();
    if (size) memcpy(lock.data(), data, size);
    return memory;
}

// A one-colour DDB of the screen's format.
UniqueGdiObject solidBitmap(int width, int height, COLORREF color) {
    // The bitmap is made from the screen's DC because a new memory DC holds a monochrome bitmap
    // and would yield one of that kind.
    HDC screen = GetDC(nullptr);
    UniqueGdiObject bitmap(CreateCompatibleBitmap(screen, width, height));
    UniqueMemoryDc dc(CreateCompatibleDC(screen));
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) return UniqueGdiObject();
    const HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    UniqueGdiObject brush(CreateSolidBrush(color));
    RECT area{0, 0, width, height};
    FillRect(dc.get(), &area, static_cast<HBRUSH>(brush.get()));
    // The bitmap must be out of the DC before it is handed on: one that is still selected can't be
    // used elsewhere.
    SelectObject(dc.get(), old);
    return bitmap;
}

// The handle is a bare one: whoever holds the list must free it with freeClipData until
// SetClipboardData has accepted it, after which the system owns it.
struct ClipData {
    UINT format;
    HANDLE handle;  // a HGLOBAL, or an HBITMAP for CF_BITMAP
};

// Everything the request puts on the clipboard; false (with an exit code)
// when the input cannot be read or the data not made.
bool buildClipData(ClipKind kind, const std::vector<std::wstring>& rest, std::vector<ClipData>& data, int& exitCode) {
    // Success is read from the last item. If the allocation fails nothing is added, and the last
    // item, if there is one, has another format, because no request adds the same format twice
    // through here.
    auto addGlobal = [&](UINT format, const void* bytes, size_t size) {
        UniqueGlobal memory = globalFromBytes(bytes, size);
        if (memory) data.push_back({format, memory.release()});
        return !data.empty() && data.back().format == format;
    };
    // 6 stands for any failure to make memory or a bitmap; bad input overwrites it with 3 or 2. It
    // also remains after success, so clipboardHelperMain returns it when addMarkData fails.
    exitCode = 6;
    switch (kind) {
    case ClipKind::Text:
        if (rest.size() == 2) {  // a piece and a repeat count: the text is made here, in one block
            std::optional<std::string> piece = readWholeFile(rest[0]);
            long long count = 0;
            // The limit is found by division so that the product cannot overflow: a piece of 1,000
            // bytes may be repeated up to 1,073,741 times.
            if (!piece || piece->empty() || !parseInteger(rest[1], count) || count < 1 ||
                count > 0x40000000ll / static_cast<long long>(piece->size())) {
                return exitCode = 3, false;
            }
            const size_t size = piece->size() * static_cast<size_t>(count);
            // One wchar_t more than the text, for the terminator written after the copies.
            UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size + sizeof(wchar_t)));
            char* bytes = memory ? static_cast<char*>(GlobalLock(memory.get())) : nullptr;
            if (!bytes) return false;
            for (size_t at = 0; at < size; at += piece->size()) memcpy(bytes + at, piece->data(), piece->size());
            memset(bytes + size, 0, sizeof(wchar_t));
            GlobalUnlock(memory.get());
            data.push_back({CF_UNICODETEXT, memory.release()});
            return true;
        }
        // With a single argument, plain text takes the same path as the other file-based kinds.
        [[fallthrough]];
    case ClipKind::TextExcluded:
    case ClipKind::Files: {
        std::optional<std::string> payload = rest.size() == 1 ? readWholeFile(rest[0]) : std::nullopt;
        if (!payload) return exitCode = 3, false;
        payload->append(4, '\0');  // the terminator (a double one for the file list)
        if (kind == ClipKind::Files) {
            DROPFILES header{};
            // The offset from the start of the block to the names, which follow the header
            // directly; fWide marks them as UTF-16.
            header.pFiles = sizeof(DROPFILES);
            header.fWide = TRUE;
            std::string block(reinterpret_cast<const char*>(&header), sizeof header);
            block += *payload;
            return addGlobal(CF_HDROP, block.data(), block.size());
        }
        // Four zero bytes were appended but text needs only one UTF-16 terminator: "ab" is 4
        // bytes, 8 with the zeros, and 6 go on the clipboard.
        if (!addGlobal(CF_UNICODETEXT, payload->data(), payload->size() - 2)) return false;
        if (kind == ClipKind::TextExcluded) {
            const UINT excluded = RegisterClipboardFormatW(L"ExcludeClipboardContentFromMonitorProcessing");
            const DWORD zero = 0;
            return excluded && addGlobal(excluded, &zero, sizeof zero);
        }
        return true;
    }
    case ClipKind::Dib: {
        std::optional<std::string> file = rest.size() == 1 ? readWholeFile(rest[0]) : std::nullopt;
        if (!file || file->size() < 14) return exitCode = 3, false;
        // CF_DIB starts at the bitmap's info header, so the 14 bytes of the BMP file header are
        // left off.
        return addGlobal(CF_DIB, file->data() + 14, file->size() - 14);
    }
    case ClipKind::Bitmap: {
        long long width = 0, height = 0, color = 0;
        // The range check comes before the casts to int below and bounds the size of the bitmap.
        if (rest.size() != 3 || !parseInteger(rest[0], width) || !parseInteger(rest[1], height) ||
            !parseInteger(rest[2], color) || width <= 0 || height <= 0 || width > 10000 || height > 10000) {
            return exitCode = 2, false;
        }
        UniqueGdiObject bitmap = solidBitmap(static_cast<int>(width), static_cast<int>(height), static_cast<COLORREF>(color));
        if (!bitmap) return false;
        data.push_back({CF_BITMAP, bitmap.release()});
        return true;
    }
    // No data, yet a success: the helper goes on to open the clipboard and leaves its content as
    // it is.
    case ClipKind::Lock:
        return true;
    }
    return false;
}

// A mark as the helper's argument: "+<format>" or "+<format>=<value>".
std::wstring markArgument(const ClipMark& mark) {
    std::wstring argument = L"+" + mark.format;
    if (mark.value) argument += L"=" + std::to_wstring(*mark.value);
    return argument;
}

// The mark an argument names; false when it is not one ("+" first).
bool parseMarkArgument(const std::wstring& argument, ClipMark& mark) {
    if (argument.size() < 2 || argument[0] != L'+') return false;
    const size_t equals = argument.rfind(L'=');
    long long value = 0;
    // "+Foo=5" gives format Foo with value 5. If the part after the last "=" is not a number from
    // 0 to 0xFFFFFFFF, or no name stands before it, everything after the "+" is the format name.
    if (equals != std::wstring::npos && equals > 1 && parseInteger(argument.substr(equals + 1), value) && value >= 0 &&
        value <= 0xFFFFFFFFll) {
        mark.format = argument.substr(1, equals - 1);
        mark.value = static_cast<uint32_t>(value);
    } else {
        mark.format = argument.substr(1);
        // The caller reuses one ClipMark for successive arguments, so a value from the mark before
        // has to be cleared.
        mark.value.reset();
    }
    return true;
}

// The marks' blocks beside the content; false when a format cannot be
// registered or its memory not made.
bool addMarkData(const std::vector<ClipMark>& marks, std::vector<ClipData>& data) {
    for (const ClipMark& mark : marks) {
        const UINT format = RegisterClipboardFormatW(mark.format.c_str());
        const uint32_t value = mark.value.value_or(0);
        // A value of 7 is stored as the bytes 07 00 00 00; without a value only the first byte of
        // the zero is copied.
        UniqueGlobal memory = globalFromBytes(&value, mark.value ? sizeof value : 1);
        // Blocks added for earlier marks stay in the list, and the caller frees them.
        if (!format || !memory) return false;
        data.push_back({format, memory.release()});
    }
    return true;
}

// A bitmap is a GDI object and not global memory, so it needs its own call.
void freeClipData(const ClipData& item) {
    if (item.format == CF_BITMAP) DeleteObject(item.handle);
    else GlobalFree(item.handle);
}

std::wstring quoted(const std::wstring& argument) { return L"\"" + argument + L"\""; }

// With a unique number of 0, GetTempFileNameW also creates the file, which reserves the name. An
// empty string means failure.
std::wstring temporaryFile() {
    wchar_t folder[MAX_PATH + 1] = {};
    wchar_t file[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, folder);
    return GetTempFileNameW(folder, L"tcl", 0, file) ? std::wstring(file) : std::wstring();
}

}  // namespace

std::string writeClipboardFromHelper(const ClipRequest& request) {
    // Together with the process id this gives each call its own event name, so a helper from an
    // earlier call that is still running cannot signal a later one.
    static std::atomic<unsigned> counter{0};
    std::vector<std::wstring> rest;
    std::wstring payloadFile;
    if (request.kind == ClipKind::Bitmap) {
        wchar_t color[16];
        // A COLORREF has red in its lowest byte, so pure red is passed as 0x0000FF.
        swprintf(color, 16, L"0x%06lX", static_cast<unsigned long>(request.color));
        rest = {std::to_wstring(request.width), std::to_wstring(request.height), color};
    } else if (request.kind == ClipKind::Dib) {
        rest = {request.bitmapFile};
    } else if (request.kind != ClipKind::Lock) {
        std::wstring payload = request.text;
        if (request.kind == ClipKind::Files) {
            payload.clear();
            // Each name brings its own terminator; the zeros the helper appends then close the
            // list.
            for (const std::wstring& name : request.files) payload += name + L'\0';
        }
        payloadFile = temporaryFile();
        if (payloadFile.empty() || !writeWholeFile(payloadFile, payload.data(), payload.size() * sizeof(wchar_t))) {
            return "cannot write the helper's input file";
        }
        rest = {payloadFile};
        // A repeat of 1 is left out, since a second argument makes the helper build repeated text.
        if (request.kind == ClipKind::Text && request.repeat > 1) rest.push_back(std::to_wstring(request.repeat));
    }
    // Deletes the payload on every return below. On success the helper has already read it,
    // because it builds its data before it sets the event.
    struct RemoveFile {
        std::wstring path;
        ~RemoveFile() {
            if (!path.empty()) DeleteFileW(path.c_str());
        }
    } removePayload{payloadFile};

    const std::wstring eventName = L"Local\\TindralHostClip_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                   std::to_wstring(counter++);
    // Created before the process starts, so that the helper can open it by name. It is a
    // manual-reset event and stays set once signalled.
    UniqueHandle written(CreateEventW(nullptr, TRUE, FALSE, eventName.c_str()));
    if (!written) return "cannot create the helper's event";
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = quoted(self) + L" --clip " + kKindNames[static_cast<int>(request.kind)] + L" " +
                               quoted(eventName) + L" " + std::to_wstring(request.holdMilliseconds);
    // Marks must precede the content arguments: the helper stops looking for them at the first
    // argument without a "+".
    if (request.kind != ClipKind::Lock)
        for (const ClipMark& mark : request.marks) commandLine += L" " + quoted(markArgument(mark));
    for (const std::wstring& argument : rest) commandLine += L" " + quoted(argument);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return "cannot start the helper: error " + std::to_string(GetLastError());
    }
    UniqueHandle processHandle(process.hProcess);
    UniqueHandle threadHandle(process.hThread);
    // The order gives the results below their meaning: 0 is the event, 1 the end of the process.
    const HANDLE handles[] = {written.get(), processHandle.get()};
    const int signalled = waitServingSentMessages(handles, 2, 15000);
    // The helper may still be running here, as it keeps its window for the hold time after
    // signalling.
    if (signalled == 0) return "";
    if (signalled == 1) {
        DWORD code = 0;
        GetExitCodeProcess(processHandle.get(), &code);
        // The helper may have written and ended between the two checks.
        if (WaitForSingleObject(written.get(), 0) == WAIT_OBJECT_0) return "";
        return "helper failed with exit code " + std::to_string(code);
    }
    // Ended by force so that it cannot change the clipboard after the caller has been told of the
    // failure.
    TerminateProcess(processHandle.get(), 1);
    return "helper timed out";
}

// All data is made before the clipboard is opened, so unusable input leaves the present content
// untouched and the clipboard is not held open while files are read.
int clipboardHelperMain(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 3) return 2;
    int kindIndex = -1;
    for (int i = 0; i < static_cast<int>(std::size(kKindNames)); ++i) {
        if (arguments[0] == kKindNames[i]) kindIndex = i;
    }
    long long hold = 0;
    if (kindIndex < 0 || !parseInteger(arguments[2], hold) || hold < 0) return 2;
    std::vector<ClipMark> marks;
    auto restStart = arguments.begin() + 3;
    // Takes marks until the first argument that is not one; that argument and those after it are
    // the content.
    for (ClipMark mark; restStart != arguments.end() && parseMarkArgument(*restStart, mark); ++restStart)
        marks.push_back(mark);
    const std::vector<std::wstring> rest(restStart, arguments.end());

    std::vector<ClipData> data;
    int exitCode = 0;
    if (!buildClipData(static_cast<ClipKind>(kindIndex), rest, data, exitCode) || !addMarkData(marks, data)) {
        for (const ClipData& item : data) freeClipData(item);
        return exitCode;
    }
    // The owner window makes this process the clipboard's owner.
    HWND owner = CreateWindowExW(0, L"STATIC", L"Tindral host clipboard helper", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!openClipboardPatiently(owner)) {
        for (const ClipData& item : data) freeClipData(item);
        return 4;
    }
    if (static_cast<ClipKind>(kindIndex) == ClipKind::Lock) {
        // Signalled while the clipboard is still open, so the requester returns to find it busy.
        // It closes only after the hold time.
        if (UniqueHandle opened{OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[1].c_str())}) SetEvent(opened.get());
        Sleep(static_cast<DWORD>(hold));
        CloseClipboard();
        return 0;
    }
    // Makes the window that opened the clipboard its owner, and so has to come before the data is
    // set.
    EmptyClipboard();
    bool allSet = true;
    for (const ClipData& item : data) {
        // An accepted handle belongs to the system and must not be freed here; only a refused one
        // is. The remaining items are still offered after a refusal.
        if (!SetClipboardData(item.format, item.handle)) {
            freeClipData(item);
            allSet = false;
        }
    }
    // Closed before the event is set, so that the requester can open the clipboard as soon as it
    // wakes.
    CloseClipboard();
    // Leaves without setting the event, so the requester sees the process end and reports code 5.
    if (!allSet) return 5;
    UniqueHandle written(OpenEventW(EVENT_MODIFY_STATE, FALSE, arguments[1].c_str()));
    if (written) SetEvent(written.get());
    // Messages are served during the hold, so the owner window keeps answering until the process
    // ends.
    if (hold > 0) pumpMessages(static_cast<DWORD>(hold));
    return 0;
}

std::optional<std::wstring> readClipboardText(HWND owner, std::string& error) {
    OpenClipboardScope clipboard(openClipboardPatiently(owner));
    if (!clipboard.opened()) {
        error = "cannot open the clipboard";
        return std::nullopt;
    }
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    LockedGlobal lock(data);
    if (!lock.data()) {
        error = "no text on the clipboard";
        return std::nullopt;
    }
    const wchar_t* text = static_cast<const wchar_t*>(lock.data());
    // The search for the terminator stops at the end of the block, so text without one is still
    // read within bounds.
    const size_t capacity = lock.size() / sizeof(wchar_t);
    size_t length = 0;
    while (length < capacity && text[length] != L'\0') ++length;
    return std::wstring(text, length);
}

std::vector<std::string> clipboardFormatList(HWND owner) {
    std::vector<std::string> formats;
    OpenClipboardScope clipboard(openClipboardPatiently(owner));
    if (!clipboard.opened()) return formats;
    // 0 asks for the first format, each format for the one after it, and a result of 0 ends the
    // list.
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        wchar_t name[256] = {};
        // Predefined formats have no registered name and appear as the number alone:
        // CF_UNICODETEXT is just "13".
        if (!GetClipboardFormatNameW(format, name, 256)) name[0] = L'\0';
        formats.push_back(std::to_string(format) + (name[0] ? " " + utf8FromWide(name) : std::string()));
    }
    return formats;
}
