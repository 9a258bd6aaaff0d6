/*
 * Finds the font named in the settings file, adds it to the process and keeps its face name.
 * loadEditorFont looks at the one kept state first; on the first call readEditorFont reads the
 * settings, editorFontPath makes the value a full path, and the face name is looked up only once
 * the font is in.
 */
#include "shared/editor_font.h"

#include "shared/settings.h"

#include <windows.h>

namespace {

struct EditorFontState {
    bool loaded = false;
    std::wstring faceName;
};

EditorFontState& editorFontState() {
    static EditorFontState state;
    return state;
}

bool isAbsoluteFontPath(const std::wstring& path) {
    // Searching backwards from position 0 can match only at the start, so a double backslash
    // further inside does not count.
    return (path.size() >= 2 && path[1] == L':') || path.rfind(L"\\\\", 0) == 0;
}

// Adds the font file for this process only; false when no font was added.
bool addPrivateFont(const std::wstring& path) { return AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr) > 0; }

std::wstring readEditorFont(const std::wstring& settingsPath) {
    const SettingsFile settings = parseSettings(settingsPath);
    const std::wstring file = cleanValue(lookupString(settings, L"lister", L"MonoFont", L"").substr(0, 511));
    if (file.empty() || !addPrivateFont(editorFontPath(settingsPath, file))) return L"";
    return cleanValue(lookupString(settings, L"lister", L"MonoFontName", L"").substr(0, 63));
}

}  // namespace

std::wstring editorFontPath(const std::wstring& settingsPath, const std::wstring& monoFont) {
    if (monoFont.empty() || isAbsoluteFontPath(monoFont)) return monoFont;
    const size_t separator = settingsPath.find_last_of(L"\\/");
    const std::wstring folder = separator == std::wstring::npos ? L"" : settingsPath.substr(0, separator + 1);
    return folder + monoFont;
}

std::wstring loadEditorFont(const std::wstring& settingsPath) {
    EditorFontState& state = editorFontState();
    if (!state.loaded) {
        state.faceName = readEditorFont(settingsPath);
        // An empty result is kept too, so a font that failed to load is not tried again.
        state.loaded = true;
    }
    return state.faceName;
}

void resetEditorFontForTesting() { editorFontState() = EditorFontState{}; }
