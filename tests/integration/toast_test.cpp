// The capture toast in the file manager stand-in under Xvfb and Wine: where
// it stands, what it shows, how it goes away, and pictures of it for the
// README (build/screenshots).
#include <gtest/gtest.h>

#include <windows.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/bmp_files.h"
#include "support/host_session.h"

namespace {

using Lines = std::vector<std::string>;

const std::string toastClass = "TC_Tindral_Notification_v1";
// These strings are built from toastClass at start-up, in order of definition, so they must stay
// below it. Each one also serves as the key under which outputOf finds what the command printed.
const std::string waitShown = "wait-window " + toastClass + " visible 15000";
const std::string waitHidden = "wait-window " + toastClass + " hidden 15000";
const std::string rect = "window-rect " + toastClass;
const std::string orange = "FF8800";
const std::string copyPicture = "clip-bitmap 640 480 " + orange;
const std::string waitPicture = "wait-entries \"\\! menu\\! Screenshots\" 1 15000";

// The 60 second duration outlasts the 15 second waits, so a toast does not time out while a test
// looks at it. Lines in more land in [notifications] and need their own line end, or the next
// section header would be glued to them.
std::string notifications(const std::string& more) {
    return "[notifications]\r\nEnabled=1\r\nDurationMs=60000\r\n" + more + "[image_capture]\r\nFishImage=1\r\n";
}

std::string screenshotPath(const std::string& name) {
    return scriptArgument(toUtf8(repositoryRoot() + L"\\build\\screenshots\\" + fromUtf8(name)));
}

RECT workAreaOf(const HostRun& run) {
    RECT area{};
    const Lines line = run.outputOf("workarea");
    // Skips the nine characters of "workarea " and reads four numbers. Without exactly one line of
    // output the rectangle stays all zero.
    if (line.size() == 1) std::istringstream(line[0].substr(9)) >> area.left >> area.top >> area.right >> area.bottom;
    return area;
}

std::string expectedRect(const RECT& area, const std::string& corner) {
    const bool left = corner == "TopLeft" || corner == "BottomLeft";
    const bool top = corner == "TopLeft" || corner == "TopRight";
    // The margin is 16 on each side, so the far edges subtract 320 + 16 and 100 + 16. A work area
    // of 0 0 1024 768 puts the BottomRight toast at 688 652.
    const long x = left ? area.left + 16 : area.right - 336;
    const long y = top ? area.top + 16 : area.bottom - 116;
    return "rect " + std::to_string(x) + " " + std::to_string(y) + " 320 100 visible topmost";
}

TEST(Toast, TextAndPictureToastsStandInEachCornerOfTheWorkArea) {
    // Each pair holds the setting as written and the corner expected: case does not matter, and an
    // unknown value falls back to BottomRight.
    const std::pair<std::string, std::string> corners[] = {
        {"TopLeft", "TopLeft"}, {"topright", "TopRight"}, {"BOTTOMLEFT", "BottomLeft"}, {"nowhere", "BottomRight"}};
    for (const auto& [setting, corner] : corners) {
        PluginFolder folder(notifications("Corner=" + setting + "\r\n"));
        // The text toast can still be up when the picture is copied, and would satisfy the second
        // waitShown by itself. Waiting for the picture's entry first ties the second rect to the
        // later capture.
        const HostRun run = runInitialised(folder, {"workarea", "clip-text \"A copied text\"", waitShown, rect,
                                                    copyPicture, waitPicture, waitShown, rect});
        SCOPED_TRACE(setting + "\n" + run.output);
        const std::string expected = expectedRect(workAreaOf(run), corner);
        EXPECT_EQ(run.outputOf(rect, 0), Lines{expected}) << "the text toast";
        EXPECT_EQ(run.outputOf(rect, 1), Lines{expected}) << "the picture toast";
    }
}

TEST(Toast, APictureIsShownScaledIntoItsBoxAndATextAsOneParagraph) {
    PluginFolder folder(notifications("IgnoreTheme=1\r\n"));
    // Prints the number of matching pixels and the box around them. The picture's 85 x 64 is 5440,
    // so the whole area must be pure orange, and its left edge is 10 + (300 - 85) / 2 = 117 in
    // whole numbers.
    const std::string findOrange = "window-find-colour " + toastClass + " " + orange;
    const std::string findFrame = "window-find-colour " + toastClass + " 5A5A5A";
    const std::string findWhite = "window-find-colour " + toastClass + " FFFFFF";
    const HostRun run = runInitialised(folder, {"clip-text \"First line{CRLF}second line\"", waitShown, findOrange,
                                                findFrame, copyPicture, waitPicture, waitShown, findOrange});
    SCOPED_TRACE(run.output);
    // The text toast is the control: it has no orange, so orange found later comes from the
    // picture.
    EXPECT_EQ(run.outputOf(findOrange, 0), Lines{"colour 0 pixels"});
    // The frame in the fixed grey around the white background; the source
    // line is drawn in the same grey inside it.
    const Lines frame = run.outputOf(findFrame);
    ASSERT_EQ(frame.size(), 1u);
    // Only the box is compared, because the source line in the same grey adds to the pixel count.
    EXPECT_NE(frame[0].find(" pixels in 0 0 320 100"), std::string::npos) << frame[0];
    // 640 x 480 scaled to 85 x 64, centred in the 300 x 64 box at (10, 10).
    EXPECT_EQ(run.outputOf(findOrange, 1), Lines{"colour 5440 pixels in 117 10 85 64"});
}

TEST(Toast, HiddenWhenItsTimeIsUp) {
    PluginFolder folder("[notifications]\r\nEnabled=1\r\nDurationMs=1000\r\n");
    const HostRun run = runInitialised(folder, {"clip-text \"Short-lived\"", waitShown, waitHidden, rect});
    EXPECT_EQ(run.outputOf(waitHidden), Lines{"window hidden"}) << run.output;
    ASSERT_EQ(run.outputOf(rect).size(), 1u) << run.output;
    // A rectangle is still reported, so the window was hidden and not destroyed.
    EXPECT_NE(run.outputOf(rect)[0].find(" hidden "), std::string::npos) << "the window stays, hidden";
}

TEST(Toast, HiddenAtOnceWhenClicked) {
    PluginFolder folder(notifications("Corner=TopLeft\r\n"));
    const SharedSignal shown("toast-shown"), clicked("toast-clicked");
    // The script stops between the two signals, which leaves the toast on screen while this
    // process clicks it. With a 60 second duration, hiding within the 15 second wait must come
    // from the click.
    HostInBackground host(folder, scriptText({"init", "clip-text \"Click me\"", waitShown, "signal " + shown.name(),
                                              "await " + clicked.name() + " 30000", waitHidden, rect}));
    ASSERT_TRUE(shown.wait(30000));
    RECT area{};
    // Asked for here because the host's output is only at hand after finish().
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Aims at the middle of the 320 x 100 toast: 176 66 for a work area that starts at 0 0.
    const LinuxCommandResult click = runLinuxCommand("xdotool mousemove " + std::to_string(area.left + 16 + 160) + " " +
                                                     std::to_string(area.top + 16 + 50) + " click 1");
    // Set before the click's result is checked, so a failed click does not leave the host waiting
    // out its 30 seconds.
    clicked.set();
    const HostRun run = host.finish();
    expectCleanRun(run);
    EXPECT_EQ(click.exitCode, 0) << click.output;
    ASSERT_EQ(run.outputOf(rect).size(), 1u) << run.output;
    EXPECT_NE(run.outputOf(rect)[0].find(" hidden "), std::string::npos) << run.output;
}

TEST(Toast, NoWindowIsEverMadeWhileNotificationsAreOff) {
    PluginFolder folder("[notifications]\r\nEnabled=0\r\n[image_capture]\r\nFishImage=1\r\n");
    // Both captures are waited for before the windows are listed, so a missing toast cannot just
    // mean that nothing was captured yet.
    const HostRun run =
        runInitialised(folder, {"clip-text \"Not announced\"", waitListed("\\", "Not announced_1.scrap"), copyPicture,
                                waitPicture, "windows"});
    for (const std::string& line : run.outputOf("windows"))
        EXPECT_EQ(line.find(toastClass), std::string::npos) << line;
}

// Pictures of a text toast and a picture toast in the dark and the light
// theme, for the README.
TEST(Toast, PicturesOfTheToastInTheDarkAndTheLightTheme) {
    // A picture with something to see: blue above, green below, a sun.
    TempFolder pictures;
    const int width = 192, height = 108;
    // Bitmap rows are padded to a multiple of four bytes; 192 pixels of 24 bits give 576, which
    // needs no padding.
    const size_t row = ((width * 24 + 31) / 32) * 4;
    const std::vector<uint8_t> bmp = bmpFileImage(width, height, [&](size_t i) -> uint8_t {
        // Turns a byte offset into column, row and channel: offset 1000 is column 141, row 1,
        // channel 1.
        const int x = static_cast<int>(i % row / 3), y = static_cast<int>(i / row), channel = static_cast<int>(i % row % 3);
        if (x >= width) return 0;
        // A disc of radius 14 around (140, 78), with rows counted from the bottom of the picture.
        const bool sun = (x - 140) * (x - 140) + (y - 78) * (y - 78) < 196;
        // Channels are in bitmap order: blue, green, red. The 150 + y would pass 255 in the top
        // rows, but green is only picked up to row 40, where it reaches 190.
        const int blue[3] = {230, 160 + y / 2, 90}, green[3] = {60, 150 + y, 70}, yellow[3] = {40, 210, 250};
        return static_cast<uint8_t>(sun ? yellow[channel] : y > 40 ? blue[channel] : green[channel]);
    });
    ASSERT_TRUE(pictures.writeBytes(L"landscape.bmp", std::string(bmp.begin(), bmp.end())));
    const std::string copyLandscape = "clip-dib " + scriptArgument(toUtf8(pictures.file(L"landscape.bmp")));
    for (const std::string mode : {"dark", "light"}) {
        PluginFolder folder(notifications("") + "[Theme]\r\nName=gruvbox\r\nMode=" + mode + "\r\n");
        const std::string textShot = "window-screenshot " + toastClass + " " + screenshotPath("toast-text-" + mode + ".png");
        const std::string pictureShot =
            "window-screenshot " + toastClass + " " + screenshotPath("toast-image-" + mode + ".png");
        const HostRun run = runInitialised(
            folder, {"clip-hold 1500", "clip-text \"Meeting moved to Thursday 10:00{CRLF}Room B, bring the budget draft and the "
                     "figures of the last quarter\"",
                     waitShown, textShot, copyLandscape, waitPicture, waitShown, pictureShot});
        SCOPED_TRACE(mode + "\n" + run.output);
        for (const std::string& shot : {textShot, pictureShot}) {
            const Lines saved = run.outputOf(shot);
            ASSERT_EQ(saved.size(), 1u);
            // Checks only the start of the line, leaving the number of colours open.
            EXPECT_EQ(saved[0].rfind("saved 320x100 colours ", 0), 0u) << saved[0];
        }
    }
}

}  // namespace
