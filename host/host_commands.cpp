// Commands of the stand-in itself: scripted answers and the records of what
// the plug-in asked or sent, the panel path, the message loop, the clipboard.
#include <algorithm>
#include <cstdlib>
#include <map>

#include "host/clipboard_helper.h"
#include "host/commands.h"
#include "host/host_window.h"
#include "host/output.h"
#include "host/requests.h"
#include "host/script_syntax.h"
#include "shared/win_handles.h"

namespace {

// clip-hold and clip-mark set these two, and writeClipboard copies them into the request it sends,
// so they stay in force until changed and don't affect a write already made.
DWORD clipHoldMilliseconds = 0;
std::vector<ClipMark> clipMarks;  // put beside every following clip-* write

// Accepts just the lower-case words. On false the error is already printed and value is untouched,
// so the caller simply returns.
bool yesNo(const std::wstring& word, bool& value) {
    if (word == L"yes") value = true;
    else if (word == L"no") value = false;
    else return printError("expected yes or no: " + escapeForOutput(word)), false;
    return true;
}

void printCount(size_t count) { writeLine("count " + std::to_string(count)); }

// The words are parsed into a local list before the log is touched, so "answer yes maybe" queues
// nothing. The number printed is the length of the whole queue, answers left from earlier commands
// included.
void answer(HostContext&, const Arguments& arguments) {
    std::vector<bool> answers;
    for (const std::wstring& word : arguments) {
        bool value = false;
        if (!yesNo(word, value)) return;
        answers.push_back(value);
    }
    RequestLog& log = requestLog();
    log.answers.insert(log.answers.end(), answers.begin(), answers.end());
    writeLine("queued " + std::to_string(log.answers.size()));
}

void defaultAnswer(HostContext&, const Arguments& arguments) {
    bool value = true;
    if (!yesNo(arguments[0], value)) return;
    requestLog().defaultAnswer = value;
    writeLine(value ? "default yes" : "default no");
}

void questions(HostContext&, const Arguments&) {
    const RequestLog& log = requestLog();
    for (const RecordedRequest& request : log.requests) {
        writeLine(std::to_string(request.type) + "\t" + escapeForOutput(request.title) + "\t" +
                  escapeForOutput(request.text) + "\t" + (request.answer ? "yes" : "no"));
    }
    printCount(log.requests.size());
}

void logs(HostContext&, const Arguments&) {
    const RequestLog& log = requestLog();
    for (const std::wstring& line : log.logLines) writeLine(escapeForOutput(line));
    printCount(log.logLines.size());
}

// The numbers are the wParam values that hostWindowProc recorded, in order of arrival; a posted
// command shows up here after a pump has dispatched it.
void commandMessages(HostContext&, const Arguments&) {
    for (WPARAM value : recordedCommands()) writeLine(std::to_string(value));
    printCount(recordedCommands().size());
}

// Empties the records only: queued answers, the default answer and the titles of closed dialogs
// stay.
void forget(HostContext&, const Arguments&) {
    RequestLog& log = requestLog();
    log.requests.clear();
    log.logLines.clear();
    clearRecordedCommands();
    writeLine("done");
}

void panel(HostContext&, const Arguments& arguments) {
    setPanelPath(arguments[0]);
    writeLine("panel " + escapeForOutput(arguments[0]));
}

// Asks the main window as the plug-in does and prints the answer window's text.
void queryPanel(HostContext&, const Arguments&) {
    // hostWindowProc returns the path window for wParam 13 and 0 for other values.
    const HWND answer = reinterpret_cast<HWND>(SendMessageW(hostWindow(), kQueryMessage, 13, 0));
    if (!answer) return printError("no path window");
    wchar_t text[1024] = {};
    GetWindowTextW(answer, text, 1024);
    writeLine("panel " + escapeForOutput(text));
}

// "pump 0" still handles what is waiting, because pumpMessagesUntil empties the queue before it
// looks at the deadline.
void pump(HostContext& context, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    writeLine(pumpMessages(milliseconds) ? "pumped" : "WM_QUIT received");
}

// Unlike pump, this serves no messages: whatever is sent or posted to the thread's windows waits
// until a later command handles the queue.
void sleepCommand(HostContext&, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    Sleep(milliseconds);
    writeLine("slept");
}

// The named manual-reset event shared with other processes (another
// stand-in, the test); kept open for the life of the stand-in, so that a
// signal stays set for those that open the event later. Null on failure.
HANDLE namedEvent(const std::wstring& name) {
    static std::map<std::wstring, UniqueHandle> events;
    UniqueHandle& event = events[name];
    // CreateEventW opens the event if another process has already made one of that name, so it
    // doesn't matter who comes first. A failed call leaves the map entry empty, and the next use
    // of the name tries again.
    if (!event) event.reset(CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    return event.get();
}

// The event is manual-reset and nothing here resets it, so once signalled it lets later waits on
// the same name through too.
void signalCommand(HostContext&, const Arguments& arguments) {
    const HANDLE event = namedEvent(arguments[0]);
    if (!event || !SetEvent(event)) return printError("cannot signal " + escapeForOutput(arguments[0]));
    writeLine("signalled " + escapeForOutput(arguments[0]));
}

// <name> <ms> [sent-only]: with sent-only, nothing posted is taken from the
// queue while it waits, as for a thread inside a call to another program.
void awaitCommand(HostContext&, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[1], milliseconds)) return;
    const bool sentOnly = arguments.size() > 2;
    if (sentOnly && arguments[2] != L"sent-only")
        return printError("expected sent-only: " + escapeForOutput(arguments[2]));
    const HANDLE event = namedEvent(arguments[0]);
    if (!event) return printError("cannot open " + escapeForOutput(arguments[0]));
    PumpEnd end = PumpEnd::TimedOut;
    // The result is the index of the signalled handle, so with one handle 0 is the only success.
    // This branch can't yield Quit: it takes no posted message, and a WM_QUIT stays in the queue
    // for the next pump.
    if (sentOnly) end = waitServingSentMessages(&event, 1, milliseconds) == 0 ? PumpEnd::Signalled : PumpEnd::TimedOut;
    else end = pumpMessagesUntil(event, milliseconds);
    switch (end) {
    case PumpEnd::Signalled:
        return writeLine("signalled " + escapeForOutput(arguments[0]));
    case PumpEnd::TimedOut:
        return printError(escapeForOutput(arguments[0]) + " not signalled within " + std::to_string(milliseconds) + " ms");
    case PumpEnd::Quit:
        return writeLine("WM_QUIT received");
    }
}

void echo(HostContext&, const Arguments& arguments) {
    std::wstring text;
    for (const std::wstring& argument : arguments) text += (text.empty() ? L"" : L" ") + argument;
    writeLine(escapeForOutput(text));
}

// Only raises the flag; the code that runs the line acts on it. For a line run inside a dialog,
// runNextLine ends the process with the context's exit code.
void quit(HostContext& context, const Arguments&) {
    context.quit = true;
    writeLine("bye");
}

void setEnvironment(HostContext&, const Arguments& arguments) {
    // Without a second argument the null pointer removes the variable. The change applies to this
    // process and, by default, to processes it starts afterwards.
    SetEnvironmentVariableW(arguments[0].c_str(), arguments.size() > 1 ? arguments[1].c_str() : nullptr);
    writeLine("done");
}

// Common last step of the commands that put content on the clipboard. The request is taken by
// value, so the hold time and marks are added to a private copy. clipLock doesn't come through
// here, as it carries its own hold time and no marks.
void writeClipboard(ClipRequest request) {
    request.holdMilliseconds = clipHoldMilliseconds;
    request.marks = clipMarks;
    const std::string error = writeClipboardFromHelper(request);
    if (error.empty()) writeLine("clipboard written");
    else printError(error);
}

// clip-text, clip-text-excluded, clip-files and clip-dib.
template <ClipKind Kind>
void clipCommand(HostContext&, const Arguments& arguments) {
    ClipRequest request;
    request.kind = Kind;
    // Files takes the whole argument list as paths; the other kinds read only the first argument,
    // which is why their rows in the table allow exactly one.
    if (Kind == ClipKind::Files) request.files = arguments;
    else if (Kind == ClipKind::Dib) request.bitmapFile = arguments[0];
    else request.text = arguments[0];
    writeClipboard(request);
}

// <count> <text>: the text repeated count times, for captures of large texts.
void clipTextRepeat(HostContext&, const Arguments& arguments) {
    constexpr long long maxChars = 0x20000000;  // 512 Mi UTF-16 units
    long long count = 0;
    if (!integerArgument(arguments[0], count)) return;
    const std::wstring& piece = arguments[1];
    // The limit is divided by the length instead of multiplying count by it, which could overflow.
    // The empty test must come before the division to keep the divisor from being zero. For a
    // piece of 3 units the largest count is 536870912 / 3 = 178956970.
    if (count < 1 || piece.empty() || count > maxChars / static_cast<long long>(piece.size())) {
        return printError("count out of range (the text repeated must stay within 512 Mi units)");
    }
    ClipRequest request;
    request.kind = ClipKind::Text;
    request.text = piece;
    request.repeat = count;  // made by the helper: this process's memory stays the plug-in's
    writeClipboard(request);
}

// <w> <h> <rgb-hex>: the colour as RRGGBB (optionally with # or 0x).
void clipBitmap(HostContext&, const Arguments& arguments) {
    long long width = 0, height = 0;
    if (!integerArgument(arguments[0], width) || !integerArgument(arguments[1], height)) return;
    std::wstring rgb = arguments[2];
    // rfind with position 0 tests for a prefix only. The prefix is cut off so that the length
    // check below counts nothing but digits.
    if (rgb.rfind(L"#", 0) == 0) rgb.erase(0, 1);
    else if (rgb.rfind(L"0x", 0) == 0 || rgb.rfind(L"0X", 0) == 0) rgb.erase(0, 2);
    long long value = 0;
    // The 0x is put back to have the digits read as hex. Fewer than six digits fill from the
    // right: "FF" is 0x0000FF, pure blue.
    if (rgb.empty() || rgb.size() > 6 || !parseInteger(L"0x" + rgb, value)) {
        return printError("colour must be RRGGBB in hex: " + escapeForOutput(arguments[2]));
    }
    ClipRequest request;
    request.kind = ClipKind::Bitmap;
    request.width = static_cast<int>(width);
    request.height = static_cast<int>(height);
    // RGB keeps red in the lowest byte, the reverse of the written order: FF8000 gives red 255,
    // green 128, blue 0, stored as 0x000080FF.
    request.color = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    writeClipboard(request);
}

void clipHold(HostContext&, const Arguments& arguments) {
    if (millisecondsArgument(arguments[0], clipHoldMilliseconds)) {
        writeLine("hold " + std::to_string(clipHoldMilliseconds));
    }
}

// <format> [<value>]: a registered format put beside the content of every
// following clip-* write, with a 32-bit value or a single zero byte;
// "none" forgets every mark.
void clipMark(HostContext&, const Arguments& arguments) {
    if (arguments[0] == L"none") {
        if (arguments.size() > 1) return printError("clip-mark none takes nothing more");
        clipMarks.clear();
    } else {
        // The mark is added only once it is complete, so a bad value leaves the list as it was. A
        // format given twice is stored twice.
        ClipMark mark;
        mark.format = arguments[0];
        if (arguments.size() > 1) {
            long long value = 0;
            if (!integerArgument(arguments[1], value)) return;
            // Checked while still 64 bits wide, since the cast below would silently drop the upper
            // bits: 4294967295 passes, 4294967296 and -1 are refused.
            if (value < 0 || value > 0xFFFFFFFFll) return printError("a mark's value must fit 32 bits unsigned");
            mark.value = static_cast<uint32_t>(value);
        }
        clipMarks.push_back(mark);
    }
    writeLine("marks " + std::to_string(clipMarks.size()));
}

// Another program keeps the clipboard open for <ms> from now.
void clipLock(HostContext&, const Arguments& arguments) {
    ClipRequest request;
    request.kind = ClipKind::Lock;
    // Parsed into this request alone, so the time set by clip-hold is neither used nor changed.
    if (!millisecondsArgument(arguments[0], request.holdMilliseconds)) return;
    const std::string error = writeClipboardFromHelper(request);
    if (error.empty()) writeLine("clipboard locked for " + std::to_string(request.holdMilliseconds));
    else printError(error);
}

void clipRead(HostContext&, const Arguments&) {
    std::string error;
    const std::optional<std::wstring> text = readClipboardText(hostWindow(), error);
    // Tests whether there is a result, not whether it has characters: an empty text is a success
    // and prints "text " with nothing after it.
    if (!text) return printError(error);
    writeLine("text " + escapeForOutput(*text));
}

// Which process owns the clipboard: "owner none", "owner self" or
// "owner other <executable name>".
void clipOwner(HostContext&, const Arguments&) {
    const HWND owner = GetClipboardOwner();
    DWORD process = 0;
    if (owner) GetWindowThreadProcessId(owner, &process);
    // process is still 0 when no window owns the clipboard, so that case ends here.
    if (process == 0) return writeLine("owner none");
    if (process == GetCurrentProcessId()) return writeLine("owner self");
    // The question mark stays when the process can't be opened or its path can't be read, so the
    // owner is still reported as another process.
    std::wstring name = L"?";
    UniqueHandle handle(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process));
    wchar_t path[MAX_PATH] = {};
    DWORD length = MAX_PATH;
    if (handle && QueryFullProcessImageNameW(handle.get(), 0, path, &length)) {
        name = path;
        // Keeps what follows the last separator: C:\Apps\notes.exe becomes notes.exe. With no
        // separator, npos + 1 wraps to 0 and the whole name is kept.
        name = name.substr(name.find_last_of(L"\\/") + 1);
    }
    writeLine("owner other " + escapeForOutput(name));
}

void clipFormats(HostContext&, const Arguments&) {
    const std::vector<std::string> formats = clipboardFormatList(hostWindow());
    for (const std::string& format : formats) writeLine(format);
    printCount(formats.size());
}

void windows(HostContext&, const Arguments&) {
    std::vector<std::string> lines;
    for (const WindowInfo& window : processWindows()) {
        lines.push_back(escapeForOutput(window.className) + "\t" + escapeForOutput(window.title) + "\t" +
                        (window.messageOnly ? "message-only" : window.visible ? "visible" : "hidden"));
    }
    // EnumWindows follows the Z order, which changes as windows are activated; sorting gives the
    // same output for the same set of windows.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) writeLine(line);
    printCount(lines.size());
}

// A time of 0 turns the closing off. The watching thread, if already started, goes on looking but
// posts nothing.
void closeDialogs(HostContext&, const Arguments& arguments) {
    DWORD milliseconds = 0;
    if (!millisecondsArgument(arguments[0], milliseconds)) return;
    setDialogTimeout(milliseconds);
    writeLine(milliseconds ? "dialogs closed after " + std::to_string(milliseconds) : std::string("dialogs left open"));
}

// Lists the dialogs that watchDialogs told to cancel, with the title each had at that moment. The
// list grows for the life of the process; forget doesn't clear it.
void dialogs(HostContext&, const Arguments&) {
    const std::vector<std::wstring> titles = closedDialogTitles();
    for (const std::wstring& title : titles) writeLine(escapeForOutput(title));
    printCount(titles.size());
}

// Calls the request callback exactly as the plug-in would, to show the
// answering and the record: <type> <title> <text>.
void selftestRequest(HostContext&, const Arguments& arguments) {
    long long type = 0;
    if (!integerArgument(arguments[0], type)) return;
    // Copied because the callback is handed writable buffers, while the arguments are const.
    std::wstring title = arguments[1];
    std::wstring text = arguments[2];
    wchar_t returned[260] = {};
    printResult(requestCallbackW(1, static_cast<int>(type), title.data(), text.data(), returned, 260) != FALSE);
}

// Proves the crash report: dereferences a null pointer here, or (with
// "message") in the main window's procedure at the next pump.
void selftestCrash(HostContext&, const Arguments& arguments) {
    if (!arguments.empty() && arguments[0] == L"message") {
        // Posted, not sent, so this command finishes normally and the fault happens inside the
        // message loop that later dispatches it.
        PostMessageW(hostWindow(), kSelfTestCrashMessage, 0, 0);
        writeLine("posted");
        return;
    }
    // volatile keeps the compiler from dropping the write, which has no other visible effect.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

}  // namespace

// Built on the first call and kept, so the reference stays valid. The handlers index their
// arguments without checking, so the smaller count in a row must cover what its handler always
// reads: awaitCommand reads [0] and [1] and tests the size before [2], hence 2 and 3. Raise or
// lower a count only together with its handler.
const std::vector<CommandInfo>& hostCommands() {
    static const std::vector<CommandInfo> commands = {
        {"answer", 1, kAnyCount, "yes|no ...", answer},
        {"default-answer", 1, 1, "yes|no", defaultAnswer},
        {"questions", 0, 0, "", questions},
        {"logs", 0, 0, "", logs},
        {"commands", 0, 0, "", commandMessages},
        {"forget", 0, 0, "", forget},
        {"panel", 1, 1, "<path>", panel},
        {"query-panel", 0, 0, "", queryPanel},
        {"pump", 1, 1, "<ms>", pump},
        {"sleep", 1, 1, "<ms>", sleepCommand},
        {"signal", 1, 1, "<name>", signalCommand},
        {"await", 2, 3, "<name> <ms> [sent-only]", awaitCommand},
        {"echo", 0, kAnyCount, "<text>", echo},
        {"quit", 0, 0, "", quit},
        {"setenv", 1, 2, "<name> [value]", setEnvironment},
        {"clip-text", 1, 1, "<text>", clipCommand<ClipKind::Text>},
        {"clip-text-excluded", 1, 1, "<text>", clipCommand<ClipKind::TextExcluded>},
        {"clip-text-repeat", 2, 2, "<count> <text>", clipTextRepeat},
        {"clip-files", 1, kAnyCount, "<path>...", clipCommand<ClipKind::Files>},
        {"clip-dib", 1, 1, "<file.bmp>", clipCommand<ClipKind::Dib>},
        {"clip-bitmap", 3, 3, "<width> <height> <RRGGBB>", clipBitmap},
        {"clip-hold", 1, 1, "<ms>", clipHold},
        {"clip-mark", 1, 2, "<format> [<value>] | none", clipMark},
        {"clip-lock", 1, 1, "<ms>", clipLock},
        {"clip-read", 0, 0, "", clipRead},
        {"clip-formats", 0, 0, "", clipFormats},
        {"clip-owner", 0, 0, "", clipOwner},
        {"windows", 0, 0, "", windows},
        {"close-dialogs", 1, 1, "<ms>", closeDialogs},
        {"dialogs", 0, 0, "", dialogs},
        {"selftest-request", 3, 3, "<type> <title> <text>", selftestRequest},
        {"selftest-crash", 0, 1, "[message]", selftestCrash},
    };
    return commands;
}
