// The readers of the store's own files: the four index files and the
// categories file, read as the start-up load reads them (UTF-8 bytes decoded,
// then scanned), with the decoded text placed against a guard page.
#include "fuzz_target.h"

#include "shared/text_files.h"
#include "wfx/store/index_format.h"

namespace {

// Moves on by one character after each hit, so overlapping hits count too. That can only raise the
// number, which suits its use as an upper bound.
size_t occurrences(std::wstring_view text, std::wstring_view token) {
    size_t count = 0;
    for (size_t at = text.find(token); at != std::wstring_view::npos; at = text.find(token, at + 1)) ++count;
    return count;
}

bool quoteFree(const std::wstring& value) { return value.find(L'"') == std::wstring::npos; }

// What every index reader promises, whatever the text: no more objects than
// object starts, string values that end before a double quote, and times
// that the load can convert or refuse.
template <typename Object, typename Strings>
void checkObjects(std::wstring_view text, const std::vector<Object>& objects, Strings strings) {
    fuzzCheck(objects.size() <= occurrences(text, L"{\"id\":"), "more objects than object starts");
    for (const Object& o : objects) {
        fuzzCheck(quoteFree(o.time), "a time value holds a double quote");
        // The caller's lambda returns pointers to the object's own fields, so the strings are
        // checked without being copied.
        for (const std::wstring* s : strings(o)) fuzzCheck(quoteFree(*s), "a string value holds a double quote");
        // The result is dropped on purpose: whatever the time text holds, the call only has to
        // come back.
        parseIndexTime(o.time);
    }
    // The load's choice between an empty and an unreadable file.
    isEmptyIndexText(text);
}

// The path shared by the four index targets: bytes are decoded, placed as a guarded view, parsed
// and checked. Each target supplies its parser and the list of its string fields; a new string
// field must join that list to be checked.
template <typename Parse, typename Strings>
void runIndex(const uint8_t* data, size_t size, Parse parse, Strings strings) {
    const std::wstring decoded = decodeUtf8File(std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring_view text = guardedWide(decoded);
    // The parsed vector is a temporary that lives until checkObjects returns, so the field
    // pointers taken inside stay valid.
    checkObjects(text, parse(text), strings);
}

// The time field is missing from this list, as from the other three, because checkObjects tests it
// for every kind of object.
void runHistoryIndex(const uint8_t* data, size_t size) {
    runIndex(data, size, parseHistoryIndex, [](const HistoryObject& o) {
        return std::vector<const std::wstring*>{&o.source, &o.sourcePath, &o.editedTime};
    });
}

void runStickyIndex(const uint8_t* data, size_t size) {
    runIndex(data, size, parseStickyIndex, [](const StickyObject& o) {
        return std::vector<const std::wstring*>{&o.category, &o.source, &o.sourcePath, &o.editedTime, &o.comment};
    });
}

void runTextBlockIndex(const uint8_t* data, size_t size) {
    runIndex(data, size, parseTextBlockIndex,
             [](const TextBlockObject& o) { return std::vector<const std::wstring*>{&o.name, &o.comment}; });
}

void runScreenshotIndex(const uint8_t* data, size_t size) {
    runIndex(data, size, parseScreenshotIndex, [](const ScreenshotObject& o) {
        return std::vector<const std::wstring*>{&o.source, &o.sourcePath, &o.category};
    });
}

// Categories are plain lines without objects, so this target repeats the decoding and guarding of
// runIndex but has checks of its own.
void runCategories(const uint8_t* data, size_t size) {
    const std::wstring decoded = decodeUtf8File(std::string(reinterpret_cast<const char*>(data), size));
    const std::wstring_view text = guardedWide(decoded);
    const std::vector<std::wstring> names = parseCategories(text);
    // Text with n line ends has at most n + 1 lines: \"a\\nb\" has one and may give two names.
    // Blank lines give no name, so there may be fewer.
    fuzzCheck(names.size() <= occurrences(text, L"\n") + 1, "more names than lines");
    for (const std::wstring& name : names) {
        fuzzCheck(!name.empty(), "an empty name");
        fuzzCheck(name.find(L'\n') == std::wstring::npos, "a name holds a line end");
    }
}

std::vector<std::string> indexTokens() {
    std::vector<std::string> tokens = commonTokens();
    // Besides the keys, the list holds times at the edges: a leap day, all zeros, the first day a
    // FILETIME can express, the last year a SYSTEMTIME allows, and 65535, the greatest 16-bit
    // number, in every field.
    for (const char* t : {"{\"id\":", "\"time\":\"", "\"source\":\"", "\"sourcePath\":\"", "\"chars\":", "\"lines\":",
                          "\"edited\":", "\"editedTime\":\"", "\"dist\":", "\"pathResolved\":", "\"resolvedFormat\":",
                          "\"category\":\"", "\"comment\":\"", "\"name\":\"", "\"fragments\":", "\"entwurf\":",
                          "\"appendStart\":", "\"appendEnd\":", "\"size\":", "{\n\"entries\": [\n", "\n]\n}\n", ",\n",
                          "\"", "}", "{", ",", ":", "\\\"", "2024-02-29T13:05:09", "0000-00-00T00:00:00",
                          "30827-12-31T23:59:59", "1601-01-01T00:00:00", "65535-65535-65535T65535:65535:65535"})
        tokens.emplace_back(t);
    return tokens;
}

}  // namespace

void addStoreTargets(std::vector<FuzzTarget>& targets) {
    // One list serves all four index targets, so each reader also meets the keys of the other
    // kinds. Every push_back copies it.
    const std::vector<std::string> tokens = indexTokens();
    targets.push_back({"index-history", tokens, runHistoryIndex});
    targets.push_back({"index-sticky", tokens, runStickyIndex});
    targets.push_back({"index-textblocks", tokens, runTextBlockIndex});
    targets.push_back({"index-screenshots", tokens, runScreenshotIndex});
    std::vector<std::string> categoryTokens = commonTokens();
    // The doubled line end makes blank lines likely, which is the case the check for empty names
    // needs.
    categoryTokens.insert(categoryTokens.end(), {"/", "Allgemein", "a/b/c", "\r\n\r\n"});
    targets.push_back({"categories", categoryTokens, runCategories});
}
