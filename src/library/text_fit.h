#pragma once
// Cutting Shift-JIS text to a width in bytes without splitting a
// double-byte character.

// The length of the longest start of `text` that holds at most `width`
// bytes and ends on a character boundary.
int text_fit(const char* text, int width);
