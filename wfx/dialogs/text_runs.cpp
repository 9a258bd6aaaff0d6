/*
 * Builds, styles and measures the runs that the dialog's views are made of, and formats times and
 * sizes for them. The helpers append to the caller's list and store only a style number; runColour
 * and runIsBold translate it when the look is needed.
 */
#include "wfx/dialogs/text_runs.h"

#include <cwchar>

#include "shared/language.h"

COLORREF runColour(int style, const ThemeColors& colours) {
    switch (style) {
    case RunHeading:
        return colours.Heading;
    case RunLabel:
        return colours.Muted;
    case RunTime:
        return colours.Yellow;
    case RunValue:
        return colours.Green;
    case RunWarning:
        return colours.Accent4;
    default:
        return colours.Foreground;
    }
}

bool runIsBold(int style) { return style == RunHeading; }

void addRun(TextRuns& runs, std::wstring text, int style) { runs.push_back({std::move(text), style}); }

void addLineEnd(TextRuns& runs) { addRun(runs, L"\r\n"); }

void addLabel(TextRuns& runs, const std::wstring& text) { addRun(runs, text + L": ", RunLabel); }

void addHeading(TextRuns& runs, const wchar_t* key, const wchar_t* defaultText) {
    addRun(runs, translate(key, defaultText), RunHeading);
    addLineEnd(runs);
}

TextRuns contrastWarningRuns() {
    return {{translate(L"ThemeContrastWarning",
                       L"WARNING: FontBrightness/BackgroundBrightness combination has too little contrast - safe "
                       L"fallback in use."),
             RunWarning},
            {L"\r\n\r\n", RunPlain}};
}

std::wstring formatLocalTime(FILETIME time) {
    FILETIME local{};
    SYSTEMTIME parts{};
    // Either conversion can fail, and parts would then hold no usable date.
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &parts)) return std::wstring();
    wchar_t text[32];
    // A four-digit year gives 19 characters, well within the buffer.
    swprintf(text, 32, L"%02d.%02d.%04d %02d:%02d:%02d", parts.wDay, parts.wMonth, parts.wYear, parts.wHour,
             parts.wMinute, parts.wSecond);
    return text;
}

std::wstring kilobytesText(uint64_t bytes) {
    wchar_t text[48];
    // Divided as floating point to keep the fraction: 1536 bytes give "1.5 KB".
    swprintf(text, 48, L"%.1f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

// Counts wchar_t units, so a CR LF is two; the room left for an entry's content is worked out from
// this.
size_t runsLength(const TextRuns& runs) {
    size_t length = 0;
    for (const TextRun& run : runs) length += run.text.size();
    return length;
}
