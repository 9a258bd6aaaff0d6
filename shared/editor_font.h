// The optional font of the viewer/editor: a font file named in "Tindral.ini",
// added privately to the process once, and the face name to use with it.
#pragma once
#include <string>

// The full path of a [lister] MonoFont value: a value with a drive ("C:...")
// or a UNC path ("\\server\...") as it stands, anything else relative to the
// folder of the settings file. Empty for an empty value.
std::wstring editorFontPath(const std::wstring& settingsPath, const std::wstring& monoFont);

// On the first call: adds the font file of [lister] MonoFont privately to the
// process and returns [lister] MonoFontName. Later calls return the kept
// result without reading anything. Returns the empty string (the editor keeps
// its default face) when no font file is set or it does not load. Main thread
// only.
std::wstring loadEditorFont(const std::wstring& settingsPath);

// Forgets the kept result, so that the next loadEditorFont runs its steps
// again. Fonts already added stay added.
void resetEditorFontForTesting();
