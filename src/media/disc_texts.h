#pragma once
// A disc's own texts (UTF-8, from CD-Text or tags) made fit for the system,
// which speaks Shift-JIS: the blanks around each text removed, what follows
// a NUL byte left out, a text with control characters left out whole (it is
// binary, not text), characters Shift-JIS lacks as "?".
#include <string>
#include <vector>

#include "media/disc_source.h"

// The system's encoder: UTF-8 to Shift-JIS, a character it lacks as "?",
// counted in `lacking`. The machine that shows the texts brings its own.
using SjisEncoder = std::string (*)(const std::string& utf8, int* lacking);

// The texts in Shift-JIS, through `encode`. Each text left out or cut goes
// into `problems` with `name` (the disc), and one line counts the "?".
DiscTexts disc_texts_in_sjis(const DiscTexts& utf8, const std::string& name, SjisEncoder encode,
                             std::vector<std::string>* problems);
