/*
 * Sends each line to standard output, or to the innermost living CapturedOutput while there is
 * one.
 */
#include "host/output.h"

#include <windows.h>

namespace {
std::vector<std::string>* captureTarget = nullptr;
}  // namespace

CapturedOutput::CapturedOutput() : previous_(captureTarget) { captureTarget = &lines_; }

// Puts the outer capture back, so nested captures must end in reverse order of their creation.
CapturedOutput::~CapturedOutput() { captureTarget = previous_; }

void writeLine(const std::string& utf8Line) {
    if (captureTarget) {
        captureTarget->push_back(utf8Line);
        return;
    }
    const std::string line = utf8Line + "\n";
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (out && out != INVALID_HANDLE_VALUE) WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
