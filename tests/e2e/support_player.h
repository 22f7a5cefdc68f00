#pragma once
// The player run headless in a fresh folder on a disc of three one-minute
// silent tracks, with the given files and script; screenshots read back.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "e2e/support_run.h"
#include "test_discs.h"

class PlayerOnSilentDisc : public testing::Test {
protected:
    RunResult run(const std::string& script, std::map<std::string, std::string> files = {}) {
        files["Velcora.ini"] = "GUILOOP=1\r\nCDINFO=10\r\n";
        const std::string disc = make_silent_disc(folder_.path().string(), "disc", 3, 4500);
        return run_program(folder_, {.program = "velcora", .env = {{"VELCORA_CD", disc}}, .files = files,
                                     .script = script});
    }
    IndexedImage shot(const char* name) {
        IndexedImage image;
        std::string error;
        EXPECT_TRUE(read_indexed_png(folder_.path() / name, &image, &error)) << error;
        return image;
    }

    TestFolder folder_;
};
