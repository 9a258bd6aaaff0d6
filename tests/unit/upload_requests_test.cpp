// The pure pieces of the uploads: the encodings, the request bodies built
// from the settings file's text, the reading of the services' answers, the
// masking of the account keys, and the finding of WinHTTP's functions.
#include "wfx/upload/form_encoding.h"
#include "wfx/upload/upload_requests.h"
#include "wfx/upload/winhttp_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Cuts each unit to one byte, which is right for ASCII only. It serves the failure messages, where
// a garbled character does no harm.
std::string bytesOf(const std::wstring& ascii) { return std::string(ascii.begin(), ascii.end()); }

// The cast to unsigned char matters for bytes from 0x80 up, which are negative where char is
// signed.
std::wstring base64Of(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

// Takes the settings through the real parser but from a string, so no settings file is needed.
TindralSettings settingsOf(const std::wstring& iniText) { return settingsFrom(parseSettingsText(iniText)); }

TEST(FormEncode, KeepsTheUnreservedSetAndEncodesTheRestAsUtf8) {
    struct Case {
        std::wstring text;
        std::string encoded;
    };
    // A space becomes %20, not a plus sign. Characters outside ASCII are encoded byte by byte from
    // UTF-8, with a surrogate pair joined first: the emoji gives one sequence of four bytes, not
    // two of three. A lone surrogate turns into U+FFFD, EF BF BD. The text with a zero inside is
    // built with its length, since a plain literal would end at the zero.
    const Case cases[] = {
        {L"a b&c=\u00e4", "a%20b%26c%3D%C3%A4"},
        {L"AZaz09-._~", "AZaz09-._~"},
        {L"+/=?#%\r\n\t", "%2B%2F%3D%3F%23%25%0D%0A%09"},
        {L"\u20ac", "%E2%82%AC"},
        {L"\U0001F600", "%F0%9F%98%80"},
        {std::wstring(1, wchar_t(0xD800)) + L"x", "%EF%BF%BDx"},  // a lone surrogate
        {std::wstring(L"a\0b", 3), "a%00b"},
        {L"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(formEncode(c.text), c.encoded) << bytesOf(c.text);
}

TEST(Base64Encode, GivesTheStandardAlphabetWithPadding) {
    struct Case {
        std::string bytes;
        std::wstring encoded;
    };
    // The lengths cover all three tails: one byte left over gives two digits and "==", two give
    // three digits and "=", none gives no padding. FB EF BE is four times the six bits 111110,
    // digit 62, and so "++++". The string of zero bytes is built with its length and must not be
    // taken for an empty one.
    const Case cases[] = {
        {"", L""},
        {"f", L"Zg=="},
        {"fo", L"Zm8="},
        {"foo", L"Zm9v"},
        {"foob", L"Zm9vYg=="},
        {"fooba", L"Zm9vYmE="},
        {"foobar", L"Zm9vYmFy"},
        {"\xFB\xEF\xBE", L"++++"},
        {"\xFF\xFF\xFF\xFF", L"/////w=="},
        {std::string("\0\0\0", 3), L"AAAA"},
    };
    for (const Case& c : cases) EXPECT_EQ(base64Of(c.bytes), c.encoded) << c.bytes;
}

// The picture's form value is written in one go; it must be exactly the
// form encoding of the base64 text, for every tail length and for pictures
// whose digits are all ones the encoding lengthens.
TEST(FormEncodedBase64, EqualsTheFormEncodingOfTheBase64Text) {
    // The lengths 299, 300 and 301 leave tails of two, zero and one byte. FF bytes give almost
    // nothing but slashes, which triple in length when encoded, while zero bytes give only the
    // letter A, which stays as it is, and padding.
    std::vector<std::string> samples = {std::string(299, '\xFF'), std::string(300, '\xFB'), std::string(301, '\0')};
    // A fixed start value gives the same bytes in every run, so a failure can be repeated. The
    // unsigned arithmetic may wrap without harm.
    uint32_t state = 12345;
    for (size_t length = 0; length < 70; ++length) {
        std::string bytes(length, '\0');
        for (char& b : bytes) {
            state = state * 1103515245u + 12345u;
            // Takes the top byte, because the low bits of such a generator repeat after a few
            // steps.
            b = static_cast<char>(state >> 24);
        }
        samples.push_back(bytes);
    }
    for (const std::string& bytes : samples) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::string expected = formEncode(base64Of(bytes));
        // Stops the test on a wrong size: the writer is not told how much room it has, so going on
        // could write past the end of the string below.
        ASSERT_EQ(formEncodedBase64Size(data, bytes.size()), expected.size()) << bytes.size();
        // The filler is a character the encoding cannot produce, so a place the writer skips shows
        // up in the comparison.
        std::string written(expected.size(), '?');
        writeFormEncodedBase64(written.data(), data, bytes.size());
        EXPECT_EQ(written, expected) << bytes.size();
    }
}

// Without settings the paste goes out with private=1 and expiry N. User key and title are left out
// when empty, and a value that is only a comment counts as empty. Private=-1 goes out as its
// unsigned 32-bit value, 4294967295.
TEST(PasteRequestBody, FollowsTheSettingsAndLeavesOutEmptyOptions) {
    struct Case {
        const wchar_t* ini;
        const wchar_t* title;
        std::string body;
    };
    const std::string head = "api_dev_key=dev&api_option=paste&api_paste_code=a%20b%26c%3D%C3%A4";
    const Case cases[] = {
        {L"", L"", head + "&api_paste_private=1&api_paste_expire_date=N"},
        {L"UserKey=user 1\nPrivate=2\nExpireDate=10M ; comment\n", L"Notes",
         head + "&api_paste_private=2&api_paste_expire_date=10M&api_user_key=user%201&api_paste_name=Notes"},
        {L"UserKey= ; none\nPrivate=-1\nExpireDate=1D\n", L"",
         head + "&api_paste_private=4294967295&api_paste_expire_date=1D"},
        {L"", L"Inbox & more", head + "&api_paste_private=1&api_paste_expire_date=N&api_paste_name=Inbox%20%26%20more"},
    };
    for (const Case& c : cases) {
        // The case's lines follow the section header and so land in the same section. The key is
        // written with blanks and a comment, yet every expected body holds plain "dev".
        const TindralSettings s = settingsOf(std::wstring(L"[cloud_upload_pastebin]\nApiKey=  dev ; mine\n") + c.ini);
        EXPECT_EQ(pasteRequestBody(pasteAccountOf(s), L"a b&c=\u00e4", c.title), c.body) << bytesOf(c.ini);
    }
}

// Values that are too long are shortened, not refused: 300 characters of key become 255, and 19
// digits of expiry become the first 15.
TEST(PasteAccount, CutsKeysAndExpiryBeforeCleaning) {
    const std::wstring longKey(300, L'k');
    const TindralSettings s = settingsOf(L"[cloud_upload_pastebin]\nApiKey=" + longKey +
                                         L"\nExpireDate=1234567890123456789\n");
    const PasteAccount account = pasteAccountOf(s);
    EXPECT_EQ(account.apiKey, std::wstring(255, L'k'));
    EXPECT_EQ(account.expireDate, L"123456789012345");
}

TEST(ImageRequestBody, CarriesThePictureAndTheLifetimeWhenSet) {
    // Six bytes make eight digits without padding: 42 4D FF gives "Qk3/" and FB EF BE gives
    // "++++". Both digits that the form encoding has to escape thus occur.
    const std::string picture = "BM\xFF\xFB\xEF\xBE";
    const std::string value = "Qk3%2F%2B%2B%2B%2B";  // base64 "Qk3/++++"
    struct Case {
        const wchar_t* ini;
        std::string picture;
        std::string body;
    };
    // The lifetime is sent only when it is not zero, so a missing setting and ExpirationSec=0 both
    // leave the field out. As with the paste's Private, -1 goes out as 4294967295.
    const Case cases[] = {
        {L"", picture, "key=img%20key&image=" + value},
        {L"ExpirationSec=600\n", picture, "key=img%20key&image=" + value + "&expiration=600"},
        {L"ExpirationSec=-1\n", picture, "key=img%20key&image=" + value + "&expiration=4294967295"},
        {L"ExpirationSec=0\n", "", "key=img%20key&image="},  // an empty picture is still sent
    };
    for (const Case& c : cases) {
        const TindralSettings s = settingsOf(std::wstring(L"[cloud_upload_imgbb]\nApiKey=img key\n") + c.ini);
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.picture.data());
        EXPECT_EQ(imageRequestBody(imageAccountOf(s), bytes, c.picture.size()), c.body) << bytesOf(c.ini);
    }
}

// An empty result means the upload may go ahead. The main switch is looked at before the keys: it
// is off when absent, even if both keys are set, and any number other than zero, such as 2, turns
// it on. Each service then looks at its own key only, so one can be refused while the other is
// allowed.
TEST(UploadRefusal, NamesTheSettingThatStopsTheUpload) {
    struct Case {
        const wchar_t* ini;
        const wchar_t* paste;
        const wchar_t* image;
    };
    const Case cases[] = {
        {L"[cloud_upload_pastebin]\nApiKey=p\n[cloud_upload_imgbb]\nApiKey=i\n", L"[cloud_upload] Enabled=0",
         L"[cloud_upload] Enabled=0"},
        {L"[cloud_upload]\nEnabled=0\n[cloud_upload_pastebin]\nApiKey=p\n", L"[cloud_upload] Enabled=0",
         L"[cloud_upload] Enabled=0"},
        {L"[cloud_upload]\nEnabled=1\n", L"[cloud_upload_pastebin] ApiKey= is empty",
         L"[cloud_upload_imgbb] ApiKey= is empty"},
        {L"[cloud_upload]\nEnabled=1\n[cloud_upload_pastebin]\nApiKey=  \t; later\n[cloud_upload_imgbb]\nApiKey=i\n",
         L"[cloud_upload_pastebin] ApiKey= is empty", L""},
        {L"[cloud_upload]\nEnabled=2\n[cloud_upload_pastebin]\nApiKey=p\n", L"",
         L"[cloud_upload_imgbb] ApiKey= is empty"},
    };
    for (const Case& c : cases) {
        const TindralSettings s = settingsOf(c.ini);
        EXPECT_EQ(pasteRefusal(s, pasteAccountOf(s)), c.paste) << bytesOf(c.ini);
        EXPECT_EQ(imageRefusal(s, imageAccountOf(s)), c.image) << bytesOf(c.ini);
    }
}

// Paste answers are plain text: the error as sent, or the link trimmed at its
// end. Image answers are JSON read with the index files' string scan.
TEST(ReadAnswers, GiveTheLinkOrTheErrorForTheUser) {
    // The blank between "url" and the colon is valid JSON, but the string scan does not find the
    // field then, so this answer counts as one without a url.
    const std::string spaced = R"({"data":{"url" : "https://img.example/a"}})";
    const std::string none = R"({"data":{"id":"a"},"success":true})";
    // Both image errors quote the whole body after their text. This one means that no field was
    // found; the next means that a field was found but its value is not an acceptable link.
    const std::wstring noUrl = L"upload succeeded but response had no 'url' field: ";
    const std::wstring unexpected = L"unexpected ImgBB response: ";
    struct Case {
        // A pointer to the reader, so that both services share one table and one loop.
        UploadAnswer (*read)(const std::string&);
        std::string body;
        bool succeeded;
        std::wstring text;
    };
    // An answer starting with exactly "Bad API request" is passed on untouched, line end included;
    // other refused paste answers are trimmed at the end and get a prefix. In a link with "@" the
    // real host is what follows the sign, so pastebin.com there would only mislead the user. A
    // blank in front or inside also disqualifies a link, while a port, query and fragment are
    // fine. In the image answers "\/" is read as a slash, and "display_url" is not mistaken for
    // "url".
    const Case cases[] = {
        {readPasteAnswer, "https://paste.example/Ab12\r\n", true, L"https://paste.example/Ab12"},
        {readPasteAnswer, "https://paste.example/x \t\n", true, L"https://paste.example/x"},
        // Only an https:// link with a host is handed on.
        {readPasteAnswer, "http://paste.example/x \t\n", false, L"unexpected Pastebin response: http://paste.example/x"},
        {readPasteAnswer, "https://\r\n", false, L"unexpected Pastebin response: https://"},
        {readPasteAnswer, "javascript:alert(1)", false, L"unexpected Pastebin response: javascript:alert(1)"},
        {readPasteAnswer, "https://pastebin.com@evil.example/x", false,
         L"unexpected Pastebin response: https://pastebin.com@evil.example/x"},
        {readPasteAnswer, "https://paste.example/a b", false, L"unexpected Pastebin response: https://paste.example/a b"},
        {readPasteAnswer, "https://paste.example:8443/a?b=1#c", true, L"https://paste.example:8443/a?b=1#c"},
        {readPasteAnswer, "Bad API request, invalid api_dev_key", false, L"Bad API request, invalid api_dev_key"},
        {readPasteAnswer, "Bad API request, maximum pastes reached\r\n", false,
         L"Bad API request, maximum pastes reached\r\n"},
        {readPasteAnswer, " https://paste.example/x", false, L"unexpected Pastebin response:  https://paste.example/x"},
        {readPasteAnswer, "Post limit reached \xC3\xA4\r\n", false,
         L"unexpected Pastebin response: Post limit reached \u00e4"},
        {readPasteAnswer, "", false, L"unexpected Pastebin response: "},
        {readPasteAnswer, "bad api request", false, L"unexpected Pastebin response: bad api request"},
        {readImageAnswer, R"({"data":{"url":"https:\/\/img.example\/a\/b.bmp"},"status":200})", true,
         L"https://img.example/a/b.bmp"},
        {readImageAnswer, R"({"data":{"display_url":"https://img.example/d","url":"https://img.example/u"}})", true,
         L"https://img.example/u"},
        {readImageAnswer, R"({"url":"https://img.example/\u00e4\"x"})", false,
         unexpected + LR"({"url":"https://img.example/\u00e4\"x"})"},
        // Only an https:// link with a host is handed on; a backslash has no
        // place in one.
        {readImageAnswer, R"x({"url":"file:\/\/\/C:\/x"})x", false, unexpected + LR"x({"url":"file:\/\/\/C:\/x"})x"},
        {readImageAnswer, R"x({"url":"javascript:alert(1)"})x", false, unexpected + LR"x({"url":"javascript:alert(1)"})x"},
        {readImageAnswer, R"x({"url":"\\host\share"})x", false, unexpected + LR"x({"url":"\\host\share"})x"},
        {readImageAnswer, R"x({"url":""})x", false, unexpected + LR"x({"url":""})x"},
        {readImageAnswer, R"x({"url":"http:\/\/img.example\/a"})x", false,
         unexpected + LR"x({"url":"http:\/\/img.example\/a"})x"},
        {readImageAnswer, spaced, false, noUrl + std::wstring(spaced.begin(), spaced.end())},
        {readImageAnswer, none, false, noUrl + std::wstring(none.begin(), none.end())},
        {readImageAnswer, "", false, noUrl},
    };
    for (const Case& c : cases) {
        const UploadAnswer answer = c.read(c.body);
        EXPECT_EQ(answer.succeeded, c.succeeded) << c.body;
        EXPECT_EQ(answer.text, c.text) << c.body;
    }
}

// Keys of fewer than eight characters are no secret worth the damage:
// masking a key "p" would cut every p out of the text.
TEST(MaskSecrets, HidesEveryKeyAsWrittenAndAsFormEncoded) {
    struct Case {
        std::wstring text;
        std::vector<std::wstring> secrets;
        std::wstring masked;
    };
    // A key is hidden both as typed and in its encoded form, so "a b+cdef" also covers
    // "a%20b%2Bcdef". Longer keys have to be replaced first, whatever their order in the list:
    // with abcdefgh first, abcdefghij would end as "***ij" and give away its tail. Empty entries
    // are skipped, and the last case shows the limit, with seven characters left and eight masked.
    const Case cases[] = {
        {L"Bad API request, invalid api_dev_key K3y-4711", {L"K3y-4711"}, L"Bad API request, invalid api_dev_key ***"},
        {L"K3y-4711/K3y-4711", {L"K3y-4711", L""}, L"***/***"},
        {L"key=a%20b%2Bcdef&u=a b+cdef", {L"a b+cdef"}, L"key=***&u=***"},
        {L"user abcdefghij, dev abcdefgh", {L"abcdefgh", L"abcdefghij"}, L"user ***, dev ***"},
        {L"nothing to hide", {L"", L"secret-key"}, L"nothing to hide"},
        {L"unexpected Pastebin response: paste p", {L"p"}, L"unexpected Pastebin response: paste p"},
        {L"dev 1234567 and 12345678", {L"1234567", L"12345678"}, L"dev 1234567 and ***"},
    };
    for (const Case& c : cases) EXPECT_EQ(maskSecrets(c.text, c.secrets), c.masked) << bytesOf(c.text);
}

// ---- Finding WinHTTP's functions ------------------------------------------

struct LoadRecord {
    std::wstring library;
    DWORD flags = 0;
    // Holds every name asked for, including the one reported as missing.
    std::vector<std::string> asked;
    std::string missing;     // the name that is not found
    bool libraryMissing = false;
};
// Global because the fakes are plain function pointers and have no other way to reach the test's
// data. loadWith replaces it as a whole before each load.
LoadRecord loadRecord;
// Only compared, never followed, so any value other than null will do.
const HMODULE fakeLibrary = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x10000));

HMODULE WINAPI fakeLoadLibrary(LPCWSTR name, HANDLE, DWORD flags) {
    loadRecord.library = name;
    loadRecord.flags = flags;
    return loadRecord.libraryMissing ? nullptr : fakeLibrary;
}

// Lends its address as a result that is not null. It does not have the signature of any WinHTTP
// function, so the loaded table must not be called through.
void someFunction() {}

FARPROC WINAPI fakeGetProcAddress(HMODULE library, LPCSTR name) {
    if (library != fakeLibrary) return nullptr;
    // Recorded before the check for the missing name, so a failed lookup is the last entry of the
    // list. A call with another library handle is not recorded and finds nothing.
    loadRecord.asked.push_back(name);
    return loadRecord.missing == name ? nullptr : reinterpret_cast<FARPROC>(&someFunction);
}

// The order is part of the test: the names are compared one by one with the order of the lookups.
const std::vector<std::string> requiredNames = {
    "WinHttpOpen",           "WinHttpConnect",           "WinHttpOpenRequest", "WinHttpSendRequest",
    "WinHttpReceiveResponse", "WinHttpQueryHeaders",     "WinHttpQueryDataAvailable", "WinHttpReadData",
    "WinHttpSetTimeouts",    "WinHttpCloseHandle"};

WinHttpFunctions loadWith(const LoadRecord& record) {
    // Also empties the list of names from the load before, which would otherwise run on into this
    // one.
    loadRecord = record;
    return loadWinHttpFunctions(WinHttpLoadCalls{fakeLoadLibrary, fakeGetProcAddress});
}

// LOAD_LIBRARY_SEARCH_SYSTEM32 limits the search to the system folder, so a winhttp.dll beside the
// program or in the current folder is not picked up. Name and flag are checked together, since the
// bare name would follow the normal search order without the flag.
TEST(LoadWinHttp, TakesTheLibraryFromTheSystemFolderOnly) {
    const WinHttpFunctions f = loadWith(LoadRecord{});
    EXPECT_EQ(loadRecord.library, L"winhttp.dll");
    EXPECT_EQ(loadRecord.flags, static_cast<DWORD>(LOAD_LIBRARY_SEARCH_SYSTEM32));
    EXPECT_TRUE(f.available);

    LoadRecord missingLibrary;
    missingLibrary.libraryMissing = true;
    EXPECT_FALSE(loadWith(missingLibrary).available);
    // Without a library no function may be looked up, as there is no handle to ask with.
    EXPECT_TRUE(loadRecord.asked.empty());
}

// The ten are looked up in order, up to the first that is missing, which
// leaves the table unavailable; the optional eleventh does not count.
TEST(LoadWinHttp, NeedsAllTenFunctionsFoundInOrder) {
    std::vector<std::string> expected = requiredNames;
    // The optional function comes last, so it is asked for only once all ten required ones are
    // found.
    expected.push_back("WinHttpSetOption");
    loadWith(LoadRecord{});
    EXPECT_EQ(loadRecord.asked, expected);

    // Each required name is missing once. With i = 2 WinHttpOpenRequest is not found, so exactly
    // three names are asked for and the search ends there.
    for (size_t i = 0; i < requiredNames.size(); ++i) {
        LoadRecord record;
        record.missing = requiredNames[i];
        const WinHttpFunctions f = loadWith(record);
        EXPECT_FALSE(f.available) << requiredNames[i];
        // From the second round on WinHttpOpen itself was found, yet the pointer is null: a failed
        // load gives back an empty table, not a half-filled one.
        EXPECT_EQ(f.open, nullptr) << requiredNames[i];
        EXPECT_EQ(loadRecord.asked, std::vector<std::string>(requiredNames.begin(), requiredNames.begin() + i + 1));
    }

    LoadRecord noSetOption;
    noSetOption.missing = "WinHttpSetOption";
    const WinHttpFunctions f = loadWith(noSetOption);
    EXPECT_TRUE(f.available);
    // An available table may still hold null here, so code that uses setOption has to check that
    // pointer by itself. The check below shows that the tenth function is kept when the eleventh
    // is missing.
    EXPECT_EQ(f.setOption, nullptr);
    EXPECT_NE(f.closeHandle, nullptr);
}

}  // namespace
