// Process-wide state of the Lister plug-in: its module, the folder it takes
// the settings, language and font files from, and the one-time set-ups.
#pragma once
#include <windows.h>

#include <string>

// The module handle; set by the DLL entry point, else found from an address
// inside the module without changing its reference count.
HMODULE listerModule();
void setListerModule(HMODULE module);

// Pins the module in memory for the rest of the process (once; a failure is
// retried at the next call), so the registered classes and window procedures
// never outlive their code.
void pinModule();

// The folder with the settings, language and font files, with a trailing
// separator: the folder of the file-system plug-in of the same architecture
// when it is loaded in the process (kept once found), else the folder of the
// Lister's own module file.
std::wstring listerDataFolder();
// listerDataFolder() + "Tindral.ini".
std::wstring listerSettingsPath();
