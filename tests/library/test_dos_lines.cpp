#include "library/dos_lines.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/tok.h"
#include "pc/dosfs.h"
#include "scratch_dir.h"

namespace {

// The values kfgets gives from the file opened in text mode: the reader
// every other text file of the system is read with.
std::vector<std::string> kfgets_values(const char* name) {
    std::vector<std::string> values;
    FILE* file = dos_fopen(name, "r");
    char line[100];
    while (kfgets(line, file) == 0) values.emplace_back(line);
    std::fclose(file);
    return values;
}

std::vector<std::string> buffered_values(const char* name, bool* failed) {
    std::vector<std::string> values;
    FILE* file = dos_fopen(name, "rb");
    DosTextLines lines(file);
    std::string_view line;
    size_t raw;
    while (lines.next(&line, &raw)) values.emplace_back(DosTextLines::value(line));
    *failed = lines.failed();
    std::fclose(file);
    return values;
}

std::string bytes_of(size_t count, char c) { return std::string(count, c); }

}  // namespace

TEST(DosTextLines, ReadsEveryFileAsKfgetsDoes) {
    // The reader's buffer holds 256 KiB: the padded cases put a line end
    // across its edge.
    const size_t edge = 256 * 1024;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"CR LF and lone LF ends", "one\r\ntwo\nthree\r\n"},
        {"empty lines and no final end", "\r\n\r\n\nlast"},
        {"lone CRs stay", "a\rb\r\r\nc\r"},
        {"97, 98 and 99 bytes",
         bytes_of(97, 'a') + "\r\n" + bytes_of(98, 'b') + "\r\n" + bytes_of(99, 'c') + "\r\nx\r\n"},
        {"a 99-byte line with a lone LF", bytes_of(99, 'd') + "\nx"},
        {"250 bytes in one line", bytes_of(250, 'e') + "\r\nend\r\n"},
        {"99 bytes and a final CR at the end", bytes_of(99, 'f') + "\r"},
        {"NUL bytes end a value", std::string("ab\0cd\r\nef\r\n", 11)},
        {"CR LF across the buffer's edge", bytes_of(edge - 1, '\n') + "x\r\ny\r\n"},
        {"a CR LF split by the buffer's edge", bytes_of(edge - 3, '\n') + "ab\r\nz"},
        {"a long line across the buffer's edge", bytes_of(edge - 40, '\n') + bytes_of(300, 'g') + "\r\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_host_file("LINES.TXT", c.bytes);
        bool failed = true;
        EXPECT_EQ(buffered_values("LINES.TXT", &failed), kfgets_values("LINES.TXT")) << c.what;
        EXPECT_FALSE(failed) << c.what;
    }
}

// Passing over lines lands where reading them does: after skip(n) the
// next value is the (n+1)th value read, for every n, and skip fails just
// when the file has no n lines.
TEST(DosTextLines, SkipsLinesAsReadingThemWould) {
    const size_t edge = 256 * 1024;
    std::string mixed;
    for (int i = 0; i < 40; ++i) {
        mixed += "05'07\r\n" + bytes_of(size_t(i) % 7 * 15, 't') + "\r\n" + bytes_of(97 + size_t(i) % 4, 'u') +
                 (i % 3 == 0 ? "\n" : "\r\n");
    }
    std::string every_length;
    for (size_t n = 0; n < 130; ++n) every_length += bytes_of(n, 'k') + (n % 2 ? "\r\n" : "\n");
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short, long and 97 to 100 byte lines, LF and CR LF ends", mixed},
        {"lines of every length up to 129 bytes", every_length},
        {"lone CRs and a final CR", "a\rb\r\r\nc\r\n" + bytes_of(99, 'f') + "\r"},
        {"250 bytes in one line among short ones", "x\r\n" + bytes_of(250, 'e') + "\r\ny\r\n" + mixed + "z"},
        {"lines across the buffer's edge", bytes_of(edge - 3000, '\n') + mixed + every_length},
        {"NUL bytes", std::string("ab\0cd\r\nef\r\n", 11) + mixed},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        write_host_file("LINES.TXT", c.bytes);
        bool failed = true;
        const std::vector<std::string> values = buffered_values("LINES.TXT", &failed);
        for (size_t n = 0; n <= values.size(); ++n) {
            // Of a long run of empty lines only some counts are tried.
            if (values.size() > 1000 && n > 10 && n + 400 < values.size() && n % 97 != 0) continue;
            FILE* file = dos_fopen("LINES.TXT", "rb");
            DosTextLines lines(file);
            std::string_view line;
            size_t raw;
            EXPECT_TRUE(lines.skip(n)) << c.what << ", " << n;
            if (n < values.size()) {
                ASSERT_TRUE(lines.next(&line, &raw)) << c.what << ", " << n;
                EXPECT_EQ(DosTextLines::value(line), values[n]) << c.what << ", " << n;
            } else {
                EXPECT_FALSE(lines.next(&line, &raw)) << c.what << ", " << n;
            }
            std::fclose(file);
        }
        FILE* file = dos_fopen("LINES.TXT", "rb");
        DosTextLines lines(file);
        EXPECT_FALSE(lines.skip(values.size() + 1)) << c.what;
        std::fclose(file);
    }
}

TEST(DosTextLines, ReportsAFileThatCannotBeRead) {
    ScratchDir dir;
    // A folder is no longer opened as an input at all; an open file whose
    // reads fail (here: its descriptor turned into a folder's) stands in.
    std::filesystem::create_directory("FOLDER");
    write_host_file("LINES.TXT", "one\r\n");
    FILE* file = dos_fopen("LINES.TXT", "rb");
    ASSERT_NE(file, nullptr);
    const int folder = open("FOLDER", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dup2(folder, fileno(file)), 0);
    close(folder);
    DosTextLines lines(file);
    std::string_view line;
    size_t raw;
    EXPECT_FALSE(lines.next(&line, &raw));
    EXPECT_TRUE(lines.failed());
    std::fclose(file);
}

TEST(DosTextLines, KeepsTheBytesReadSinceTheMarkAndTellsWhatEachLineTook) {
    ScratchDir dir;
    // Three times the buffer: the marked bytes outgrow it.
    std::string bytes = "first\r\nlone\n";
    while (bytes.size() < 3 * 256 * 1024) bytes += "a line of the library\r\n";
    write_host_file("LINES.TXT", bytes);
    FILE* file = dos_fopen("LINES.TXT", "rb");
    DosTextLines lines(file);
    std::string_view line;
    size_t raw = 0;
    ASSERT_TRUE(lines.next(&line, &raw));
    EXPECT_EQ(raw, 7u);
    lines.mark();
    ASSERT_TRUE(lines.next(&line, &raw));
    EXPECT_EQ(line, "lone");
    EXPECT_EQ(raw, 5u);
    const size_t lone_at = lines.offset_of(line);
    while (lines.next(&line, &raw)) {
    }
    EXPECT_EQ(lines.kept(0, lines.next_offset()), std::string_view(bytes).substr(7));
    EXPECT_EQ(lines.kept(lone_at, 4), "lone");
    std::fclose(file);
}

TEST(DosTextLines, GoesBackToTheMarkAndTellsWhereItIsInTheFile) {
    ScratchDir dir;
    // Twice the buffer: the mark is set after the bytes before it moved out.
    std::string bytes;
    while (bytes.size() < 2 * 256 * 1024) bytes += "a line of the library\r\n";
    const size_t marked_at = bytes.size();
    bytes += "marked\r\nafter\r\n";
    write_host_file("LINES.TXT", bytes);
    FILE* file = dos_fopen("LINES.TXT", "rb");
    DosTextLines lines(file);
    std::string_view line;
    size_t raw;
    do {
        lines.mark();
        ASSERT_TRUE(lines.next(&line, &raw));
    } while (line != "marked");
    EXPECT_EQ(lines.mark_in_file(), marked_at);
    ASSERT_TRUE(lines.next(&line, &raw));
    EXPECT_EQ(line, "after");
    lines.rewind();
    ASSERT_TRUE(lines.next(&line, &raw));
    EXPECT_EQ(line, "marked");
    std::fclose(file);
}

// dos_text_since_mark(n) after n lines read from the mark says whether each
// of them ended with CR LF, held no NUL and was a whole line of the file.
TEST(DosTextLines, TellsLinesAsADosWriterWritesThem) {
    const struct {
        const char* what;
        std::string bytes;
        bool dos;
    } cases[] = {
        {"CR LF lines", "##\r\n" + bytes_of(42, 't') + "\r\n05'07\r\n", true},
        {"a CR LF across a block's edge", bytes_of(62, 'a') + "\r\n" + bytes_of(63, 'b') + "\r\nc\r\n", true},
        {"a lone CR inside a line", "a\rb\r\nc\r\n", true},
        {"empty lines", "\r\n\r\n\r\n", true},
        {"98 bytes", bytes_of(98, 'd') + "\r\nx\r\n", true},
        {"a lone LF", "one\r\ntwo\nthree\r\n", false},
        {"a LF that starts the marked bytes", "\nx\r\n", false},
        {"a lone LF after 63 bytes", bytes_of(63, 'e') + "\nf\r\n", false},
        {"a NUL", std::string("ab\0c\r\nd\r\n", 9), false},
        {"99 bytes: the reader cuts it", bytes_of(99, 'g') + "\r\nx\r\n", false},
        {"250 bytes", "x\r\n" + bytes_of(250, 'h') + "\r\n", false},
    };
    for (const auto& c : cases) {
        for (const size_t before : {size_t(0), size_t(5), size_t(64)}) {
            ScratchDir dir;
            // Lines before and after: the marked bytes sit anywhere in a
            // block, away from the end of the reader's bytes.
            const std::string lead = before == 0 ? "" : bytes_of(before - 2, 'p') + "\r\n";
            write_host_file("LINES.TXT", lead + c.bytes + bytes_of(300, '\n'));
            FILE* file = dos_fopen("LINES.TXT", "rb");
            DosTextLines lines(file);
            std::string_view line;
            size_t raw;
            if (before > 0) {
                ASSERT_TRUE(lines.next(&line, &raw));
            }
            lines.mark();
            size_t count = 0;
            while (lines.next_offset() < c.bytes.size() && lines.next(&line, &raw)) ++count;
            EXPECT_EQ(lines.dos_text_since_mark(count), c.dos) << c.what << ", after " << before;
            EXPECT_FALSE(lines.dos_text_since_mark(count + 1)) << c.what << ", after " << before;
            std::fclose(file);
        }
    }
}
