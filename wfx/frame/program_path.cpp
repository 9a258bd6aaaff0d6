/*
 * Judges a program path in two stages without touching the disk: first its text, then the drive
 * type and attributes that the caller passes in. pathSteps relies on a path that already passed
 * hasLocalProgramShape, and the final step it returns is the one to give isLocalStep with last
 * set. A drive type not listed and attributes that could not be read both count as a refusal.
 */
#include "wfx/frame/program_path.h"

#include <cwctype>

namespace {

// MAX_PATH counts the terminating null, which leaves 259 characters.
constexpr size_t maxPathChars = MAX_PATH - 1;
constexpr wchar_t programExtension[] = L".exe";
constexpr size_t programExtensionChars = 4;

bool isDriveLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

bool isForbiddenChar(wchar_t c) {
    return c < 0x20 || c == L'/' || c == L':' || c == L'*' || c == L'?' || c == L'"' || c == L'<' || c == L'>' ||
           c == L'|';
}

bool equalsIgnoringCase(const std::wstring& a, const wchar_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (towupper(a[i]) != towupper(b[i])) return false;
    }
    // Both strings must end together, so a mere prefix such as "CO" does not equal "CON".
    return i == a.size() && !b[i];
}

// The names Windows opens as devices whatever folder and extension they
// come with ("C:\Tools\nul.exe" is the null device).
bool isDeviceName(const std::wstring& component) {
    // Cut at the first dot, since "nul.tar.exe" still names the device; blanks before the dot are
    // dropped for the same reason.
    std::wstring stem = component.substr(0, component.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (const wchar_t* name : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
        if (equalsIgnoringCase(stem, name)) return true;
    }
    if (stem.size() != 4) return false;
    const std::wstring port = stem.substr(0, 3);
    const wchar_t digit = stem[3];
    // Windows also reserves the port names written with superscript 1, 2 and 3.
    const bool portDigit = (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                           digit == L'\u00B3';
    return portDigit && (equalsIgnoringCase(port, L"COM") || equalsIgnoringCase(port, L"LPT"));
}

bool isAcceptableComponent(const std::wstring& component) {
    // The empty test must come first, because back() below is undefined on an empty string. A
    // doubled backslash shows up here as an empty component.
    if (component.empty() || component == L"." || component == L"..") return false;
    // Windows strips trailing dots and blanks when opening, so the file opened would differ from
    // the name judged.
    if (component.back() == L'.' || component.back() == L' ') return false;
    for (wchar_t c : component) {
        if (isForbiddenChar(c)) return false;
    }
    return true;
}

bool endsWithProgramExtension(const std::wstring& name) {
    // Strictly longer, so a file called just ".exe" fails.
    return name.size() > programExtensionChars &&
           equalsIgnoringCase(name.substr(name.size() - programExtensionChars), programExtension);
}

}  // namespace

bool hasLocalProgramShape(const std::wstring& path) {
    // The lower bound also makes the indexing of the first three characters valid.
    if (path.size() < 4 || path.size() > maxPathChars) return false;
    if (!isDriveLetter(path[0]) || path[1] != L':' || path[2] != L'\\') return false;
    size_t start = 3;
    // Declared outside the loop because the last component is still needed for the extension and
    // device tests.
    std::wstring component;
    for (;;) {
        const size_t end = path.find(L'\\', start);
        component = path.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!isAcceptableComponent(component)) return false;
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return endsWithProgramExtension(component) && !isDeviceName(component);
}

bool isLocalDriveType(UINT driveType) {
    return driveType == DRIVE_FIXED || driveType == DRIVE_REMOVABLE || driveType == DRIVE_CDROM ||
           driveType == DRIVE_RAMDISK;
}

std::vector<std::wstring> pathSteps(const std::wstring& path) {
    std::vector<std::wstring> steps;
    // Starting at 3 passes over the root's own backslash, so "C:\x.exe" yields a single step.
    for (size_t end = path.find(L'\\', 3); end != std::wstring::npos; end = path.find(L'\\', end + 1)) {
        steps.push_back(path.substr(0, end));
    }
    steps.push_back(path);
    return steps;
}

bool isLocalStep(DWORD attributes, bool last) {
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    const DWORD fetchedElsewhere = FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_OFFLINE | fileAttributeRecallOnOpen |
                                   fileAttributeRecallOnDataAccess;
    if (attributes & fetchedElsewhere) return false;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A folder named "x.exe" fails as the last step, and a plain file fails as a step on the way.
    return last ? !folder : folder;
}
