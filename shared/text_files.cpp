/*
 * Loads whole files into memory and turns their bytes into wide text. All readers go through
 * readWholeFile, which reports why a read failed, and then pass the bytes to a decoder that does
 * no file access. The readers differ in how they treat an incomplete read: two keep the part that
 * arrived, while readUtf8FileState reports such a file as unreadable.
 */
#include "shared/text_files.h"

#include "shared/utf8_text.h"
#include "shared/win_handles.h"

#include <cstring>

namespace {

enum class ReadResult { Ok, Missing, Unavailable, TooLarge, ReadFailed, ShortRead };

// Reads the whole file in one ReadFile call, keeping what was actually read
// (ShortRead when that was less than the file's size). Files larger than
// maxBytes are not read. Missing: neither the file nor its folder exists;
// Unavailable covers any other failed open and a size that cannot be taken.
ReadResult readWholeFile(const std::wstring& path, unsigned long long maxBytes, std::string& bytes) {
    // Cleared first, so that an early return cannot leave a caller's older content in the buffer.
    bytes.clear();
    // Sharing write access lets the open succeed while another program has the file open for
    // writing, so the file can shrink between the size query and the read.
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return ReadResult::Missing;
        return ReadResult::Unavailable;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0) return ReadResult::Unavailable;
    if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) return ReadResult::TooLarge;
    if (size.QuadPart == 0) return ReadResult::Ok;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // The cast to DWORD loses nothing because the callers' limits are at most 64 MiB; a limit of 4
    // GiB or more would break it.
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        bytes.clear();
        return ReadResult::ReadFailed;
    }
    // Must be compared before the resize below, after which both numbers are always equal.
    const bool complete = read == bytes.size();
    bytes.resize(read);
    return complete ? ReadResult::Ok : ReadResult::ShortRead;
}

// What the old readers did with a short read: keep what was read.
bool usable(ReadResult result) {
    return result == ReadResult::Ok || result == ReadResult::ShortRead;
}

bool startsWithUtf8Signature(const std::string& bytes) {
    return bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

}  // namespace

std::wstring decodeUtf8File(const std::string& bytes) {
    size_t start = (bytes.size() > 2 && startsWithUtf8Signature(bytes)) ? 3 : 0;
    std::wstring text;
    if (!wideFromCodePage(CP_UTF8, 0, bytes.data() + start, bytes.size() - start, text)) return L"";
    return text;
}

std::wstring readUtf8File(const std::wstring& path) {
    std::string bytes;
    if (!usable(readWholeFile(path, maxUtf8FileBytes, bytes))) return L"";
    return decodeUtf8File(bytes);
}

Utf8FileRead readUtf8FileState(const std::wstring& path) {
    Utf8FileRead result;
    std::string bytes;
    const ReadResult read = readWholeFile(path, maxUtf8FileBytes, bytes);
    // The result starts out as Missing with an empty text, so it can go back untouched.
    if (read == ReadResult::Missing) return result;
    if (read != ReadResult::Ok) {
        result.state = FileReadState::Unreadable;
        return result;
    }
    result.text = decodeUtf8File(bytes);
    result.state = FileReadState::Read;
    return result;
}

LocalTextFile decodeLocalText(const std::string& bytes) {
    LocalTextFile result;
    result.ok = true;
    if (startsWithUtf8Signature(bytes)) {
        wideFromCodePage(CP_UTF8, 0, bytes.data() + 3, bytes.size() - 3, result.text);
        return result;
    }
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        result.encoding = TextEncoding::Utf16Le;
        // Integer division drops an odd last byte: 7 bytes give (7 - 2) / 2 = 2 characters.
        result.text.resize((bytes.size() - 2) / 2);
        std::memcpy(result.text.data(), bytes.data() + 2, result.text.size() * sizeof(wchar_t));
        return result;
    }
    // The strict attempt has to come before the ANSI one, since legacy code pages accept nearly
    // any bytes and would garble real UTF-8. Plain ASCII passes here and is reported as Utf8.
    if (wideFromCodePage(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), bytes.size(), result.text)) return result;
    result.encoding = TextEncoding::Ansi;
    wideFromCodePage(CP_ACP, 0, bytes.data(), bytes.size(), result.text);
    return result;
}

LocalTextFile readLocalTextFile(const std::wstring& path) {
    std::string bytes;
    if (!usable(readWholeFile(path, maxLocalTextFileBytes, bytes))) return {};
    return decodeLocalText(bytes);
}
