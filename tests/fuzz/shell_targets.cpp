// The readers of short texts from outside: the hotkey setting, the clip
// texts the popup menu and the toast show, the answers of the upload
// services, and the news another instance sends to Lookout's window.
#include "fuzz_target.h"

#include "wfx/capture/own_write_relay.h"
#include "wfx/dialogs/properties_text.h"
#include "wfx/shell/hotkey_grammar.h"
#include "wfx/shell/popup_labels.h"
#include "wfx/shell/toast_layout.h"
#include "wfx/upload/form_encoding.h"
#include "wfx/upload/upload_requests.h"

#include <algorithm>
#include <cstring>

namespace {

// Steps over a well-formed pair with the extra ++i and counts what is left: D83D DE00 D83D gives
// 1. The label checks compare this count before and after, not with zero, because the input may
// hold lone halves itself. Cutting a pair in two raises the count.
size_t loneSurrogates(const std::wstring& text) {
    size_t lone = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isHighSurrogate(text[i]) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) ++i;
        else if (isHighSurrogate(text[i]) || isLowSurrogate(text[i])) ++lone;
    }
    return lone;
}

void runHotkey(const uint8_t* data, size_t size) {
    const std::wstring clean = cleanHotkeySetting(unitsOf(data, size));
    fuzzCheck(clean.find(L';') == std::wstring::npos, "a comment survives");
    // A setting that gives no chord is a valid outcome, so the checks below bind only what the
    // parser accepts.
    if (auto chord = parseHotkey(clean)) {
        fuzzCheck(chord->modifiers != 0, "a chord without a modifier");
        // The UINT cast keeps the complement unsigned, so the mask leaves exactly the bits outside
        // the four known modifiers.
        fuzzCheck((chord->modifiers & ~UINT(MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN)) == 0, "an unknown modifier bit");
        fuzzCheck(chord->key != 0 && chord->key <= 0xFE, "a key outside the virtual-key codes");
    }
}

void runPopupItem(const uint8_t* data, size_t size) {
    // Read as signed, the first byte gives numbers from -128 to 127, so zero and negative numbers
    // reach popupItemText too. Empty input counts as 0.
    const int number = size >= 1 ? static_cast<int8_t>(data[0]) : 0;
    // Both conditions guard empty input: without them size - 1 would wrap round to a huge length.
    const std::wstring text = unitsOf(data + (size >= 1 ? 1 : 0), size >= 1 ? size - 1 : 0);
    const std::wstring label = popupItemText(text, number);
    // Holds for an empty text as well: the label must still have something after its prefix.
    fuzzCheck(label.size() >= 5, "a label without its prefix and text");
    fuzzCheck(label.size() <= 4 + 72 + 1, "a label beyond its length");
    fuzzCheck(label.find_first_of(L"\t\r\n") == std::wstring::npos, "a line break or tab in a label");
    fuzzCheck(loneSurrogates(label) <= loneSurrogates(text), "a surrogate pair split");
}

void runToastLabel(const uint8_t* data, size_t size) {
    const std::wstring text = unitsOf(data, size);
    const std::wstring label = toastLabel(text);
    fuzzCheck(label.size() <= 181, "a toast label beyond its length");
    fuzzCheck(label.find_first_of(L"\t\r\n") == std::wstring::npos, "a line break or tab in a toast label");
    // Looking for two blanks is enough, since each longer run contains two.
    fuzzCheck(label.find(L"  ") == std::wstring::npos, "a run of blanks in a toast label");
    fuzzCheck(loneSurrogates(label) <= loneSurrogates(text), "a surrogate pair split");
}

void runUploadAnswers(const uint8_t* data, size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    // The same body goes to both readers, because either service's reader must cope with any
    // bytes. The link rules bind only an answer that reports success.
    const UploadAnswer paste = readPasteAnswer(body);
    if (paste.succeeded) fuzzCheck(isShareableLink(paste.text), "a paste link that is not a shareable https:// link");
    const UploadAnswer image = readImageAnswer(body);
    if (image.succeeded) {
        fuzzCheck(isShareableLink(image.text), "an image link that is not a shareable https:// link");
        fuzzCheck(image.text.find(L'"') == std::wstring::npos, "an image link holds a double quote");
    }
    // The secrets of the request (of the length that is masked) are masked
    // in whatever the answer shows.
    const size_t cut = size / 3;
    // The secret is the first third of the body, at most 40 bytes, each widened on its own: 90
    // bytes give 30 characters, 300 bytes give 40. Taken from the body itself, it has a chance to
    // turn up in the answer's text.
    std::wstring secret(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(cut, 40)));
    // Without stars the secret cannot match a stretch of stars in the masked text. A body that
    // starts with a row of stars would otherwise yield such a secret.
    secret.erase(std::remove(secret.begin(), secret.end(), L'*'), secret.end());
    const std::wstring masked = maskSecrets(paste.text + image.text, {secret});
    // The length is tested after the stars are gone, so a secret shortened below 8 characters is
    // not checked.
    if (secret.size() >= 8) fuzzCheck(masked.find(secret) == std::wstring::npos, "a secret shown unmasked");
}

// The characters a form value may hold: letters, digits, four marks that need no encoding, and the
// percent sign that starts an escape. It looks at single characters and does not check that two
// hex digits follow a percent sign.
bool formSafe(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '%';
}

// The request bodies of the uploads: a picture's form value written into
// exactly the room its size names, and a text's form value.
void runUploadEncoding(const uint8_t* data, size_t size) {
    const size_t length = formEncodedBase64Size(data, size);
    char* room = reinterpret_cast<char*>(guardedRoom(length));
    if (!room) return;
    writeFormEncodedBase64(room, data, size);
    const std::wstring base64 = base64Encode(data, size);
    // Integer division rounds up to whole groups of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8
    // characters, and none give 0.
    fuzzCheck(base64.size() == (size + 2) / 3 * 4, "base64 of the wrong length");
    // Two routes must agree: the direct writer into the room, and base64 first with form encoding
    // after. As the whole room is compared, this also proves the size computed beforehand.
    fuzzCheck(std::string(room, length) == formEncode(base64), "the picture's form value differs from its encoded base64");
    const std::string text = formEncode(unitsOf(data, size));
    for (char c : text) fuzzCheck(formSafe(c), "a character left unencoded in a form value");
}

// The properties of a captured entry: its text from any program, cut to the
// dialog's room without splitting a pair and with the note that it goes on.
void runPropertiesText(const uint8_t* data, size_t size) {
    HistoryEntry entry;
    entry.id = 7;
    entry.source = L"notepad.exe";
    entry.text = unitsOf(data, size);
    entry.chars = static_cast<uint32_t>(entry.text.size());
    // The first two bytes choose the room, from 0 to 255 * 97 + 255 = 24990, and are also part of
    // the text. Shorter input gets no room at all.
    const size_t room = size >= 2 ? size_t{data[0]} * 97 + data[1] : 0;
    const TextRuns runs = buildPropertiesText(&entry, room);
    // The copy loses its text but keeps chars, so its length measures the lines around the
    // content.
    HistoryEntry empty = entry;
    empty.text.clear();
    const size_t lines = runsLength(buildPropertiesText(&empty, room));
    // The limit is tested only where the room exceeds those lines by 128 characters; below that
    // the result may be longer than the room.
    if (room >= lines + 128) fuzzCheck(runsLength(runs) <= room, "the properties text beyond its room");
    // The runs are joined before counting, so a pair whose halves fall into two neighbouring runs
    // is not taken for a split one.
    std::wstring all;
    for (const TextRun& run : runs) all += run.text;
    fuzzCheck(loneSurrogates(all) <= loneSurrogates(entry.text), "a surrogate pair split");
}

// The bytes of a WM_COPYDATA from another process: news is taken only in its
// one size with a known kind and a process, and then packs back to the very
// same bytes.
void runRelayNews(const uint8_t* data, size_t size) {
    const uint8_t* placed = guardedBytes(data, size);
    const std::optional<RelayNews> news = unpackRelayNews(relayNewsTag, placed, size);
    if (!news) return;
    // The size comes first because the memcmp below reads relayNewsSize bytes from data.
    fuzzCheck(size == relayNewsSize, "news of another size taken");
    fuzzCheck(news->processId != 0, "news without a process taken");
    const RelayNewsBytes again = packRelayNews(*news);
    fuzzCheck(std::memcmp(again.data(), data, relayNewsSize) == 0, "news does not pack back to its bytes");
}

}  // namespace

void addShellTargets(std::vector<FuzzTarget>& targets) {
    // Spells each word as UTF-16LE, so \"V\" becomes the bytes 56 00 and fits the readers that
    // take their input through unitsOf. Targets that read plain bytes get their tokens without it.
    auto wide = [](std::initializer_list<const char*> words) {
        std::vector<std::string> tokens;
        for (const char* w : words) {
            std::string units;
            // The braces make a string of two characters; parentheses would take *p as a count.
            for (const char* p = w; *p; ++p) units += std::string{*p, '\0'};
            tokens.push_back(units);
        }
        // The lengths are given because these tokens hold zero bytes, at which a plain literal
        // would end. They are a lone high half, a lone low half and the whole pair D83D DE00.
        tokens.push_back(std::string("\0\xD8", 2));
        tokens.push_back(std::string("\0\xDC", 2));
        tokens.push_back(std::string("\x3D\xD8\x00\xDE", 4));
        return tokens;
    };
    targets.push_back({"hotkey", wide({"Ctrl", "Strg", "Shift", "Umschalt", "Alt", "Win", "+", " + ", ";", "F1", "F24",
                                       "F99999999999", "Space", "Leertaste", "V", "0", "\t", "++"}),
                       runHotkey});
    targets.push_back({"popup-item", wide({"&", "\t", "\r\n", " ", "  ", "x"}), runPopupItem});
    targets.push_back({"toast-label", wide({"\t", "\r\n", " ", "  ", "x", "&"}), runToastLabel});
    std::vector<std::string> answers = commonTokens();
    answers.insert(answers.end(), {"Bad API request", "https://", "http://", "\"url\":\"", "\\/", "\"", "{", "}",
                                   "\"data\":{", "\"url\": \""});
    targets.push_back({"upload-answers", answers, runUploadAnswers});
    targets.push_back({"upload-encoding", commonTokens(), runUploadEncoding});
    targets.push_back({"relay-news", commonTokens(), runRelayNews});
    targets.push_back({"properties-text", wide({"\r\n", "\r", "\n", "\t", " ", "x"}), runPropertiesText});
}
