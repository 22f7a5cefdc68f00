// Texts in the code pages rippers and taggers write, told from all of a
// disc's texts at once and read as UTF-8.
#include "media/text_detection.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "base/text_encoding.h"

namespace {

// The UTF-8 text in `charset`, as a ripper on such a system wrote it.
std::string encoded(const std::string& utf8, const char* charset) {
    iconv_t converter = iconv_open(charset, "UTF-8");
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size(), out_left = out.size();
    char* at = out.data();
    EXPECT_NE(iconv(converter, &in, &in_left, &at, &out_left), size_t(-1)) << charset;
    iconv_close(converter);
    out.resize(size_t(at - out.data()));
    return out;
}

std::vector<std::string> encoded(const std::vector<std::string>& utf8, const char* charset) {
    std::vector<std::string> texts;
    for (const std::string& text : utf8) texts.push_back(encoded(text, charset));
    return texts;
}

struct CodePageCase {
    const char* charset;
    std::vector<std::string> utf8;
};

const CodePageCase kCodePages[] = {
    {"CP1251", {"Кино", "Виктор Цой", "Группа крови", "Звезда по имени Солнце"}},
    {"GBK", {"七里香", "周杰伦", "我的地盘", "借口"}},
    {"BIG5", {"周杰倫", "七里香", "我的地盤", "晴天"}},
    {"EUC-KR", {"아이유", "좋은 날", "너랑 나", "밤편지"}},
    {"CP1252", {"Café del Mar", "Señor – “Quote”", "Ça va"}},
    {"CP932", {"宇多田ヒカル", "First Love", "花束を君に"}},
    {"UTF-8", {"Кино", "七里香"}},
};

TEST(TextDetection, EachCodePageIsToldFromAllTheTexts) {
    for (const CodePageCase& c : kCodePages) {
        EXPECT_EQ(texts_to_utf8(encoded(c.utf8, c.charset)), c.utf8) << c.charset;
    }
}

// An ID3 tag or a drive's CD-Text that said Latin-1 of CP1251 bytes: read
// again; a disc with a character beyond Latin-1 in it was read right.
TEST(TextDetection, Latin1ThatWasAnotherCodePageIsToldAgain) {
    const std::vector<std::string> cyrillic = kCodePages[0].utf8;
    auto as_latin1 = latin1_to_utf8;
    DiscTexts texts;
    texts.title = as_latin1(encoded(cyrillic[0], "CP1251"));
    texts.performer = as_latin1(encoded(cyrillic[1], "CP1251"));
    texts.track_titles = {{1, as_latin1(encoded(cyrillic[2], "CP1251"))}, {2, as_latin1(encoded(cyrillic[3], "CP1251"))}};
    DiscTexts told = texts;
    retell_latin1_texts(&told);
    EXPECT_EQ(told.title, cyrillic[0]);
    EXPECT_EQ(told.performer, cyrillic[1]);
    EXPECT_EQ(told.track_titles.at(2), cyrillic[3]);

    DiscTexts mixed = texts;
    mixed.track_titles[3] = "七里香";
    retell_latin1_texts(&mixed);
    EXPECT_EQ(mixed.title, texts.title);

    DiscTexts french;
    french.title = "Café crème";
    retell_latin1_texts(&french);
    EXPECT_EQ(french.title, "Café crème");
}

// LRC files: Shift-JIS stays the system's own, UTF-8 stays, another code
// page becomes UTF-8.
TEST(TextDetection, LrcInAnotherCodePageBecomesUtf8) {
    const std::string lyrics = "[00:01.00]Группа крови\n[00:05.00]Кино\n[00:09.00]Звезда по имени Солнце\n";
    EXPECT_EQ(lrc_bytes_for_system(encoded(lyrics, "CP1251")), lyrics);
    EXPECT_EQ(lrc_bytes_for_system(lyrics), lyrics);
    const std::string japanese = encoded("[00:01.00]花束を君に\n[00:04.00]宇多田ヒカル\n", "CP932");
    EXPECT_EQ(lrc_bytes_for_system(japanese), japanese);
}

}  // namespace
