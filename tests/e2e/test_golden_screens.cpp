// Golden screens: the machine is deterministic on the virtual clock, so the
// same session gives the same screen, pixel for pixel and palette entry for
// palette entry. The manual's screenshots (docs/*.png, made by
// scripts/make-docs.sh) are the player's golden screens; the toolkit demo's
// is tests/golden/guidemo.png. A mismatch leaves NAME-ACTUAL.png in
// build/tests/golden-actual; a deliberate change of the look is committed
// with `make docs` (and, for the demo, VELCORA_UPDATE_GOLDEN=1).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/support_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kActualFolder = fs::path(VELCORA_BUILD_DIR) / "tests" / "golden-actual";

// True when the two images are the same; otherwise keeps the actual one.
bool same_screen(const fs::path& golden, const fs::path& actual, std::string* why) {
    IndexedImage expected, got;
    std::string error;
    if (!read_indexed_png(golden, &expected, &error) || !read_indexed_png(actual, &got, &error)) {
        *why = error;
        return false;
    }
    if (expected.width == got.width && expected.height == got.height && expected.pixels == got.pixels &&
        expected.palette == got.palette) {
        return true;
    }
    fs::create_directories(kActualFolder);
    const fs::path kept = kActualFolder / (golden.stem().string() + "-ACTUAL.png");
    fs::copy_file(actual, kept, fs::copy_options::overwrite_existing);
    *why = golden.string() + " differs from this run's screen, kept as " + kept.string();
    return false;
}

}  // namespace

TEST(GoldenScreens, ThePlayersScenesDrawTheManualsScreenshotsExactly) {
    TestFolder out;
    const std::string command = "sh '" VELCORA_SOURCE_DIR "/scripts/make-docs.sh' '" VELCORA_BUILD_DIR "' '" +
                                out.path().string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(out.path())) {
        if (entry.path().extension() != ".png") continue;
        std::string why;
        EXPECT_TRUE(same_screen(fs::path(VELCORA_SOURCE_DIR) / "docs" / entry.path().filename(), entry.path(), &why))
            << why;
        ++compared;
    }
    EXPECT_GE(compared, 5) << "no disc, playing, edit dialog, programme entry and playing";
}

TEST(GoldenScreens, TheToolkitDemoDrawsItsGoldenScreenExactly) {
    TestFolder folder;
    const RunResult run =
        run_program(folder, {.program = "guidemo", .script = "wait 700\nshot guidemo.png\nkey 27\n"});
    ASSERT_EQ(run.exit_status, 0) << run.describe();
    const fs::path golden = fs::path(VELCORA_SOURCE_DIR) / "tests" / "golden" / "guidemo.png";
    if (std::getenv("VELCORA_UPDATE_GOLDEN") != nullptr) {
        fs::create_directories(golden.parent_path());
        fs::copy_file(folder.path() / "guidemo.png", golden, fs::copy_options::overwrite_existing);
    }
    std::string why;
    EXPECT_TRUE(same_screen(golden, folder.path() / "guidemo.png", &why)) << why;
}
