/*
 * Turns a disc's texts into Shift-JIS through the encoder the caller supplies. One Converter
 * serves the whole disc: each call cleans and encodes one text and adds to a shared count of
 * characters the encoder lacks. tell_lacking therefore has to run after the last text, so that one
 * line reports the sum.
 */
#include "media/disc_texts.h"

#include "base/text_encoding.h"


namespace {

constexpr const char* kBlanks = " \t\r\n";

class Converter {
public:
    Converter(const std::string& name, SjisEncoder encode, std::vector<std::string>* problems)
        : name_(name), encode_(encode), problems_(problems) {}

    std::string operator()(std::string text, const std::string& what) {
        size_t nul = text.find('\0');
        if (nul != std::string::npos) {
            problems_->push_back(name_ + ": " + what + " holds a NUL byte; what follows it is left out");
            // The cut comes before the check for control characters, so bytes behind the NUL
            // cannot cost the text in front of it.
            text.resize(nul);
        }
        size_t begin = text.find_first_not_of(kBlanks);
        // A text of nothing but blanks becomes empty without a line in `problems`.
        if (begin == std::string::npos) return {};
        text = text.substr(begin, text.find_last_not_of(kBlanks) - begin + 1);
        // Runs on the trimmed text, so a line end at the edge does no harm: "Intro\r\n" has
        // already become "Intro".
        if (has_control_characters(text)) {
            problems_->push_back(name_ + ": " + what + " holds control characters, no text; it is left out");
            return {};
        }
        int missing = 0;
        std::string sjis = encode_(text, &missing);
        lacking_ += missing;
        return sjis;
    }

    void tell_lacking() const {
        if (lacking_ == 0) return;
        problems_->push_back(name_ + ": " + std::to_string(lacking_) + (lacking_ == 1 ? " character" : " characters") +
                             " of the disc's texts that Shift-JIS lacks show" + (lacking_ == 1 ? "s" : "") +
                             " as \"?\"");
    }

private:
    // A reference, not a copy: the name must outlive the Converter.
    const std::string& name_;
    SjisEncoder encode_;
    std::vector<std::string>* problems_;
    int lacking_ = 0;
};

}  // namespace

DiscTexts disc_texts_in_sjis(const DiscTexts& utf8, const std::string& name, SjisEncoder encode,
                             std::vector<std::string>* problems) {
    Converter convert(name, encode, problems);
    DiscTexts sjis;
    sjis.title = convert(utf8.title, "the title");
    sjis.performer = convert(utf8.performer, "the performer");
    sjis.title_source = utf8.title_source;
    sjis.performer_source = utf8.performer_source;
    for (const auto& [track, title] : utf8.track_titles) {
        std::string text = convert(title, "the title of track " + std::to_string(track));
        // A title that came out empty gets neither an entry nor a source.
        if (text.empty()) continue;
        sjis.track_titles[track] = text;
        // Copied only when present, since a missing entry already means the disc itself.
        if (utf8.track_title_sources.contains(track)) sjis.track_title_sources[track] = utf8.track_title_sources.at(track);
    }
    convert.tell_lacking();
    return sjis;
}
