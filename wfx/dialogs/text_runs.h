// The text model of the entry dialogs: an ordered list of runs, each a text
// and a style that picks a colour of the dialog's theme and boldness. Line
// breaks are ordinary CR LF runs. The builders here are shared by the three
// views; they take and return plain values.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shared/theme.h"

enum RunStyle : int {
    RunPlain = 0,    // Foreground: values, line breaks, body text
    RunHeading = 1,  // Heading, bold: headings
    RunLabel = 2,    // Muted: labels ending in ": ", notes in parentheses
    RunTime = 3,     // Yellow: date and time values
    RunValue = 4,    // Green: sizes, counts, edit information
    RunWarning = 5,  // Accent4: the theme contrast warning
};

struct TextRun {
    std::wstring text;
    int style = RunPlain;

    bool operator==(const TextRun& other) const { return text == other.text && style == other.style; }
};
using TextRuns = std::vector<TextRun>;

// The colour and boldness of a style; an unknown style reads as RunPlain.
COLORREF runColour(int style, const ThemeColors& colours);
bool runIsBold(int style);

void addRun(TextRuns& runs, std::wstring text, int style = RunPlain);
void addLineEnd(TextRuns& runs);
// The text followed by ": " in one RunLabel run.
void addLabel(TextRuns& runs, const std::wstring& text);
// The translated heading (RunHeading) and a line end.
void addHeading(TextRuns& runs, const wchar_t* key, const wchar_t* defaultText);

// The two runs the dialogs put in front of every view when the theme's
// brightness steps were dropped for too little contrast.
TextRuns contrastWarningRuns();

// "dd.mm.yyyy hh:mm:ss" of the time in the local time zone; the empty
// string when the time cannot be converted.
std::wstring formatLocalTime(FILETIME time);

// "%.1f KB" of the byte count.
std::wstring kilobytesText(uint64_t bytes);

// The number of characters the runs hold together.
size_t runsLength(const TextRuns& runs);
