#include "host/output.h"

#include <windows.h>

void writeLine(const std::string& utf8Line) {
    const std::string line = utf8Line + "\n";
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out && out != INVALID_HANDLE_VALUE) WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
