// Pictures of the stand-in's own windows: the client area as drawn on the
// screen, for screenshots and for reading colours the plug-in painted.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

struct Capture {
    int width = 0;
    int height = 0;
    std::string rgb;  // rows top to bottom, 3 bytes a pixel (red, green, blue)

    bool empty() const { return rgb.empty(); }
    COLORREF pixel(int x, int y) const;
};

// The client area of the window after it was repainted. Tries the window's
// own device context first and falls back to PrintWindow when that reads
// back nothing but black (some drivers keep no readable surface). Empty
// when the window has no area or both ways fail.
Capture captureClientArea(HWND window);

// The whole window, frame and caption included, after it was repainted;
// empty when it cannot be read.
Capture captureWindow(HWND window);

// The whole window, frame and caption included, after it was repainted;
// empty when it cannot be read.
Capture captureWindow(HWND window);

// Writes the capture as a PNG file (creating missing folders) and prints
// "saved <w>x<h> colours <n>" (distinct colours, counted up to 100000), or
// an error.
void saveCapture(const Capture& capture, const std::wstring& path);

// The colour that most pixels have, and how many different colours there
// are (counting stops at `limit`).
COLORREF mostFrequentColour(const Capture& capture);
size_t distinctColours(const Capture& capture, size_t limit);

// Writes the capture as a PNG file, creating missing folders, and returns the
// line the screenshot commands print ("saved <w>x<h> colours <n>"); empty
// when the file cannot be written.
std::string saveCaptureAsPng(const Capture& capture, const std::wstring& path);

// Writes the capture as saveCaptureAsPng does and prints its line, or an
// error when there is nothing to write or the file cannot be written.
void saveCapture(const Capture& capture, const std::wstring& path);
