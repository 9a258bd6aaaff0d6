// Reading what the stand-in's dialog commands printed: `dialog-state` as
// values and items, `dialog-runs` as runs of coloured text.
#pragma once
#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host_session.h"

struct DialogItem {
    std::string className;
    RECT box{};  // in the dialog's client area
    bool visible = false;
    bool enabled = false;
    std::string text;  // empty for the rich edit
};

class DialogState {
public:
    explicit DialogState(const std::vector<std::string>& lines);
    // A value line ("title", "focus", "text", ...), or "<missing>".
    std::string operator[](const std::string& key) const;
    // The item with that id, or nothing.
    std::optional<DialogItem> item(int id) const;
    // The tooltip text of the item, or "<none>".
    std::string tooltip(int id) const;
    // "window" and "work-area" as rectangles.
    RECT rectangle(const std::string& key) const;
    // The pixels of dialog units: `units` gives 4 horizontal and 8 vertical.
    int horizontalUnits(int units) const;
    int verticalUnits(int units) const;

private:
    std::map<std::string, std::string> values_;
    std::map<int, DialogItem> items_;
    std::map<int, std::string> tooltips_;
};

// The n-th `dialog-state` of the run.
DialogState dialogState(const HostRun& run, size_t occurrence = 0);

struct ReadRun {
    std::string colour;  // "#RRGGBB" or "auto"
    bool bold = false;
    std::string text;    // escaped as the stand-in prints it: a line break is "{CR}"
};
// The n-th `dialog-runs` of the run.
std::vector<ReadRun> dialogRuns(const HostRun& run, size_t occurrence = 0);
// The first run whose text contains `part`, or null; it points into `runs`.
const ReadRun* runHolding(const std::vector<ReadRun>& runs, const std::string& part);

// "#RRGGBB" of a colour.
std::string colourText(COLORREF colour);

int widthOf(const RECT& r);
int heightOf(const RECT& r);
