// CUE sheets with the files they name. The input is the sheet, then each
// file as a line "@@ NAME" followed by its bytes, up to the next such line:
//   FILE "a.bin" BINARY ... \n@@ a.bin\n<bytes>\n@@ b.wav\n<bytes>
// The sheet is opened as the drive opens it, and sectors are read at the
// start and end of every track and around the lead-out.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_disc.h"
#include "media/disc_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    enter_private_folder();
    std::error_code ignored;
    std::filesystem::remove_all("sheet", ignored);
    std::filesystem::create_directory("sheet");
    const std::string_view input = input_text(data, size);
    const size_t mark = input.find(kFileMark);
    write_input_file("sheet/disc.cue", input.substr(0, mark));
    if (mark != std::string_view::npos) write_named_files("sheet", input.substr(mark + kFileMark.size()));

    std::vector<std::string> problems;
    const std::unique_ptr<DiscSource> disc = open_disc_image("sheet/disc.cue", &problems);
    check_disc(disc.get(), problems);
    return 0;
}
