#include "base/tok.h"

#include <cstring>

#include "pc/bios.h"
#include "pc/dosfs.h"

TokEntry tokpal[kTokEntries];
int32_t maxtokpal = 0;

namespace {

bool is_lead_byte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Copies a text into a field, cut at the field's 19 bytes: the file may hold
// longer keys and values, and the cut keeps every entry terminated.
void store_field(char (&field)[kTokFieldBytes], const char* text) {
    const size_t length = strnlen(text, kTokFieldBytes - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

}  // namespace

void tokread() {
    FILE* file = dos_fopen("Velcora.ini", "r");
    if (file == nullptr) {
        dos_puts("ini file not found");
        return;
    }
    char line[kLineBytes];
    while (kfgets(line, file) == 0) TokSetup(line);
    fclose(file);
}

void TokSetup(char* line) {
    kStrCutSpace(line);
    if (line[0] == '\0') return;
    const int k = toks(line);
    // A line without "=" is taken as its key with an empty value.
    char* value = line + k;
    if (*value == '=') ++value;
    line[k] = '\0';
    touppers(line);
    kStrCutSb(line);
    if (std::strcmp(line, "REM") == 0) return;
    kStrCutSpace(value);
    kStrCutSb(value);
    // The table has room for 20 entries; later lines are ignored.
    if (maxtokpal >= kTokEntries) return;
    store_field(tokpal[maxtokpal].key, line);
    store_field(tokpal[maxtokpal].value, value);
    ++maxtokpal;
}

int TokGet(const char* name, char* dst) {
    // A name longer than a key's field matches no entry. Read at every pass
    // of the event loop (the level meter's switch): no allocation here.
    char wanted[kTokFieldBytes];
    const size_t length = strnlen(name, kTokFieldBytes);
    if (length == kTokFieldBytes) return maxtokpal;
    std::memcpy(wanted, name, length + 1);
    touppers(wanted);
    // Every entry is looked at, so the last occurrence of a key wins.
    for (int32_t i = 0; i < maxtokpal; ++i) {
        if (std::strcmp(wanted, tokpal[i].key) == 0) std::memcpy(dst, tokpal[i].value, std::strlen(tokpal[i].value) + 1);
    }
    return maxtokpal;
}

void kStrCutSpace(char* text) {
    size_t spaces = 0;
    while (text[spaces] == ' ') ++spaces;
    if (spaces > 0) std::memmove(text, text + spaces, std::strlen(text + spaces) + 1);
}

void kStrCutSb(char* text) {
    if (char* space = std::strchr(text, ' ')) *space = '\0';
}

int toks(const char* text) {
    const char* equals = std::strchr(text, '=');
    return static_cast<int>(equals != nullptr ? equals - text : std::strlen(text));
}

int kfgets(char* buffer, FILE* file) {
    char line[kLineBytes];
    if (std::fgets(line, kLineBytes, file) == nullptr) return -1;
    const size_t length = std::strlen(line);
    if (length > 0 && line[length - 1] == '\n') line[length - 1] = '\0';
    std::memcpy(buffer, line, std::strlen(line) + 1);
    return 0;
}

void touppers(char* text) {
    const size_t length = std::strlen(text);
    for (size_t i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (is_lead_byte(c)) {
            i += 2;  // the trail byte may look like a letter; it stays
            continue;
        }
        if (c >= 'a' && c <= 'z') text[i] = static_cast<char>(c - 'a' + 'A');
        ++i;
    }
}
