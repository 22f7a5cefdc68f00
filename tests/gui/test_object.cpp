// The object table: handles, defaults, attaching, and the guarded setters.
#include <cstring>
#include <string>

#include "gui/support_gui.h"

namespace {

// 8E 9A: a double-byte character whose second byte has a lead byte's value.
const std::string kWide = "\x8e\x9a";

}  // namespace

using GuiObjects = GuiTest;

// The root already holds handle 1, so the first object created gets 2. Handle 329 is the last one;
// after that GUI_Create returns 0, which is never a valid handle, and leaves objmax as it was.
TEST_F(GuiObjects, HandlesCountUpFromTheRootAndStopAtTheTableLimit) {
    EXPECT_EQ(objmax, 1);
    EXPECT_EQ(GUI_Create(kClassButton), 2);
    EXPECT_EQ(GUI_Create(kClassText), 3);
    while (objmax < kObjSlots - 1) ASSERT_NE(GUI_Create(kClassPlate), 0);
    EXPECT_EQ(objmax, 329);
    EXPECT_EQ(GUI_Create(kClassPlate), 0);
    EXPECT_EQ(objmax, 329);
}

TEST_F(GuiObjects, FreshObjectsHaveTheirDefaults) {
    const int button = GUI_Create(kClassButton);
    const int list = GUI_Create(kClassList);
    int32_t c1 = 0, c2 = 0, c3 = 0;
    GUI_GetColor(button, &c1, &c2, &c3);
    EXPECT_EQ((std::vector<int32_t>{c1, c2, c3}), (std::vector<int32_t>{14, 15, 13}));
    EXPECT_EQ(obj[button].func, nullptr);
    EXPECT_EQ(obj[button].key, 0);
    EXPECT_EQ(obj[button].text[0], '\0');
    EXPECT_EQ(obj[button].uni, nullptr);
    int32_t top = 0, count = 0, visible = 0, selected = 0;
    GUI_GetPara(list, &top, &count, &visible, &selected);
    // Rows count from 0, so 0 would name the first row; -1 is outside the rows.
    EXPECT_EQ(selected, -1);
    const char* rows = static_cast<const char*>(obj[list].uni);
    ASSERT_NE(rows, nullptr);
    // Both strings are built with an explicit length, so every byte of the row area is compared
    // and not just those up to the first zero.
    EXPECT_EQ(std::string(rows, kListRows * kListRowBytes), std::string(kListRows * kListRowBytes, '\0'));
}

// Only the button's own mother changes; the text below it keeps the button as mother and so moves
// along. The point (20, 20) lies outside the right plate, yet the walk from that plate finds the
// button: coordinates are those of the screen, and a mother's rectangle does not limit the hits on
// its children.
TEST_F(GuiObjects, AttachingMovesTheWholeSubtree) {
    const int left = make(kClassPlate, 1, 0, 0, 99, 99);
    const int right = make(kClassPlate, 1, 200, 0, 299, 99);
    const int button = make(kClassButton, left, 10, 10, 50, 50);
    const int icon_on_button = make(kClassText, button, 12, 12, 12, 12);
    GUI_Attach(right, button);
    EXPECT_EQ(GUI_GetMother(button), right);
    EXPECT_EQ(GUI_GetMother(icon_on_button), button);
    acc = 0;
    G_Hantei(left, 20, 20);
    EXPECT_EQ(acc, 0);
    G_Hantei(right, 20, 20);
    EXPECT_EQ(acc, button);
    GUI_Attach(0, button);
    acc = 0;
    G_Hantei(1, 20, 20);
    EXPECT_EQ(acc, 0) << "a detached object takes no press";
}

// A dialog never becomes a child of the given mother: it gets -1 and becomes the current
// SuperClassID. The second round opens its dialog while the first is still open.
TEST_F(GuiObjects, AttachingADialogOpensItWhateverTheMother) {
    const int other = make(kClassPlate, 1, 0, 0, 9, 9);
    for (const int mother : {1, other}) {
        const int dialog = make(kClassDialog, 0, 100, 100, 200, 200);
        GUI_Attach(mother, dialog);
        EXPECT_EQ(GUI_GetMother(dialog), -1);
        EXPECT_EQ(SuperClassID, dialog);
    }
}

TEST_F(GuiObjects, APullDownIsOnlyRegisteredToItsItem) {
    const int item = make(kClassMenuItem, 1, 0, 0, 50, 20);
    const int pulldown = make(kClassPullDown, item, 0, 0, 0, 0);
    EXPECT_EQ(GUI_GetMother(pulldown), 0);
    EXPECT_EQ(GUI_GetRMother(pulldown), item);
}

// Puts the root below its own descendant, which makes the tree a ring. A walk that took handle 1
// for a child could go round without end, and the button class would let the root qualify for the
// press.
TEST_F(GuiObjects, TheRootIsNeverVisitedAsAChild) {
    const int plate = make(kClassPlate, 1, 0, 0, 99, 99);
    obj[1].mother = plate;
    obj[1].klass = kClassButton;
    acc = 0;
    G_Hantei(plate, 5, 5);
    EXPECT_EQ(acc, 0);
}

TEST_F(GuiObjects, TextsAreCutAtTheirLimitOnACharacterBoundary) {
    struct Case {
        std::string text;
        size_t kept;
    };
    // At most 99 bytes are kept. After 98 letters the wide character would need bytes 99 and 100,
    // so it is dropped whole; after 97 it just fits and the b is lost. In that case the last kept
    // byte has the value of a lead byte, so the cut cannot be decided from that byte alone.
    const Case text_cases[] = {
        {std::string(120, 'a'), 99},
        {std::string(98, 'a') + kWide, 98},   // the character would end at byte 100
        {std::string(97, 'a') + kWide + "b", 99},
        {std::string(20, 'a'), 20},
    };
    const int text = GUI_Create(kClassText);
    for (const Case& c : text_cases) {
        GUI_SetText(text, c.text.c_str());
        char out[kTextBytes];
        GUI_GetText(text, out);
        EXPECT_EQ(std::string(out), c.text.substr(0, c.kept)) << c.text.size();
    }
    const Case row_cases[] = {
        {std::string(90, 'r'), 79},
        {std::string(78, 'r') + kWide, 78},
        {std::string(77, 'r') + kWide, 79},
    };
    const int list = GUI_Create(kClassList);
    for (const Case& c : row_cases) {
        // Row 49 is the last one, where a row that ran over its limit would leave the list's area.
        GUI_SetList(list, 49, c.text.c_str());
        const char* row = static_cast<const char*>(obj[list].uni) + 49 * kListRowBytes;
        EXPECT_EQ(std::string(row), c.text.substr(0, c.kept)) << c.text.size();
    }
}

TEST_F(GuiObjects, ListRowsOutsideTheAreaAreIgnored) {
    const int list = GUI_Create(kClassList);
    // The second list is there to catch a stray write that misses the first one's area. Valid rows
    // are 0 to 49, so 50 is the nearest one past the end.
    const int neighbour = GUI_Create(kClassList);
    for (const int row : {-1, 50, 1000}) GUI_SetList(list, row, "stray");
    const std::string zeros(kListRows * kListRowBytes, '\0');
    EXPECT_EQ(std::string(static_cast<const char*>(obj[list].uni), zeros.size()), zeros);
    EXPECT_EQ(std::string(static_cast<const char*>(obj[neighbour].uni), zeros.size()), zeros);
}
