// The small picture an image notification shows: a DIB section made from a
// captured BMP file image.
#pragma once
#include "shared/win_handles.h"

#include <cstddef>
#include <cstdint>

// A DIB section holding the picture of a BMP file image. The pixel bytes are
// copied from the image's pixel offset: as many as the header claims, never
// more than the image holds after that offset nor more than the section
// holds. Returns an empty handle when the image cannot be drawn (see
// bmpDrawLayout: too short, no "BM", pixel offset outside the image, a
// header that lies) or the section cannot be created.
UniqueGdiObject makeToastThumbnail(const uint8_t* image, size_t size);
