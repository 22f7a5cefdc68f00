// The line editor: Shift-JIS aware cursor moves and deletions, typing up to
// the limit, the click, and the blink.
#include <string>

#include "gui/support_gui.h"
#include "pc/bios.h"
#include "pc/clock.h"
#include "pc/grx.h"

namespace {

using GuiLineEdit = GuiTest;

constexpr int kX1 = 100, kY1 = 100;
// Shift-JIS: 82 A0 is a plain double-byte character; 8E 9A one whose second
// byte has a lead byte's value.
const std::string kA = "\x82\xa0";
// Both bytes lie in the range 81 to 9F, so a byte's value alone cannot tell whether it starts a
// character.
const std::string kJi = "\x8e\x9a";

// GI_Show moves the cursor to the end of the text, so a test that wants another position sets
// para1 after this call. The limit is counted in bytes and goes into the third parameter.
int make_editor(const std::string& text, int limit) {
    const int editor = GuiTest::make(kClassLineEdit, 1, kX1, kY1, kX1 + 400, kY1 + 20);
    GUI_SetText(editor, text.c_str());
    GUI_SetPara(editor, 0, 0, limit, 0);
    GI_Show(editor);
    return editor;
}

// The codes are queued before the editor runs because a lead byte takes the following key in the
// same call; fed one by one, it would find no second byte.
void keys(int editor, std::initializer_list<int> codes) {
    for (const int code : codes) bios_key_push(code);
    while (kbhit()) GIN_LineEdit(editor, 2);
}

// A byte index, not a count of characters: after 'A', one double-byte character and 'Z' it is 4.
int cursor(int editor) { return obj[editor].para1; }

// Whether the cursor block at byte column c shows colour 3.
bool cursor_shown_at(int c) { return pixel(kX1 + 8 * c + 3, kY1 + 16) == 3; }

}  // namespace

TEST_F(GuiLineEdit, KeysEditTheTextOneCharacterAtATime) {
    struct Case {
        std::string text;
        int cursor;
        std::initializer_list<int> keys;
        std::string expected;
        int expected_cursor;
    };
    // As the cases show, 331 moves left, 333 moves right, 339 deletes at the cursor and 8 deletes
    // before it. At either end of the text the key that has nothing to act on changes nothing.
    const Case cases[] = {
        {"", 0, {'A', 'B', 'C'}, "ABC", 3},
        {"ABC", 3, {8}, "AB", 2},
        {"A" + kA + "B", 1, {333}, "A" + kA + "B", 3},
        {"A" + kA + "B", 1, {339}, "AB", 1},
        {"A" + kA + "B", 3, {8}, "AB", 1},
        {"A" + kA + "B", 3, {331}, "A" + kA + "B", 1},
        {kJi + "A", 3, {8}, kJi, 2},        // the byte before 'A' is a trail byte, not a lead
        {kJi + "A", 3, {331}, kJi + "A", 2},
        {kJi + kJi, 4, {8, 8}, "", 0},
        {"AB", 1, {27, 9, 0x100 + 72}, "A\x1b" "B", 2},  // Esc is typed; Tab and other extended keys are not
        {"AB", 0, {8, 331}, "AB", 0},
        {"AB", 2, {339, 333}, "AB", 2},
        {"A", 1, {0x82, 0xa0, 'Z'}, "A" + kA + "Z", 4},  // a lead byte takes the next key with it
    };
    for (const Case& c : cases) {
        const int editor = make_editor(c.text, 20);
        obj[editor].para1 = c.cursor;
        keys(editor, c.keys);
        EXPECT_EQ(std::string(obj[editor].text), c.expected) << c.text << " @" << c.cursor;
        EXPECT_EQ(cursor(editor), c.expected_cursor) << c.text << " @" << c.cursor;
        // Takes the editor out of the window, so the next case's editor does not share it at the
        // same place.
        GUI_Attach(0, editor);
    }
}

TEST_F(GuiLineEdit, TheTextNeverPassesItsLimit) {
    const int editor = make_editor("ABCD", 6);
    // 'E' makes five bytes, so the two-byte character would need seven and is refused; 'F' then
    // fills the sixth. Dropping the lead byte alone would let A0 in as a character of its own.
    keys(editor, {'E', 0x82, 0xa0, 'F', 0x82, 0xa0});
    EXPECT_EQ(std::string(obj[editor].text), "ABCDEF") << "the wide character with one byte of room was dropped whole";
    EXPECT_EQ(cursor(editor), 6);
    const int wide = make_editor("ABCD", 6);
    // Here four and two make exactly six, so the wide character fits and the 'X' is refused.
    keys(wide, {0x82, 0xa0, 'X'});
    EXPECT_EQ(std::string(obj[wide].text), "ABCD" + kA);
    const int roomy = make_editor("", 500);
    // More keys than the field can hold, so its own size ends the typing and not the limit of 500.
    for (int i = 0; i < 120; ++i) bios_key_push('x');
    while (kbhit()) GIN_LineEdit(roomy, 2);
    EXPECT_EQ(std::string(obj[roomy].text), std::string(99, 'x')) << "the field holds 99 bytes whatever the limit";
}

TEST_F(GuiLineEdit, TheCursorDisappearsAtTheLimitAndComesBackWithBackspace) {
    const int editor = make_editor("ABC", 4);
    obj[editor].para1 = 3;
    GIN_LineEdit(editor, 100);
    EXPECT_TRUE(cursor_shown_at(3));
    keys(editor, {'D'});
    EXPECT_FALSE(cursor_shown_at(4));
    // Searches the whole inside of the field, since a cursor left at the old column would pass the
    // check at column 4.
    EXPECT_EQ(count_color(kX1 + 1, kY1 + 1, kX1 + 399, kY1 + 19, 3), 0);
    // Asking for the cursor again while the text is full must not bring it back.
    GIN_LineEdit(editor, 100);
    EXPECT_EQ(count_color(kX1 + 1, kY1 + 1, kX1 + 399, kY1 + 19, 3), 0);
    keys(editor, {8});
    EXPECT_TRUE(cursor_shown_at(3));
}

TEST_F(GuiLineEdit, AClickPutsTheCursorBeforeTheCharacterUnderIt) {
    struct Case {
        int column;
        int expected;
    };
    const std::string text = "A" + kJi + kA + "B";  // columns: A 0, 字 1-2, あ 3-4, B 5
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{4, 3}, Case{5, 5}, Case{6, 6}, Case{30, 6}}) {
        const int editor = make_editor(text, 20);
        // The click falls inside the 8-pixel column. On either half of a wide character the cursor
        // goes to its first byte: columns 3 and 4 both belong to あ, so column 4 gives 3. Column 30
        // is past the text and gives its length, 6.
        pointer(kX1 + 8 * c.column + 5, kY1 + 10, true);
        G_Execute(editor);
        EXPECT_EQ(ActEditor, editor);
        EXPECT_EQ(cursor(editor), c.expected) << c.column;
        EXPECT_TRUE(cursor_shown_at(c.expected)) << c.column;
        // The button is released before the next case, which starts its own press.
        pointer(0, 0, false);
        GUI_Attach(0, editor);
    }
}

TEST_F(GuiLineEdit, DrawingTheFieldPutsTheCursorAtTheEnd) {
    const int editor = make_editor("Hello", 20);
    obj[editor].para1 = 1;
    GI_Show(editor);
    EXPECT_EQ(cursor(editor), 5);
    EXPECT_EQ(pixel(kX1, kY1 + 20), 0);
    EXPECT_EQ(pixel(kX1 + 200, kY1 + 19), 15);
}

TEST_F(GuiLineEdit, TheCursorBlinksElevenTicksOnAndSixOff) {
    const int editor = make_editor("AB", 20);
    GUI_ActEdit(editor);
    std::vector<long> changes;
    bool shown = cursor_shown_at(2);
    // Five changes enclose four full phases. The time before the first change is not measured, as
    // the phase may already have been under way.
    while (changes.size() < 5) {
        te_brank(editor);
        if (cursor_shown_at(2) != shown) {
            shown = !shown;
            changes.push_back(rawclock());
        }
        // A step much shorter than a timer tick, so each change is noted in the tick in which it
        // happens.
        clock_spend_us(5000);
    }
    // Ending on shown settles which gap is which: changes 0, 2 and 4 turn the cursor on, so 11
    // ticks is the time on and 6 the time off.
    EXPECT_TRUE(cursor_shown_at(2) == true) << "shown, hidden, shown, hidden, shown";
    EXPECT_EQ(changes[1] - changes[0], 11);
    EXPECT_EQ(changes[2] - changes[1], 6);
    EXPECT_EQ(changes[3] - changes[2], 11);
    EXPECT_EQ(changes[4] - changes[3], 6);
}

TEST_F(GuiLineEdit, TheByteOperationsRemoveAndInsertAtAnIndex) {
    char text[kTextBytes] = "abcd";
    // Deletion takes the byte before the given index, as Backspace does: 1 removes 'a', and 3
    // removes the last of three bytes. Insertion puts the new byte at the index itself, so 0
    // prepends and the length, 3, appends.
    TE_strdel(text, 1);
    EXPECT_STREQ(text, "bcd");
    TE_strdel(text, 3);
    EXPECT_STREQ(text, "bc");
    TE_strins(text, 'X', 0);
    EXPECT_STREQ(text, "Xbc");
    TE_strins(text, 'Y', 3);
    EXPECT_STREQ(text, "XbcY");
}
