/*
 * Measures text a whole character at a time, stopping before one that would pass the width.
 */
#include "library/text_fit.h"

#include "gui/kanji.h"

int text_fit(const char* text, int width) {
    int length = 0;
    while (text[length] != '\0') {
        // A first byte right before the NUL counts as one, keeping the scan inside the text.
        const int step = iskanji(static_cast<unsigned char>(text[length])) && text[length + 1] != '\0' ? 2 : 1;
        if (length + step > width) break;
        length += step;
    }
    return length;
}
