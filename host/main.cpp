// tindral_host.exe <plugin-folder> [script-file]
// Stands in for the file manager: loads the file-system plug-in, owns a main
// window of class "TTOTAL_CMD" and runs a script of commands on the main
// thread (the thread that calls every export). See host/README.md.
//
// tindral_host.exe --clip ...   is the clipboard helper the stand-in starts
// for its clip-* commands.
#include <windows.h>

#include <deque>
#include <mutex>
#include <thread>

#include "host/clipboard_helper.h"
#include "host/commands.h"
#include "host/crash_guard.h"
#include "host/dialog_script.h"
#include "host/host_window.h"
#include "host/output.h"
#include "host/script_syntax.h"
#include "shared/win_handles.h"

namespace {

std::vector<std::wstring> splitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The script file as text: UTF-8 (with or without BOM) or UTF-16LE with BOM.
bool readScriptFile(const std::wstring& path, std::wstring& text) {
    UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    std::string bytes;
    char chunk[65536];
    DWORD read = 0;
    while (ReadFile(file.get(), chunk, sizeof chunk, &read, nullptr) && read > 0) bytes.append(chunk, read);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
        return true;
    }
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
    text = wideFromUtf8(bytes);
    return true;
}

// Lines from standard input, read by a thread of their own so that the main
// thread keeps serving its windows while it waits for the next line.
class StandardInputLines {
public:
    StandardInputLines() : available_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        std::thread([this] { readAll(); }).detach();
    }

    // A line that has arrived already; false when none has.
    bool available(std::wstring& line) {
        std::lock_guard<std::mutex> guard(lock_);
        if (lines_.empty()) return false;
        line = lines_.front();
        lines_.pop_front();
        return true;
    }

    // False at the end of the input.
    bool next(std::wstring& line) {
        for (;;) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (!lines_.empty()) {
                    line = lines_.front();
                    lines_.pop_front();
                    return true;
                }
                if (ended_) return false;
            }
            const HANDLE handle = available_.get();
            MsgWaitForMultipleObjectsEx(1, &handle, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            pumpMessages(0);
        }
    }

private:
    void readAll() {
        const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
        std::string pending;
        char chunk[4096];
        DWORD read = 0;
        while (in && in != INVALID_HANDLE_VALUE && ReadFile(in, chunk, sizeof chunk, &read, nullptr) && read > 0) {
            pending.append(chunk, read);
            size_t end;
            while ((end = pending.find('\n')) != std::string::npos) {
                push(pending.substr(0, end), false);
                pending.erase(0, end + 1);
            }
        }
        push(pending, true);
    }

    void push(const std::string& line, bool last) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (!last || !line.empty()) lines_.push_back(wideFromUtf8(line));
            ended_ = last;
        }
        SetEvent(available_.get());
    }

    std::mutex lock_;
    std::deque<std::wstring> lines_;
    bool ended_ = false;
    UniqueHandle available_;
};

int runStandIn(const std::wstring& folder, const wchar_t* scriptFile) {
    installCrashGuard();
    if (!createHostWindow(GetModuleHandleW(nullptr))) {
        writeLine("ERROR cannot create the main window: " + std::to_string(GetLastError()));
        return 3;
    }
    HostContext context;
    const DWORD loadError = context.plugin.load(folder);
    if (loadError != 0) {
        writeLine("ERROR cannot load the plug-in from " + escapeForOutput(folder) + ": " + std::to_string(loadError));
        return 3;
    }
    if (scriptFile) {
        std::wstring script;
        if (!readScriptFile(scriptFile, script)) {
            writeLine("ERROR cannot read the script " + escapeForOutput(scriptFile));
            return 2;
        }
        const std::vector<std::wstring> lines = splitLines(script);
        size_t nextLine = 0;
        // Lines run inside a dialog are taken from here too.
        setScriptLines(context, [&](std::wstring& line) {
            if (nextLine >= lines.size()) return false;
            line = lines[nextLine++];
            return true;
        });
        while (nextLine < lines.size()) {
            runScriptLine(context, lines[nextLine++]);
            if (context.quit) return context.exitCode;
        }
    } else {
        // Never freed: its reading thread may still sit in ReadFile when the stand-in ends.
        StandardInputLines& input = *new StandardInputLines();
        setScriptLines(context, [&input](std::wstring& line) { return input.available(line); });
        std::wstring line;
        while (input.next(line)) {
            runScriptLine(context, line);
            if (context.quit) return context.exitCode;
        }
    }
    pumpMessages(0);  // what the last command left in the queue
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wstring(argv[1]) == L"--clip") {
        return clipboardHelperMain(std::vector<std::wstring>(argv + 2, argv + argc));
    }
    if (argc < 2 || argc > 3) {
        writeLine("usage: tindral_host.exe <plugin-folder> [script-file]");
        return 2;
    }
    return runStandIn(argv[1], argc == 3 ? argv[2] : nullptr);
}
