// The labels of the popup menu: one clip as a menu item, and the name of a
// group of pinned entries.
#pragma once
#include <string>

// The label of a menu item for a clip's text: runs of blanks, tabs and line
// breaks become one blank (none at either end), '&' is doubled, and once the
// label reaches 70 code units it is cut there and ends with "…" (a surrogate
// pair is never split: its second half joins the first). An empty result is
// "…". Numbers 1...10 put "&1  " ... "&9  ", "&0  " in front (the digits are
// the menu's keyboard accelerators); any other number four blanks.
std::wstring popupItemText(const std::wstring& text, int number);

// The group a pinned entry is shown in: the first level of its category
// (the part before the first '/'), or "-" when that is empty.
std::wstring pinnedGroupName(const std::wstring& category);

// A name as a menu label shows it: every '&' doubled, nothing shortened.
std::wstring menuLabelOfName(const std::wstring& name);

// Whether the code unit is the first or the second half of a surrogate pair.
bool isHighSurrogate(wchar_t unit);
bool isLowSurrogate(wchar_t unit);
