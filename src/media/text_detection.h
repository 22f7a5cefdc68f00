#pragma once
// The encoding of texts nobody wrote one down for, told from all of a
// disc's texts at once (one ripper, one encoding) with uchardet: CP1251,
// GBK, Big5, EUC-KR, CP1252 and the rest, besides UTF-8, Shift-JIS and
// Latin-1 (base/text_encoding.h).
#include <string>
#include <vector>

#include "media/disc_source.h"

// The texts in UTF-8: as they are when all are valid UTF-8; else from the
// encoding uchardet finds in all of them together, when every text
// converts from it whole; else each as unknown_text_to_utf8 reads it.
std::vector<std::string> texts_to_utf8(const std::vector<std::string>& texts);

// Texts already in UTF-8 that were decoded as Latin-1 from bytes of
// another encoding (an ID3 tag or a drive's CD-Text that says Latin-1 and
// holds CP1251): where every text keeps to U+0000..U+00FF, their bytes are
// told again, all together; texts that hold other characters stay.
void retell_latin1_texts(DiscTexts* texts);

// An LRC file's bytes: as they are when they are UTF-8 or what uchardet
// cannot tell, or Shift-JIS (the system's own); else in UTF-8, from the
// encoding found.
std::string lrc_bytes_for_system(const std::string& bytes);
