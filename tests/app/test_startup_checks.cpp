/*
 * Sets up the mouse, the CD drive and the MSCDEX version of each case, runs velcora_driver_checks
 * and compares its verdict and its whole screen text. The mouse, drive and letter go in as
 * environment variables before the machine boots, the version after the drive has booted. Output
 * is captured around the checks alone, so nothing the boot prints can enter the comparison.
 */
#include "app/startup_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pc/cdrom.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "pc/mscdex.h"
#include "pc/mscdex_testing.h"

namespace {

struct Check {
    bool goes_on;
    std::string printed;  // as the terminal shows it
};

Check run_checks(const char* mouse, const char* cd, const char* letter, uint16_t version) {
    setenv("VELCORA_MOUSE", mouse, 1);
    setenv("VELCORA_CD", cd, 1);
    setenv("VELCORA_CDLETTER", letter, 1);
    machine_boot_for_tests();
    cdrom_boot();
    mscdex_set_version(version);
    testing::internal::CaptureStdout();
    bool goes_on = velcora_driver_checks();
    Check check{goes_on, testing::internal::GetCapturedStdout()};
    cdrom_shutdown();
    return check;
}

TEST(DriverChecks, ReportTheExtensionAndTheDrive) {
    // The version word has the major number in its high byte and the minor in its low byte, and
    // both print in decimal: 0x0215 is 2 and 0x15 = 21, hence 2.21.
    const struct {
        const char* letter;
        uint16_t version;
        std::string printed;
    } cases[] = {
        {"D", 0x0215, "MSCDEX version is 2.21\nCD-ROM drive is D\nVelcora 1.1f start\n"},
        {"E", 0x0219, "MSCDEX version is 2.25\nCD-ROM drive is E\nVelcora 1.1f start\n"},
    };
    for (const auto& c : cases) {
        Check check = run_checks("on", "none", c.letter, c.version);
        EXPECT_TRUE(check.goes_on);
        EXPECT_EQ(check.printed, c.printed);
    }
}

TEST(DriverChecks, MissingDriversEndTheProgram) {
    // A drive set to "none" passes the checks; only "off" stands for a missing MSCDEX.
    const struct {
        const char* mouse;
        const char* cd;
        std::string printed;
    } cases[] = {
        {"off", "none", "マウスドライバが組み込まれていません\n"},
        {"on", "off", "MSCDEXが組み込まれていません\n"},
    };
    for (const auto& c : cases) {
        Check check = run_checks(c.mouse, c.cd, "D", 0x0215);
        EXPECT_FALSE(check.goes_on);
        EXPECT_EQ(check.printed, c.printed);
    }
}

}  // namespace
