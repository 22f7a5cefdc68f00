// Writes the tables of the program's Shift-JIS (CP932) converter as a C++
// source file (base/cp932_tables.h declares them), read off the C library's
// own CP932 converter when the program is built: what each byte and each
// byte pair decodes to, and what each character of the Basic Multilingual
// Plane encodes to. The program then converts by lookups, with the C
// library's answers, and runs no converter.
//   make_cp932_tables OUTPUT
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cp932_tables.h"

namespace {

// The code point `bytes` decode to as one character; kCp932Invalid when they are
// none, kCp932Lead when they are the start of one.
int32_t decoded(iconv_t decoder, const unsigned char* bytes, size_t count) {
    char in[2] = {char(bytes[0]), count > 1 ? char(bytes[1]) : '\0'};
    unsigned char out[16];
    char* in_next = in;
    char* out_next = reinterpret_cast<char*>(out);
    size_t in_left = count, out_left = sizeof out;
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    const size_t done = iconv(decoder, &in_next, &in_left, &out_next, &out_left);
    if (done == size_t(-1)) return errno == EINVAL && count == 1 ? kCp932Lead : kCp932Invalid;
    if (sizeof out - out_left != 4 || in_left != 0) return kCp932Invalid;
    return int32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
}

// The CP932 code of a code point: one byte, or lead byte * 256 + trail byte;
// kCp932NoCode when CP932 lacks it.
uint32_t encoded(iconv_t encoder, uint32_t code_point) {
    char in[4] = {char(code_point), char(code_point >> 8), char(code_point >> 16), char(code_point >> 24)};
    unsigned char out[8];
    char* in_next = in;
    char* out_next = reinterpret_cast<char*>(out);
    size_t in_left = sizeof in, out_left = sizeof out;
    iconv(encoder, nullptr, nullptr, nullptr, nullptr);
    if (iconv(encoder, &in_next, &in_left, &out_next, &out_left) == size_t(-1)) return kCp932NoCode;
    const size_t bytes = sizeof out - out_left;
    if (bytes == 1) return out[0];
    if (bytes == 2) return uint32_t(out[0]) << 8 | out[1];
    return kCp932NoCode;
}

void write_table(FILE* file, const char* declaration, const std::vector<int64_t>& values) {
    std::fprintf(file, "%s = {", declaration);
    for (size_t i = 0; i < values.size(); ++i) {
        std::fprintf(file, "%s%lld,", i % 16 == 0 ? "\n" : "", static_cast<long long>(values[i]));
    }
    std::fprintf(file, "\n};\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cp932_tables OUTPUT\n");
        return 2;
    }
    iconv_t decoder = iconv_open("UTF-32LE", "CP932");
    iconv_t encoder = iconv_open("CP932", "UTF-32LE");
    if (decoder == reinterpret_cast<iconv_t>(-1) || encoder == reinterpret_cast<iconv_t>(-1)) {
        std::fprintf(stderr, "make_cp932_tables: the C library has no CP932 converter\n");
        return 1;
    }
    std::vector<int64_t> single(256), pairs(256 * 256, 0), codes(0x10000, kCp932NoCode);
    for (int byte = 0; byte < 256; ++byte) {
        const unsigned char b[1] = {static_cast<unsigned char>(byte)};
        single[byte] = decoded(decoder, b, 1);
        if (single[byte] != kCp932Lead) continue;
        for (int trail = 0; trail < 256; ++trail) {
            const unsigned char pair[2] = {static_cast<unsigned char>(byte), static_cast<unsigned char>(trail)};
            const int32_t code_point = decoded(decoder, pair, 2);
            pairs[byte * 256 + trail] = code_point > 0 ? code_point : 0;
        }
    }
    for (uint32_t code_point = 0; code_point < 0x10000; ++code_point) {
        if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;  // no characters
        codes[code_point] = encoded(encoder, code_point);
    }
    iconv_close(decoder);
    iconv_close(encoder);
    // Written aside and renamed, so a build cut short leaves no half table.
    const std::string aside = std::string(argv[1]) + ".new";
    FILE* file = std::fopen(aside.c_str(), "w");
    if (file == nullptr) {
        std::perror(aside.c_str());
        return 1;
    }
    std::fprintf(file, "// Made by make_cp932_tables from the C library's CP932 converter.\n");
    std::fprintf(file, "#include \"base/cp932_tables.h\"\n");
    write_table(file, "const int32_t kCp932Single[256]", single);
    write_table(file, "const uint16_t kCp932Pairs[256 * 256]", pairs);
    write_table(file, "const uint16_t kCp932Codes[0x10000]", codes);
    if (std::fclose(file) != 0 || std::rename(aside.c_str(), argv[1]) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
