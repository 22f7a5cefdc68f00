// The jacket picture as the desktop's media widgets get it: a PNG of the
// disc's 8-bit BMP in the user's cache folder, or nothing.
#include "desktop/jacket_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/support_run.h"
#include "library/picture_files.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// Varies along both axes, so swapped, shifted or flipped pixels show up: column 5 of row 2 is 5 /
// 3 + 2 = 3. Row 0 is the first row stored in the BMP, which is the bottom of the picture.
uint8_t stripes(int column, int row) { return uint8_t((column / 3 + row) % 256); }

// A failed ASSERT here leaves only this helper; the calling test goes on.
void write(const fs::path& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

class JacketArt : public testing::Test {
protected:
    // Runs before each test, so the relative XDG_CACHE_HOME that one test sets does not leak into
    // the next.
    void SetUp() override {
        setenv("HOME", fs::current_path().c_str(), 1);
        setenv("XDG_CACHE_HOME", (fs::current_path() / "cache").c_str(), 1);
    }
    ScratchDir dir_;
};

}  // namespace

TEST_F(JacketArt, APictureBecomesAPngOfItsPixelsAndColours) {
    const std::string bmp = bmp_bytes(37, 20, ramp_colors(), stripes);  // rows padded to 40 bytes
    write("pic.bmp", bmp);
    const std::string url = jacket_art_url((fs::current_path() / "pic.bmp").string());
    const std::string folder = "file://" + (fs::current_path() / "cache/velcora/").string();
    ASSERT_EQ(url.substr(0, folder.size()), folder);
    IndexedImage png;
    std::string error;
    ASSERT_TRUE(read_indexed_png(url.substr(7), &png, &error)) << error;
    ASSERT_EQ(png.width, 37);
    ASSERT_EQ(png.height, 20);
    for (int y = 0; y < 20; ++y) {
        // BMP rows run bottom up and PNG rows top down, so PNG row 0 must hold stripes row 19.
        for (int x = 0; x < 37; ++x) ASSERT_EQ(png.at(x, y), stripes(x, 19 - y)) << x << "," << y;
    }
    // BMP stores a colour blue first. The three channels differ at entry 200, so a red and blue
    // mix-up would fail here.
    EXPECT_EQ(png.palette.at(200), (std::array<uint8_t, 3>{200, 55, 128}));
    EXPECT_EQ(jacket_art_url((fs::current_path() / "pic.bmp").string()), url) << "the same picture, the same file";

    // Another picture has another name; the one before is removed.
    write("other.bmp", bmp_bytes(8, 8, ramp_colors(), [](int, int) { return uint8_t(7); }));
    const std::string other = jacket_art_url((fs::current_path() / "other.bmp").string());
    EXPECT_NE(other, url);
    EXPECT_TRUE(fs::exists(other.substr(7)));
    EXPECT_FALSE(fs::exists(url.substr(7)));
}

TEST_F(JacketArt, WhatIsNoUncompressedEightBitPictureGivesNone) {
    const std::string good = bmp_bytes(16, 16, ramp_colors(), stripes);
    std::string deep = good, packed = good, huge = good;
    // Offsets count from the start of the file: width at 18, bits a pixel at 28, compression at
    // 30. Each copy spoils one field of a good picture.
    put_u16(&deep, 28, 24);
    put_u32(&packed, 30, 1);  // RLE8
    put_u32(&huge, 18, 100000);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"24 bits a pixel", deep},
        {"run-length packed", packed},
        {"rows beyond the file", good.substr(0, good.size() - 1)},
        {"a width beyond any jacket", huge},
        {"a header only", good.substr(0, 54)},
        {"no BMP at all", "GIF89a"},
    };
    for (const auto& c : cases) {
        // Opening with "wb" empties the file first, so a short case keeps no tail of the longer
        // one before it.
        write("bad.bmp", c.bytes);
        EXPECT_EQ(jacket_art_url((fs::current_path() / "bad.bmp").string()), "") << c.what;
    }
    EXPECT_EQ(jacket_art_url((fs::current_path() / "missing.bmp").string()), "");
    // A refused picture may leave the cache folder missing or empty, but no file in it. is_empty
    // throws on a missing path, hence the exists check first.
    EXPECT_FALSE(fs::exists("cache/velcora") && !fs::is_empty("cache/velcora"));
}

TEST_F(JacketArt, WithoutAnAbsoluteCacheHomeTheCacheIsUnderHome) {
    // The XDG rules have a relative path ignored, so the cache falls back to .cache under the HOME
    // from SetUp.
    setenv("XDG_CACHE_HOME", "relative/cache", 1);
    write("pic.bmp", bmp_bytes(4, 4, ramp_colors(), stripes));
    const std::string url = jacket_art_url((fs::current_path() / "pic.bmp").string());
    const std::string folder = "file://" + (fs::current_path() / ".cache/velcora/").string();
    EXPECT_EQ(url.substr(0, folder.size()), folder);
}
