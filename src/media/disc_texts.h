#pragma once
// A disc's own texts (UTF-8, from CD-Text or tags) made fit for the system,
// which speaks Shift-JIS: the blanks around each text removed, what follows
// a NUL byte left out, a text with control characters left out whole (it is
// binary, not text), characters Shift-JIS lacks as "?".
#include <string>
#include <vector>

#include "media/disc_source.h"

// The texts in Shift-JIS. Each text left out or cut goes into `problems`
// with `name` (the disc), and one line counts the "?".
DiscTexts disc_texts_in_sjis(const DiscTexts& utf8, const std::string& name, std::vector<std::string>* problems);
