// Standard output of the stand-in: whole UTF-8 lines written straight to the
// handle, so nothing waits in a buffer and no console code page interferes.
#pragma once
#include <string>
#include <vector>

void writeLine(const std::string& utf8Line);

// While one lives, writeLine keeps the lines here instead of writing them:
// a wait runs a command again and again and looks at what it printed.
class CapturedOutput {
public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    std::vector<std::string>* previous_;  // the capture this one interrupts, if any
};
