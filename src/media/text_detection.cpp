/*
 * Turns text of unknown encoding into UTF-8 by letting uchardet guess and iconv prove the guess.
 * Short texts are joined before detection, since more bytes make a better guess, and are then
 * converted one by one. A conversion counts only if it takes the whole input, and on failure the
 * callers fall back on another reading or leave the text as it was. The three public functions
 * differ in what they start from: raw bytes, text already misread as Latin-1, or a whole LRC file.
 */
#include "media/text_detection.h"

#include <iconv.h>
#include <uchardet/uchardet.h>

#include <cstring>

#include "base/text_encoding.h"

namespace {

// uchardet's name of an encoding, as iconv takes it: the Microsoft code
// pages that are supersets of the standards uchardet names.
std::string iconv_name(const std::string& found) {
    // Real files often use characters the plain standard lacks, which strict_convert would refuse.
    if (found == "SHIFT_JIS") return "CP932";
    if (found == "EUC-KR") return "CP949";
    if (found == "GB2312") return "GB18030";
    return found;
}

std::string detect(const std::string& bytes) {
    uchardet_t detector = uchardet_new();
    if (detector == nullptr) return {};
    std::string found;
    if (uchardet_handle_data(detector, bytes.data(), bytes.size()) == 0) {
        uchardet_data_end(detector);
        const char* charset = uchardet_get_charset(detector);
        // The name belongs to the detector, so it is copied before the delete.
        if (charset != nullptr) found = charset;
    }
    uchardet_delete(detector);
    // An empty result means there is nothing to convert from: either no guess, or plain ASCII.
    return found == "ASCII" ? std::string() : iconv_name(found);
}

// The whole text from `charset`, or false at the first byte it does not take.
bool strict_convert(const std::string& bytes, const std::string& charset, std::string* utf8) {
    iconv_t converter = iconv_open("UTF-8", charset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    // Four output bytes for each input byte, plus a little: 10 bytes get 56. Should that still run
    // out, iconv fails and so does the conversion.
    std::string out(4 * bytes.size() + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char* at = out.data();
    size_t out_left = out.size();
    const bool whole = iconv(converter, &in, &in_left, &at, &out_left) != size_t(-1) && in_left == 0;
    iconv_close(converter);
    if (whole) utf8->assign(out.data(), size_t(at - out.data()));
    return whole;
}

// Ends each text with a newline, which texts_to_utf8 relies on to split the decoded whole again.
std::string joined(const std::vector<std::string>& texts) {
    std::string all;
    for (const std::string& text : texts) all += text + "\n";
    return all;
}

// Each text from `charset`; false unless every one converts whole.
bool convert_all(const std::vector<std::string>& texts, const std::string& charset, std::vector<std::string>* utf8) {
    utf8->clear();
    for (const std::string& text : texts) {
        std::string converted;
        if (!strict_convert(text, charset, &converted)) return false;
        utf8->push_back(converted);
    }
    return true;
}

// The Latin-1 bytes of a UTF-8 text, or false when it holds a character
// above U+00FF.
bool latin1_bytes_of(const std::string& utf8, std::string* bytes) {
    bytes->clear();
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Lead bytes C2 and C3 cover U+0080 to U+00FF: C3 A9 gives (3 << 6) | 29 hex, which is the
        // byte E9.
        if (c < 0x80) {
            *bytes += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            *bytes += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

bool has_high_byte(const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> texts_to_utf8(const std::vector<std::string>& texts) {
    const std::string all = joined(texts);
    if (valid_utf8(all)) return texts;
    const std::string charset = detect(all);
    std::vector<std::string> utf8;
    if (!charset.empty() && convert_all(texts, charset, &utf8)) return utf8;
    // The old reading, of all texts together: CP932 when all of them
    // decode as CP932, else Latin-1.
    const std::string decoded = unknown_text_to_utf8(all);
    utf8.clear();
    size_t at = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const size_t end = decoded.find('\n', at);
        // One line is taken for each text, so an empty text comes back as an empty string in its
        // own place.
        utf8.push_back(decoded.substr(at, end - at));
        at = end + 1;
    }
    return utf8;
}

void retell_latin1_texts(DiscTexts* texts) {
    // These pointers reach into *texts, so track_titles must not lose entries before the last loop
    // writes through them.
    std::vector<std::string*> all{&texts->title, &texts->performer};
    for (auto& [track, title] : texts->track_titles) all.push_back(&title);
    std::vector<std::string> bytes;
    for (const std::string* text : all) {
        std::string latin1;
        if (!latin1_bytes_of(*text, &latin1)) return;
        bytes.push_back(latin1);
    }
    // With ASCII alone, a retelling has nothing to correct.
    if (!has_high_byte(joined(bytes))) return;
    const std::string charset = detect(joined(bytes));
    if (charset.empty()) return;
    std::vector<std::string> utf8;
    if (!convert_all(bytes, charset, &utf8)) return;
    // Written only after every text has converted, so a disc is never left half retold. The CP1251
    // byte CF, misread as U+00CF, becomes U+041F here.
    for (size_t i = 0; i < all.size(); ++i) *all[i] = utf8[i];
}

std::string lrc_bytes_for_system(const std::string& bytes) {
    if (valid_utf8(bytes)) return bytes;
    const std::string charset = detect(bytes);
    std::string utf8;
    // The test is for CP932 because detect has already renamed SHIFT_JIS.
    if (charset.empty() || charset == "CP932" || !strict_convert(bytes, charset, &utf8)) return bytes;
    return utf8;
}
