/*
 * Checks the layer that lets a program open, measure, rename and remove host files by DOS names
 * and in DOS text format. Names go through dosfs_host_path, which turns a DOS path into a host
 * path by looking at what is on disk; text streams turn LF into CR LF on the way out and back on
 * the way in. The tests work in a ScratchDir, which has to exist before the first file is written,
 * and compare the streams with the raw bytes the host sees.
 */
#include "pc/dosfs.h"
#include "pc/dosfs_testing.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"

namespace {

// Gives the expected text without using the code under test. The search goes on after the LF that
// moved into the CR's place, so "\r\r\n" becomes "\r\n" and is not shortened a second time.
std::string replace_crlf(std::string text) {
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 1)) text.erase(at, 1);
    return text;
}

// The result may pass the wanted size by part of a unit, because units are not cut.
std::string repeated(const std::string& prefix, const std::string& unit, size_t bytes) {
    std::string text = prefix;
    while (text.size() < bytes) text += unit;
    return text;
}

// Reads a text stream one byte per call of the stream's reader: every CR
// then sits at the end of a read.
std::string read_unbuffered(FILE* file) {
    // setvbuf has to come before the first read of the stream. A reader that is asked for one byte
    // and finds a CR must look further before it can answer.
    setvbuf(file, nullptr, _IONBF, 0);
    std::string bytes;
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    return bytes;
}

std::vector<std::string> directory_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    // The directory iterator gives names in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DosFs, TextWriteStoresCrLfAndReadsBackAsLf) {
    ScratchDir dir;
    const std::string text = "one\ntwo\n\nthree";
    FILE* out = dos_fopen("OUT.TXT", "w");
    ASSERT_NE(out, nullptr);
    // The last line has no LF, so the checks below also show that no line end is added for it.
    std::fputs(text.c_str(), out);
    ASSERT_EQ(std::fclose(out), 0);
    EXPECT_EQ(read_host_file("OUT.TXT"), "one\r\ntwo\r\n\r\nthree");

    FILE* binary = dos_fopen("OUT.TXT", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(read_stream(binary), "one\r\ntwo\r\n\r\nthree");
    std::fclose(binary);

    // Opened in lower case although the file was created as OUT.TXT.
    FILE* in = dos_fopen("out.txt", "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(read_stream(in), text);
    std::fclose(in);

    FILE* append = dos_fopen("OUT.TXT", "a");
    ASSERT_NE(append, nullptr);
    setvbuf(append, nullptr, _IONBF, 0);  // one write per byte: the LF alone
    std::fputs("\nfour\n", append);
    std::fclose(append);
    EXPECT_EQ(read_host_file("OUT.TXT"), "one\r\ntwo\r\n\r\nthree\r\nfour\r\n");
}

TEST(DosFs, TextReadTurnsOnlyCrLfIntoLf) {
    struct Case {
        std::string raw;
        std::string expected;
    };
    std::vector<Case> cases = {
        {"a\r\nb", "a\nb"},   {"a\nb", "a\nb"},         {"a\rb", "a\rb"},   {"end\r", "end\r"},
        {"\r\r\n", "\r\n"},   {"\r\n\r\n", "\n\n"},     {"\n\r", "\n\r"},   {"", ""},
    };
    // Long files put a CR at every position once, so one ends each buffer
    // the reader fills, whatever its size.
    for (const std::string prefix : {"", "x"}) {
        // The bare pair puts its CRs at even offsets and the "x" prefix moves them to odd ones.
        // The other units test a CR before an ordinary byte and a CR before a CR LF pair.
        for (const std::string unit : {"\r\n", "\rx", "\r\r\n"}) {
            const std::string raw = repeated(prefix, unit, 40000);
            cases.push_back({raw, replace_crlf(raw)});
        }
    }
    ScratchDir dir;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        write_host_file("in.txt", cases[i].raw);
        FILE* buffered = dos_fopen("IN.TXT", "r");
        ASSERT_NE(buffered, nullptr);
        EXPECT_EQ(read_stream(buffered), cases[i].expected);
        std::fclose(buffered);
        FILE* unbuffered = dos_fopen("IN.TXT", "r");
        ASSERT_NE(unbuffered, nullptr);
        EXPECT_EQ(read_unbuffered(unbuffered), cases[i].expected);
        std::fclose(unbuffered);
    }
}

TEST(DosFs, TextStreamRefusesToSeekButFlushesAndCloses) {
    ScratchDir dir;
    FILE* out = dos_fopen("LOG.TXT", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("a\n", out);
    // The refused seek must neither lose nor repeat the "a" line already written, and the stream
    // must stay usable for the next one.
    EXPECT_EQ(std::fseek(out, 0, SEEK_SET), -1);
    std::fputs("b\n", out);
    EXPECT_EQ(std::fflush(out), 0);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(read_host_file("LOG.TXT"), "a\r\nb\r\n");

    FILE* in = dos_fopen("LOG.TXT", "r");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fgetc(in), 'a');  // the rest now waits in the read-ahead
    EXPECT_EQ(std::fseek(in, 0, SEEK_SET), -1);
    EXPECT_EQ(std::ftell(in), -1);
    // Flushing or closing an input stream with unread bytes may try to move the file position
    // back; the refusal to seek must not surface as an error here.
    EXPECT_EQ(std::fflush(in), 0);
    EXPECT_EQ(std::fclose(in), 0);
}

TEST(DosFs, HostPathMatchesNamesWithoutRegardToCase) {
    ScratchDir dir;
    std::filesystem::create_directories("wrd");
    std::filesystem::create_directories("bmp");
    write_host_file("wrd/song.wrd", "");
    write_host_file("A.TXT", "");
    // Two names that differ only in case need a host file system that tells them apart.
    write_host_file("a.txt", "");
    write_host_file("\x82\x41.txt", "");  // a Shift-JIS name whose trail byte is "A"
    const struct {
        const char* dos;
        const char* host;
    } cases[] = {
        {"WRD\\SONG.WRD", "wrd/song.wrd"},
        {"Wrd/Song.Wrd", "wrd/song.wrd"},
        {"\\WRD\\SONG.WRD", "wrd/song.wrd"},
        {".\\wrd\\..\\WRD\\SONG.WRD", "./wrd/../wrd/song.wrd"},
        {"a.txt", "a.txt"},                       // the exact name first
        {"a.TXT", "A.TXT"},                       // else the first variant in byte order
        {"WRD\\NEW.WRD", "wrd/NEW.WRD"},          // a new name keeps its spelling
        {"PIC\\X.BMP", "PIC/X.BMP"},              // so does everything below a missing folder
        {"WRD\\", "wrd/"},
        {"bmp\\\x95\x5c.BMP", "bmp/\x95\x5c.BMP"},  // a trail byte 5Ch is no separator
        {"\x82\x41.TXT", "\x82\x41.txt"},
        {"\x82\x61.TXT", "\x82\x61.TXT"},         // trail bytes are not letters
        {"/tmp/Host/Path", "/tmp/Host/Path"},     // host paths pass through
    };
    // There is no failure result: a name that is not found still comes back as a host path, so a
    // caller can create the file under it.
    for (const auto& c : cases) EXPECT_EQ(dosfs_host_path(c.dos), c.host) << c.dos;
}

TEST(DosFs, AShiftJisNameIsFoundUnderItsUtf8NameWhenNotStoredSo) {
    ScratchDir dir;
    std::filesystem::create_directories("bmp");
    std::filesystem::create_directories("wrd");
    // The literal is split because a hex escape takes in as many hex digits as follow, and the "a"
    // of the name would count as one.
    write_host_file("bmp/\xE7\xB5\xB5" "a.bmp", "");  // 絵a.bmp in UTF-8
    write_host_file("wrd/\xE6\xAD\x8C.wrd", "");           // 歌.wrd in UTF-8
    // For wrd\歌.wrd the UTF-8 file fits the case exactly, yet this one has to win: the stored
    // bytes are tried without regard to case before the UTF-8 name is.
    write_host_file("wrd/\x89\xCC.WRD", "");                // 歌.WRD as Shift-JIS bytes too
    const struct {
        const char* dos;
        const char* host;
    } cases[] = {
        {"bmp\\\x8A\x47" "A.BMP", "bmp/\xE7\xB5\xB5" "a.bmp"},  // without regard to case
        {"WRD\\\x89\xCC.WRD", "wrd/\x89\xCC.WRD"},               // the name as stored first
        {"wrd\\\x89\xCC.wrd", "wrd/\x89\xCC.WRD"},
        {"bmp\\\x8A\x48.BMP", "bmp/\x8A\x48.BMP"},               // neither: the spelling stays
        {"bmp\\\xFF\xFF.BMP", "bmp/\xFF\xFF.BMP"},               // not Shift-JIS at all
    };
    for (const auto& c : cases) EXPECT_EQ(dosfs_host_path(c.dos), c.host) << c.dos;
}

TEST(DosFs, OnlyARegularFileIsOpenedForReading) {
    ScratchDir dir;
    // A plain open of a FIFO for reading waits until a writer comes, so an opener that did this
    // would hang the test instead of failing it.
    ASSERT_EQ(mkfifo("FIFO.TXT", 0600), 0);
    std::filesystem::create_directory("FOLDER");
    for (const char* name : {"FIFO.TXT", "FOLDER", "/dev/zero"}) {
        for (const char* mode : {"r", "rb"}) {
            // Cleared so that the ENOENT checked below comes from this call and not from an
            // earlier one.
            errno = 0;
            EXPECT_EQ(dos_fopen(name, mode), nullptr) << name << " " << mode;
            EXPECT_EQ(errno, ENOENT) << name << ": taken as missing";
        }
    }
    write_host_file("FILE.TXT", "text\r\n");
    FILE* file = dos_fopen("FILE.TXT", "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fcntl(fileno(file), F_GETFL) & O_NONBLOCK, 0) << "reads of a file wait as usual";
    char line[16] = "";
    EXPECT_STREQ(std::fgets(line, sizeof line, file), "text\r\n");
    std::fclose(file);
    // Writing is not refused: a device as an output is the user's choice.
    FILE* out = dos_fopen("/dev/null", "wb");
    EXPECT_NE(out, nullptr);
    // EXPECT_NE lets the test go on after a failure, and fclose must not be given a null pointer.
    if (out) std::fclose(out);
}

TEST(DosFs, OpensAndCreatesFilesThroughDosNames) {
    ScratchDir dir;
    std::filesystem::create_directories("wrd");
    write_host_file("wrd/song.wrd", "lyrics");
    FILE* in = dos_fopen("WRD\\SONG.WRD", "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(read_stream(in), "lyrics");
    std::fclose(in);
    EXPECT_TRUE(dos_exists("WRD\\SONG.WRD"));
    EXPECT_FALSE(dos_exists("WRD\\OTHER.WRD"));

    FILE* out = dos_fopen("WRD\\NEW.WRD", "w");
    ASSERT_NE(out, nullptr);
    std::fclose(out);
    // Asks the host directly, so the spelling on disk is checked as well; dos_exists would accept
    // another case.
    EXPECT_TRUE(std::filesystem::exists("wrd/NEW.WRD"));
    EXPECT_EQ(dos_fopen("PIC\\NONE.BMP", "r"), nullptr);
    // Creating a file does not create its missing folder, so writing fails here just as reading
    // does.
    EXPECT_EQ(dos_fopen("PIC\\NONE.BMP", "wb"), nullptr);
}

TEST(DosFs, FileLengthCountsTheBytesOnDisk) {
    ScratchDir dir;
    write_host_file("data.bin", std::string(1234, '\x5a'));
    FILE* binary = dos_fopen("DATA.BIN", "rb");
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(dos_filelength(binary), 1234);
    std::fclose(binary);

    FILE* out = dos_fopen("LINES.TXT", "w");
    ASSERT_NE(out, nullptr);
    std::fputs("ab\ncd\n", out);
    // The length is that of the file on disk, so text still in the stream's buffer would not be
    // counted. The 6 characters hold two LFs, which makes 8 bytes.
    std::fflush(out);
    EXPECT_EQ(dos_filelength(out), 8);  // each LF went out as CR LF
    std::fclose(out);

    FILE* in = dos_fopen("LINES.TXT", "r");
    ASSERT_NE(in, nullptr);
    // The length stays 8 although a text reader gets 6 characters: it is an upper bound for the
    // text, not its size.
    EXPECT_EQ(dos_filelength(in), 8);
    std::fclose(in);
}

TEST(DosFs, RenameReplacesTheFileWhateverItsCaseOnDisk) {
    ScratchDir dir;
    write_host_file("tond.cdl", "old");
    FILE* work = dos_fopen("TONDBAK.CDL", "w");
    ASSERT_NE(work, nullptr);
    std::fputs("new\n", work);
    std::fclose(work);
    // The target is on disk as tond.cdl. A rename to the literal name would leave the old file
    // beside a new TOND.CDL, so the target has to be resolved first.
    ASSERT_EQ(dos_rename("TONDBAK.CDL", "TOND.CDL"), 0);
    // The single entry shows that the work file is gone and that the replaced file kept its
    // spelling.
    EXPECT_EQ(directory_names(), std::vector<std::string>{"tond.cdl"});
    EXPECT_EQ(read_host_file("tond.cdl"), "new\r\n");

    EXPECT_EQ(dos_remove("TOND.CDL"), 0);
    EXPECT_FALSE(dos_exists("TOND.CDL"));
    // Removing a name that no longer exists has to report failure.
    EXPECT_NE(dos_remove("TOND.CDL"), 0);
}
