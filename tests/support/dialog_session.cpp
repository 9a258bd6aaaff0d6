/*
 * Turns the printed output of the host's dialog commands into values a test can compare. The free
 * functions pick one command's block out of a HostRun; a DialogState then sorts its lines by their
 * first word into items, tooltips and plain values, which the accessors look up. What is absent
 * comes back as a marker text or an empty optional, so a check fails with a readable message. A
 * run without the command gives an empty state.
 */
#include "dialog_session.h"

#include <cstdio>
#include <sstream>

namespace {

// Reads position and size and returns edges: "10 20 30 40" becomes left 10, top 20, right 40,
// bottom 60. Text that is no number, such as "<missing>", leaves zeros.
RECT parseRectangle(std::istringstream& in) {
    int x = 0, y = 0, w = 0, h = 0;
    in >> x >> y >> w >> h;
    return RECT{x, y, x + w, y + h};
}

}  // namespace

DialogState::DialogState(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        // A line without a blank becomes a key with an empty value, since substr up to npos takes
        // the whole line.
        const size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (key == "item") {
            std::istringstream in(rest);
            int id = 0;
            DialogItem item;
            std::string visible, enabled;
            in >> id >> item.className;
            // Takes the next four numbers from the same stream, so the reads must keep the order
            // of the printed fields.
            item.box = parseRectangle(in);
            in >> visible >> enabled;
            item.visible = visible == "visible";
            item.enabled = enabled == "enabled";
            // The text comes last because it may hold blanks; std::ws drops the separator before
            // it.
            std::getline(in >> std::ws, item.text);
            items_[id] = item;
        } else if (key == "tooltip") {
            const size_t idEnd = rest.find(' ');
            tooltips_[std::stoi(rest.substr(0, idEnd))] = idEnd == std::string::npos ? "" : rest.substr(idEnd + 1);
        } else {
            values_[key] = rest;
        }
    }
}

std::string DialogState::operator[](const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? "<missing>" : found->second;
}

std::optional<DialogItem> DialogState::item(int id) const {
    const auto found = items_.find(id);
    if (found == items_.end()) return std::nullopt;
    return found->second;
}

std::string DialogState::tooltip(int id) const {
    const auto found = tooltips_.find(id);
    return found == tooltips_.end() ? "<none>" : found->second;
}

RECT DialogState::rectangle(const std::string& key) const {
    std::istringstream in((*this)[key]);
    return parseRectangle(in);
}

int DialogState::horizontalUnits(int units) const {
    int x = 0, y = 0;
    sscanf((*this)["units"].c_str(), "%d %d", &x, &y);
    // MulDiv rounds to the nearest pixel: 7 units at a base of 6 are 42 / 4 = 10.5, giving 11.
    // Without a "units" line the base stays 0 and so does the result.
    return MulDiv(units, x, 4);
}

int DialogState::verticalUnits(int units) const {
    int x = 0, y = 0;
    sscanf((*this)["units"].c_str(), "%d %d", &x, &y);
    return MulDiv(units, y, 8);
}

DialogState dialogState(const HostRun& run, size_t occurrence) {
    return DialogState(run.outputOf("dialog-state", occurrence));
}

std::vector<ReadRun> dialogRuns(const HostRun& run, size_t occurrence) {
    std::vector<ReadRun> runs;
    for (const std::string& line : run.outputOf("dialog-runs", occurrence)) {
        if (line.rfind("run ", 0) != 0) continue;
        ReadRun r;
        // The search starts after "run ". In "run #FF0000 bold Hello world" the colour ends at 11
        // and the weight at 16, and the text keeps its own blanks.
        const size_t colourEnd = line.find(' ', 4);
        r.colour = line.substr(4, colourEnd - 4);
        const size_t weightEnd = line.find(' ', colourEnd + 1);
        r.bold = line.substr(colourEnd + 1, weightEnd - colourEnd - 1) == "bold";
        r.text = weightEnd == std::string::npos ? "" : line.substr(weightEnd + 1);
        runs.push_back(r);
    }
    return runs;
}

const ReadRun* runHolding(const std::vector<ReadRun>& runs, const std::string& part) {
    for (const ReadRun& run : runs) {
        if (run.text.find(part) != std::string::npos) return &run;
    }
    return nullptr;
}

std::string colourText(COLORREF colour) {
    // Room for "#", six hex digits and the terminating null.
    char text[8];
    snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

int widthOf(const RECT& r) { return r.right - r.left; }
int heightOf(const RECT& r) { return r.bottom - r.top; }
