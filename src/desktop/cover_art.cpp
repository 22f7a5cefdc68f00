/*
 * Turns the bytes of a cover picture into 240 x 240 palette indices and the colours they point to.
 * The first bytes choose the decoder, and either decoder gives the same 8-bit RGBA rows. These are
 * cropped and resampled in two passes, across and then down, with transparency laid over white on
 * the way, and libimagequant reduces the result to a palette. A step that fails ends the work with
 * a problem text.
 */
#include "desktop/cover_art.h"

#include <libimagequant.h>
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <numbers>

// libimagequant spreads its work over every core through OpenMP, whose
// threads spin while they wait: on a busy machine that is seconds of every
// core for one cover. The cover is background work and takes one core, the
// look-up's own thread. OpenMP's call is taken from the OpenMP runtime that
// libimagequant loads (a weak reference: none when it is built without it).
extern "C" void omp_set_num_threads(int threads) __attribute__((weak));

namespace {

// Both decoders test this limit on the header, before the pixel buffer is sized, so the buffer
// takes at most 8192 x 8192 x 4 = 268435456 bytes.
constexpr int kMostSide = 8192;
constexpr int kChannels = 4;  // RGBA

// Rows lie top first without padding, width * 4 bytes each, and the colours are not multiplied by
// the alpha; scaled_square relies on both.
struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
};

bool decode_jpeg(const std::string& data, Rgba* picture) {
    tjhandle handle = tjInitDecompress();
    if (handle == nullptr) return false;
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto* source = reinterpret_cast<const unsigned char*>(data.data());
    bool ok = tjDecompressHeader3(handle, source, static_cast<unsigned long>(data.size()), &width, &height,
                                  &subsampling, &colorspace) == 0 &&
              width > 0 && height > 0 && width <= kMostSide && height <= kMostSide;
    if (ok) {
        picture->width = width;
        picture->height = height;
        picture->bytes.resize(size_t(width) * size_t(height) * kChannels);
        // The pitch 0 means rows without padding, and TJPF_RGBA fills the alpha with 255, so a
        // JPEG passes the blend over white unchanged.
        ok = tjDecompress2(handle, source, static_cast<unsigned long>(data.size()), picture->bytes.data(), width, 0,
                           height, TJPF_RGBA, 0) == 0;
    }
    tjDestroy(handle);
    return ok;
}

bool decode_png(const std::string& data, Rgba* picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
    if (image.width == 0 || image.height == 0 || image.width > kMostSide || image.height > kMostSide) {
        png_image_free(&image);
        return false;
    }
    // The format is set between the two calls: libpng converts whatever the file holds to it, and
    // PNG_IMAGE_SIZE computes the buffer from it.
    image.format = PNG_FORMAT_RGBA;
    picture->width = int(image.width);
    picture->height = int(image.height);
    picture->bytes.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, picture->bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// sinc(x) * sinc(x / 3) in one fraction, cut to zero from 3 on. The early 1.0 avoids 0 / 0 at the
// centre. Between 1 and 2 the value is negative, about -0.135 at 1.5, so a weighted sum can leave
// the range 0 to 255 and is clamped at the end.
double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-9) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = std::numbers::pi * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// One axis of a resampling: `from` samples (stride `step` apart in a row
// of `channels`) into `to`; the kernel widens with the reduction so every
// source pixel counts.
struct Weights {
    // Output sample i is the sum over k of taps[i][k] times source sample first[i] + k.
    std::vector<int> first;
    std::vector<std::vector<float>> taps;
};

// `offset` and `span` give the stretch of the source to use, in source samples. For a 600 x 480
// picture the pass across has offset 60, span 480 and scale 2, so the support is 6 and output 0 is
// centred at 61, reading samples 55 to 67.
Weights weights_for(int from, int to, double offset, double span) {
    Weights w;
    const double scale = span / to;
    const double support = 3.0 * std::max(1.0, scale);
    for (int i = 0; i < to; ++i) {
        const double centre = offset + (i + 0.5) * scale;
        // The clamp is to the whole picture, not to the middle square, so pixels just outside the
        // crop still contribute to its edge.
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(from - 1, int(std::ceil(centre + support)));
        std::vector<float> taps;
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            double weight = lanczos3((s + 0.5 - centre) / std::max(1.0, scale));
            taps.push_back(float(weight));
            sum += weight;
        }
        // Dividing by the sum makes the weights add up to 1, so a flat area keeps its brightness
        // even where the picture's edge cuts the kernel short.
        for (float& t : taps) t = float(t / (sum == 0 ? 1 : sum));
        w.first.push_back(lo);
        w.taps.push_back(std::move(taps));
    }
    return w;
}

// The middle square of the picture (a cover that is not square loses its
// edges rather than being squeezed) at kSide x kSide, RGBA over white
// (transparent parts show as the paper they would be printed on).
std::vector<uint8_t> scaled_square(const Rgba& picture) {
    const int side = JacketPicture::kSide;
    const double span = std::min(picture.width, picture.height);
    const Weights across = weights_for(picture.width, side, (picture.width - span) / 2, span);
    const Weights down = weights_for(picture.height, side, (picture.height - span) / 2, span);
    std::vector<float> rows(size_t(picture.height) * side * 3);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* row = picture.bytes.data() + size_t(y) * size_t(picture.width) * kChannels;
        for (int x = 0; x < side; ++x) {
            float sum[3] = {};
            for (size_t k = 0; k < across.taps[size_t(x)].size(); ++k) {
                const uint8_t* p = row + size_t(across.first[size_t(x)] + int(k)) * kChannels;
                // Blending with white comes before the weighting, so the hidden colour of a
                // transparent pixel cannot tint its neighbours. Alpha 128 over black gives 255 *
                // (1 - 128 / 255) = 127.
                const float alpha = p[3] / 255.0f;
                for (int c = 0; c < 3; ++c) sum[c] += across.taps[size_t(x)][k] * (p[c] * alpha + 255 * (1 - alpha));
            }
            for (int c = 0; c < 3; ++c) rows[(size_t(y) * side + size_t(x)) * 3 + size_t(c)] = sum[c];
        }
    }
    std::vector<uint8_t> out(size_t(side) * side * kChannels);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            float sum[3] = {};
            for (size_t k = 0; k < down.taps[size_t(y)].size(); ++k) {
                const size_t from = (size_t(down.first[size_t(y)] + int(k)) * side + size_t(x)) * 3;
                for (int c = 0; c < 3; ++c) sum[c] += down.taps[size_t(y)][k] * rows[from + size_t(c)];
            }
            uint8_t* p = out.data() + (size_t(y) * side + size_t(x)) * kChannels;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t(std::clamp(std::lround(sum[c]), 0L, 255L));
            p[3] = 255;
        }
    }
    return out;
}

bool quantize(std::vector<uint8_t>& rgba, JacketPicture* jacket) {
    const int side = JacketPicture::kSide;
    if (omp_set_num_threads != nullptr) omp_set_num_threads(1);
    liq_attr* attr = liq_attr_create();
    if (attr == nullptr) return false;
    liq_set_max_colors(attr, JacketPicture::kColors);
    // The image refers to the pixels in `rgba` rather than copying them, so the vector must stay
    // unchanged until liq_image_destroy.
    liq_image* image = liq_image_create_rgba(attr, rgba.data(), side, side, 0);
    liq_result* result = nullptr;
    bool ok = image != nullptr && liq_image_quantize(image, attr, &result) == LIQ_OK;
    if (ok) {
        liq_set_dithering_level(result, 1.0f);
        jacket->pixels.assign(size_t(side) * side, 0);
        ok = liq_write_remapped_image(result, image, jacket->pixels.data(), jacket->pixels.size()) == LIQ_OK;
        // Taken after the remapping, which can still adjust the palette, and copied because it
        // belongs to `result`, destroyed below.
        const liq_palette* palette = liq_get_palette(result);
        jacket->palette.clear();
        for (unsigned i = 0; ok && i < palette->count; ++i) {
            jacket->palette.push_back({palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
        }
    }
    if (result != nullptr) liq_result_destroy(result);
    if (image != nullptr) liq_image_destroy(image);
    liq_attr_destroy(attr);
    return ok;
}

}  // namespace

bool jacket_from_cover(const std::string& bytes, JacketPicture* jacket, std::string* problem) {
    Rgba picture;
    const bool jpeg = bytes.size() > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
    const bool png = bytes.size() > 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1A\n") == 0;
    if (!jpeg && !png) {
        *problem = "the cover is neither JPEG nor PNG";
        return false;
    }
    if (!(jpeg ? decode_jpeg(bytes, &picture) : decode_png(bytes, &picture))) {
        *problem = std::string("the cover's ") + (jpeg ? "JPEG" : "PNG") + " cannot be decoded";
        return false;
    }
    std::vector<uint8_t> square = scaled_square(picture);
    if (!quantize(square, jacket)) {
        *problem = "the cover's colours cannot be reduced";
        return false;
    }
    return true;
}
