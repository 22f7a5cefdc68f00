// The title panel and the edit dialog: the centred texts, the mode button
// and its save, and the five field edits run through the modal dialog with
// scripted keys and clicks.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/velcora.h"
#include "cd/cdplay.h"
#include "gui/gui.h"
#include "library/cdedit.h"
#include "library/cdlfile.h"
#include "library/cdt.h"
#include "library/wrd.h"
#include "pc/clock.h"
#include "pc/grx.h"
#include "pc/machine.h"
#include "pc/machine_testing.h"
#include "host/script.h"
#include "host/script_testing.h"
#include "player/cdlist.h"
#include "library/library_disc.h"
#include "player_script.h"
#include "scratch_dir.h"

namespace {

// Palette index counted in the panel's five text fields. The mode text is checked apart, in
// colours 4 and 15.
constexpr int kTextColor = 9;

std::string text_of(int handle) {
    char text[kTextBytes] = {};
    GUI_GetText(handle, text);
    return text;
}

// Takes one of the CDL_Get functions, so the value held in the model can be compared apart from
// what the panel shows through text_of.
std::string model_text(void (*get)(char*)) {
    char text[kTextBytes] = {};
    get(text);
    return text;
}

bool file_exists(const char* path) {
    struct stat info;
    return stat(path, &info) == 0;
}

// Has to run before the push it serves: the push runs the dialog to its end before it returns, so
// no key could be given afterwards. A failed ASSERT leaves only this helper, and the calling test
// goes on.
void answer(const std::string& script) {
    std::string error;
    ASSERT_EQ(script_load(script, &error), 0) << error;
}

// A window with the title panel and the edit dialog; the drive holds a disc
// of three one-minute tracks unless the test starts without one.
class TitlePanel : public LibraryDisc {
protected:
    void SetUp() override { start(true); }

    // The base window is created first and shown last, once the dialog and the title panel have
    // been set up. No disc is read here; a test that needs the model filled calls read_disc
    // itself.
    void start(bool with_disc) {
        if (with_disc) insert({{1, 0}, {1, 0}, {1, 0}});
        else machine_boot_for_tests();
        GrSetMode(GR_width_height_graphics, 640, 480);
        MouseInit();
        ID_base = GUI_Create(kClassPlate);
        GUI_SetSize(ID_base, 0, 0, 639, 479);
        EditDialogInit();
        CD_TitleInit();
        GUI_Show(ID_base);
    }

    // The rest of what the drive poll does when the disc has arrived.
    static void read_disc() {
        // The model has to be filled before the panel is drawn from it.
        CDLFILE_Read(0);
        CD_TitleShow();
    }

    // A title edit that must not happen: had the dialog opened, the script
    // would have confirmed a new title.
    static void expect_no_title_edit() {
        const std::string title_before = model_text(CDL_GetTitle);
        answer(std::string(kClearField) + "type Changed\n" + kEnterAndOk);
        PushCDtitle(0, 2);
        EXPECT_EQ(model_text(CDL_GetTitle), title_before);
        // The title alone would not tell a refused edit from a dialog that opened and closed
        // without storing, so the dialog's own object is checked too.
        EXPECT_EQ(obj[ID_EditDialog].mother, 0) << "the dialog was never opened";
    }
};

// The indent is half the field less half the text, both halves rounded down. The title field holds
// 42 bytes, so "ABC" gets 21 - 1 = 20 blanks; the artist field holds 26, so "Art Blakey" gets 13 -
// 5 = 8. An empty text still gives the blanks of half a field.
TEST_F(TitlePanel, TextsAreCentredInTheirFields) {
    read_disc();
    const struct {
        const char* title;
        const char* artist;
        std::string title_shown;
        std::string artist_shown;
    } cases[] = {
        {"Kind", "Art Blakey", std::string(19, ' ') + "Kind", std::string(8, ' ') + "Art Blakey"},
        {"ABC", "A", std::string(20, ' ') + "ABC", std::string(13, ' ') + "A"},
        {"123456789012345678901234567890123456789012", "The Jazz Messengers Quintet",  // 42 and 27 bytes
         "123456789012345678901234567890123456789012", "The Jazz Messengers Quinte"},
        // 25 bytes and a double-byte character that would end at byte 27:
        // the cut keeps whole characters.
        {"X", "abcdefghijklmnopqrstuvwxy\x89\xb9", std::string(21, ' ') + "X", "abcdefghijklmnopqrstuvwxy"},
        {"", "", std::string(21, ' '), std::string(13, ' ')},
    };
    // In the double-byte case the 25 letters left by the cut stand without an indent, though 25
    // bytes centred by themselves would get 13 - 12 = 1 blank. The indent therefore does not
    // follow the length after the cut.
    for (const auto& c : cases) {
        std::string title = c.title;
        std::string artist = c.artist;
        CDL_SetTitle(title.data());
        CDL_SetArtist(artist.data());
        CD_TitleShow();
        EXPECT_EQ(text_of(ID_Title_Text2), c.title_shown) << c.title;
        EXPECT_EQ(text_of(ID_Art_Text2), c.artist_shown) << c.artist;
    }
}

TEST_F(TitlePanel, AShorterTextReplacesTheLongerOneOnTheScreen) {
    read_disc();
    std::string longer = "123456789012345678901234567890123456789012";
    CDL_SetTitle(longer.data());
    CD_TitleShow();
    // Proves that the long title put ink in the left part of the field, so that the zero count
    // below means it was erased and not that it was never there.
    EXPECT_GT(count_color(48, 274, 200, 290, kTextColor), 50);
    std::string shorter = "AB";
    CDL_SetTitle(shorter.data());
    CD_TitleShow();
    // Two letters at column 20 (x = 48 + 160) and nothing left of them.
    EXPECT_EQ(count_color(48, 274, 207, 290, kTextColor), 0);
    // Two letters of 8 pixels each, from x = 208 to 224.
    EXPECT_GT(count_color(208, 274, 224, 290, kTextColor), 10);
}

TEST_F(TitlePanel, UnShowBlanksTheFiveFields) {
    read_disc();
    std::string name = "cover";
    // The picture, lyrics and label names are filled in because the first count below wants ink in
    // all five fields.
    CDL_SetBmpfile(name.data());
    name = "song";
    CDL_SetWrdfile(name.data());
    name = "Label";
    CDL_SetRecordVender(name.data());
    CD_TitleShow();
    const int fields[][4] = {{47, 272, 384, 290}, {421, 272, 629, 290}, {490, 300, 626, 318},
                             {490, 320, 538, 338}, {490, 340, 554, 358}};
    for (const auto& f : fields) EXPECT_GT(count_color(f[0], f[1], f[2], f[3], kTextColor), 0);
    CD_TitleUnShow();
    for (int text : {ID_Title_Text2, ID_Art_Text2, ID_Record_Text2, ID_Wrd_Text2, ID_Bmp_Text2}) {
        // A blanked field holds one space, not an empty string.
        EXPECT_EQ(text_of(text), " ");
    }
    for (const auto& f : fields) EXPECT_EQ(count_color(f[0], f[1], f[2], f[3], kTextColor), 0);
}

TEST_F(TitlePanel, TheModeButtonTogglesAndLeavingEditModeSaves) {
    read_disc();
    // With any earlier file gone, finding one later proves that leaving edit mode wrote it.
    std::remove("tond.cdl");
    PushMode(ID_Mode_Button, 2);
    EXPECT_EQ(Kcd_mode, 1);
    EXPECT_EQ(text_of(ID_Mode_Text), "Edit Mode");
    EXPECT_GT(count_color(445, 453, 520, 470, 4), 0) << "the mode text in colour 4";
    EXPECT_FALSE(file_exists("tond.cdl")) << "entering edit mode saves nothing";

    std::string title = "Saved Title";
    CDL_SetTitle(title.data());
    EdModeToPlay();
    EXPECT_EQ(Kcd_mode, 0);
    EXPECT_EQ(text_of(ID_Mode_Text), "Play Mode");
    EXPECT_EQ(count_color(445, 453, 520, 470, 4), 0);
    EXPECT_GT(count_color(445, 453, 520, 470, 15), 0);
    const std::string saved = read_host_file("tond.cdl");
    // The title is saved padded with blanks to its full 42 bytes: 11 for "Saved Title" and 31
    // blanks, then CR LF.
    EXPECT_NE(saved.find("##\r\nSaved Title" + std::string(31, ' ') + "\r\n"), std::string::npos) << saved;

    std::remove("tond.cdl");
    EdModeToPlay();
    EXPECT_EQ(Kcd_mode, 0);
    EXPECT_FALSE(file_exists("tond.cdl")) << "in play mode there is nothing to leave";
}

// The lyrics and picture names are stored in capitals, "abc" as "ABC", while the title, artist and
// label keep their case. The edits run in one session, so each also shows that the dialog can be
// opened again after the last.
TEST_F(TitlePanel, AConfirmedEditStoresTheTrimmedValueAndRedrawsThePanel) {
    read_disc();
    PushMode(ID_Mode_Button, 2);
    const struct {
        int (*push)(int, int);
        const char* typed;
        void (*get)(char*);
        const char* stored;
        int32_t* shown_in;
        std::string shown;
    } cases[] = {
        {PushCDtitle, "Blue Train", CDL_GetTitle, "Blue Train", &ID_Title_Text2, std::string(16, ' ') + "Blue Train"},
        {PushCDartist, "Lee Morgan", CDL_GetArtist, "Lee Morgan", &ID_Art_Text2, std::string(8, ' ') + "Lee Morgan"},
        {PushCDrecord, "Blue Note", CDL_GetRecordVender, "Blue Note", &ID_Record_Text2, "Blue Note"},
        {PushCDlyrics, "abc", CDL_GetWrdfile, "ABC", &ID_Wrd_Text2, "ABC"},
        {PushCDbmp, "cover1", CDL_GetBmpfile, "COVER1", &ID_Bmp_Text2, "COVER1"},
    };
    for (const auto& c : cases) {
        // The region ends at y = 271, one row above the fields, so the redrawn value cannot change
        // it. A difference could only be something the dialog left behind.
        const std::vector<uint8_t> above_fields = region(100, 200, 540, 271);
        // Two blanks after the text, which the store removes.
        answer(std::string(kClearField) + "type " + c.typed + "\nkey 32 32\n" + kEnterAndOk);
        c.push(0, 2);
        EXPECT_EQ(model_text(c.get), c.stored) << c.typed;
        EXPECT_EQ(text_of(*c.shown_in), c.shown) << c.typed;
        EXPECT_EQ(SuperClassID, 0);
        EXPECT_EQ(ActEditor, 0);
        EXPECT_EQ(region(100, 200, 540, 271), above_fields) << "the dialog gave back what it covered";
    }
}

TEST_F(TitlePanel, TheCloseBoxLeavesTheValueAsItWas) {
    read_disc();
    PushMode(ID_Mode_Button, 2);
    answer(std::string(kClearField) + "type Other\n" + click_at(kEditCloseBox));
    PushCDtitle(0, 2);
    EXPECT_EQ(SuperClassID, 0);
    // The title the model had after the disc was read. At 8 bytes it stands behind 21 - 4 = 17
    // blanks.
    EXPECT_EQ(model_text(CDL_GetTitle), "CD-TITLE");
    EXPECT_EQ(text_of(ID_Title_Text2), std::string(17, ' ') + "CD-TITLE");
}

TEST_F(TitlePanel, FieldsDoNothingInPlayMode) {
    read_disc();
    expect_no_title_edit();
}

// No disc has been read since start-up: the model describes no disc.
class TitlePanelBeforeTheFirstDisc : public TitlePanel {
protected:
    void SetUp() override { start(false); }
};

TEST_F(TitlePanelBeforeTheFirstDisc, FieldsDoNothing) {
    // Edit mode is switched on first, so that play mode cannot be the reason why the push does
    // nothing.
    PushMode(0, 2);
    expect_no_title_edit();
}

// Fifty letters exceed each of the limits, so the editor has to stop by itself. The widths go from
// large to small in the same dialog, which also shows that the editor shrinks again.
TEST_F(TitlePanel, TheEditorTakesNoMoreThanTheLimitAndIsSizedToIt) {
    const std::string typed(50, 'A');
    for (int limit : {42, 8, 6}) {
        char buffer[80] = "";
        answer("type " + typed + "\n" + kEnterAndOk);
        EditDia("Prompt ", buffer, limit);
        EXPECT_EQ(std::string(buffer), std::string(size_t(limit), 'A'));
        // Eight pixels for each character and 2 more: a limit of 42 ends at x = 498, a limit of 6
        // at x = 210. The height does not depend on the limit.
        EXPECT_EQ(obj[ID_EditText].x2, 160 + limit * 8 + 2);
        EXPECT_EQ(obj[ID_EditText].y2, 248);
        EXPECT_EQ(text_of(ID_EditDialog), "Prompt ");
    }
}

TEST_F(TitlePanel, EditingTheLyricsNameLoadsTheFileAtOnce) {
    // One line from the start of the disc to its first minute.
    std::filesystem::create_directory("wrd");
    write_host_file("wrd/LOOP.wrd", "2\r\n#01#\r\n 0: 2:00= 1\r\nFirst line\r\n 1: 0:00= 1\r\n");
    read_disc();
    CD_Play(0, CDL_GetEndPoint());
    // Two seconds into play lies within the first minute, which the only lyrics line covers.
    clock_sleep_us(2'000'000);
    poll();
    char line[kTextBytes] = {};
    EXPECT_NE(getwrdline(line), 0) << "no lyrics before the edit";
    PushMode(0, 2);
    answer(std::string(kClearField) + "type loop\n" + kEnterAndOk);
    // The disc is not read again after this edit, so the line found below comes from a file loaded
    // by the edit itself. The typed "loop" finds LOOP.wrd.
    PushCDlyrics(0, 2);
    EXPECT_EQ(getwrdline(line), 0);
    EXPECT_STREQ(line, "First line");
}

// Closing the window while the dialog is open: the close function of the
// program cancels the dialog and leaves edit mode, which saves.
void close_window() {
    edit_dialog_cancel();
    EdModeToPlay();
    GUI_Terminat();
}

TEST_F(TitlePanel, ClosingTheWindowEndsTheDialogAndSaves) {
    read_disc();
    std::remove("tond.cdl");
    PushMode(0, 2);
    GUI_SetCloseFunc(close_window);
    // The request comes before the push because the push returns only when the dialog has ended.
    GUI_CloseRequest();
    answer(std::string(kClearField) + "type Lost\n" + kEnterAndOk);
    PushCDtitle(0, 2);
    EXPECT_EQ(SuperClassID, 0);
    EXPECT_EQ(ActEditor, 0);
    EXPECT_EQ(Kcd_mode, 0);
    // The typed "Lost" must reach neither the model nor the saved file; both keep the title from
    // before the edit.
    EXPECT_EQ(model_text(CDL_GetTitle), "CD-TITLE");
    EXPECT_NE(read_host_file("tond.cdl").find("##\r\nCD-TITLE"), std::string::npos);
}

}  // namespace
