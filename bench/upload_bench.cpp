// The body of an image upload for a captured 1920x1080 picture of 32 bits
// (its BMP file, about 8 MB): the base64 text of the picture, form-encoded,
// between the key and the lifetime. Measured against one base64 pass over
// the same bytes into the wide text the picture's base64 is (the least any
// upload must do), in the same run; the target is a ceiling of 2. The body
// must equal the form encoding of that base64 text. The memory held is
// compared with the ceiling of the picture's bytes, its base64 text and its
// form-encoded value held together.
#include "bench.h"

#include "wfx/upload/form_encoding.h"
#include "wfx/upload/upload_requests.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t pictureWidth = 1920;
constexpr size_t pictureHeight = 1080;
constexpr int rounds = 15;

// A BMP file of the picture: header, then pixels with runs of equal colours
// and white areas, as screenshots have.
std::vector<unsigned char> screenshotFile() {
    const size_t pixels = pictureWidth * pictureHeight;
    std::vector<unsigned char> file(54 + 4 * pixels);
    file[0] = 'B';
    file[1] = 'M';
    uint32_t state = 2166136261u;
    for (size_t i = 0; i < pixels; ++i) {
        if (i % 64 == 0) state = state * 1103515245u + 12345u;
        const uint32_t pixel = (i / pictureWidth) % 5 == 0 ? 0xFFFFFFFFu : state >> 8;
        std::memcpy(&file[54 + 4 * i], &pixel, 4);
    }
    return file;
}

BenchResult uploadBody() {
    const std::vector<unsigned char> file = screenshotFile();
    ImageAccount account;
    account.apiKey = L"0123456789abcdef0123456789abcdef";
    account.expirationSec = 600;
    std::vector<double> bodyTimes, base64Times;
    bool same = true;
    size_t bodySize = 0, base64Size = 0;
    for (int round = -1; round < rounds; ++round) {  // round -1 warms up
        // The two take turns at going first.
        double bodyTime = 0, base64Time = 0;
        std::string body;
        std::wstring base64;
        for (int turn = 0; turn < 2; ++turn) {
            const double t0 = benchSeconds();
            if ((turn == 0) == (round % 2 == 0)) {
                body = imageRequestBody(account, file.data(), file.size());
                bodyTime = benchSeconds() - t0;
            } else {
                base64 = base64Encode(file.data(), file.size());
                base64Time = benchSeconds() - t0;
            }
        }
        if (round == -1) {
            const std::string expected = "key=" + formEncode(account.apiKey) + "&image=" + formEncode(base64) +
                                         "&expiration=600";
            same = body == expected;
            bodySize = body.size();
            base64Size = base64.size();
            continue;
        }
        bodyTimes.push_back(bodyTime);
        base64Times.push_back(base64Time);
    }
    const double bodyTime = median(bodyTimes), base64Time = median(base64Times);
    const double mb = 1024.0 * 1024.0;
    benchDetail("picture %zux%zu, BMP file %.1f MB; body %.1f MB (%s the two-step encoding)", pictureWidth,
                pictureHeight, file.size() / mb, bodySize / mb, same ? "equals" : "DIFFERS FROM");
    benchDetail("body %.2f ms, one base64 pass %.2f ms (medians of %d)", bodyTime * 1000, base64Time * 1000, rounds);
    const double held = static_cast<double>(file.size() + bodySize);
    const double ceiling = static_cast<double>(file.size() + base64Size * sizeof(wchar_t) + bodySize);
    benchDetail("held while uploading: file + body %.1f MB; ceiling file + base64 text + form value %.1f MB",
                held / mb, ceiling / mb);
    benchDetail("ratio body/base64, target at most 2");
    if (!same || base64Time <= 0) return {"upload_image_body", std::nan(""), 2};
    return {"upload_image_body", bodyTime / base64Time, 2};
}
TINDRAL_BENCH("upload_image_body", uploadBody);

}  // namespace
