// Standard output of the stand-in: whole UTF-8 lines written straight to the
// handle, so nothing waits in a buffer and no console code page interferes.
#pragma once
#include <string>

void writeLine(const std::string& utf8Line);
