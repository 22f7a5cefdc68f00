/*
 * Tests the mouse driver, then the CD extension, and stops at the first one missing, so the
 * version and drive lines appear only when both are there.
 */
#include "app/startup_checks.h"

#include "cd/cdplay.h"
#include "pc/bios.h"
#include "pc/grx.h"

namespace {

// "マウスドライバが組み込まれていません"
const char kNoMouseDriver[] =
    "\x83\x7d\x83\x45\x83\x58\x83\x68\x83\x89\x83\x43\x83\x6f\x82\xaa\x91\x67\x82\xdd\x8d\x9e\x82\xdc\x82\xea"
    "\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";
// "MSCDEXが組み込まれていません"
const char kNoExtension[] =
    "MSCDEX\x82\xaa\x91\x67\x82\xdd\x8d\x9e\x82\xdc\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";

constexpr int kNoVersion = 0x0100;

}  // namespace

bool velcora_driver_checks() {
    if (!MouseDetect()) {
        dos_puts(kNoMouseDriver);
        return false;
    }
    int version = CD_GetVer();
    if (version == kNoVersion) {
        dos_puts(kNoExtension);
        return false;
    }
    // The major version sits in the high byte, and 2 * 256 is 512: 0x0217 is 535, printed as 2.23.
    dos_printf("MSCDEX version is 2.%d\n", version - 512);
    dos_printf("CD-ROM drive is %c", 'A' + CD_DrvGet());
    dos_printf("\nVelcora 1.1f start\n");
    return true;
}
