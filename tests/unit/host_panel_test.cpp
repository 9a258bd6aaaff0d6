// Which panel paths show the plug-in's drive, and under which names the
// file manager lists the plug-in.
#include "wfx/shell/host_panel.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::wstring>;

TEST(RootNamesInSection, EveryNameWhosePathEndsInTheModuleFileName) {
    struct Case {
        const char* what;
        Names lines;
        Names names;
    };
    // Only the last part of the path counts, split at either kind of slash and compared without
    // case. "D:\Tindral.wfx\" ends in an empty part and "MyTindral.wfx" is a different one, so
    // neither fits. Matches keep the order of the lines, repeats included.
    const Case cases[] = {
        {"one match", {L"Clipboard=C:\\plugins\\Tindral.wfx", L"Other=C:\\plugins\\other.wfx"}, {L"Clipboard"}},
        {"case and slashes", {L"A=c:/x/TINDRAL.WFX", L"B=tindral.wfx", L"C=D:\\Tindral.wfx\\"}, {L"A", L"B"}},
        {"every name and duplicates", {L"One=x\\Tindral.wfx", L"Two=y\\Tindral.wfx", L"One=z\\Tindral.wfx"},
         {L"One", L"Two", L"One"}},
        {"a name ending elsewhere", {L"X=C:\\Tindral.wfx.bak", L"Y=C:\\MyTindral.wfx"}, {}},
        {"no key or no equals sign", {L"=C:\\Tindral.wfx", L"C:\\Tindral.wfx", L""}, {}},
        {"the key kept as written", {L"  Clip Board =C:\\Tindral.wfx"}, {L"  Clip Board "}},
    };
    for (const Case& c : cases) EXPECT_EQ(rootNamesInSection(c.lines, L"Tindral.wfx"), c.names) << c.what;
}

TEST(PathShowsPluginRoot, TheDriveItselfOrBelowItUnderAnyOfItsNames) {
    const Names names = {L"Clipboard", L"Tindral"};
    struct Case {
        const wchar_t* path;
        bool shows;
    };
    // A name must follow three backslashes and end at a backslash or at the end of the path. In
    // the last two rows the first "Clipboard" is followed by "2", which settles that name even
    // though a proper one comes later; "Tindral" occurs first at its good place and matches.
    const Case cases[] = {
        {L"\\\\\\clipboard\\! Paths", true},
        {L"\\\\\\Clipboard", true},
        {L"\\\\\\CLIPBOARD\\", true},
        {L"\\\\\\Clipboard2", false},
        {L"\\\\\\Clipboard2\\x", false},
        {L"\\\\\\Tindral\\! StickyScraps\\Work", true},
        {L"C:\\", false},
        {L"C:\\Clipboard", false},
        {L"\\\\server\\Clipboard", false},
        {L"", false},
        // only the first occurrence of a name counts
        {L"\\\\\\Clipboard2\\\\\\Clipboard", false},
        {L"\\\\\\Clipboard2\\\\\\Tindral", true},
    };
    for (const Case& c : cases) EXPECT_EQ(pathShowsPluginRoot(c.path, names), c.shows) << toUtf8(c.path);
    // The same form of path is refused once its name is missing from the list.
    EXPECT_FALSE(pathShowsPluginRoot(L"\\\\\\Tindral", {L"Clipboard"}));
}

}  // namespace
