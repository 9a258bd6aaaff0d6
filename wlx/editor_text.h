// How a stored text goes into the rich-edit control. The control keeps each
// line break as one character and reports it back as CR LF; it reads a
// CR CR LF as a single soft break and ends the text at a NUL. A text handed
// over in the form below comes back unchanged, and every line break and
// every other unit of the stored text is one character in the control, as
// toEditorPosition (edit_distance.h) counts them.
#pragma once
#include <string>

// The stored text with every line break (CR LF, a lone CR, a lone LF) written
// as CR LF and every NUL as U+FFFD, so that the whole text shows.
std::wstring textForEditor(const std::wstring& stored);
