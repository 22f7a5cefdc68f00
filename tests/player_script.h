#pragma once
// Session-script steps and screen places of the player, for the tests that
// drive its panels through a script. Unit tests run the bare steps; the
// end-to-end runs give each step time to show on the screen (kSettle).
#include <string>

// --- places on the screen ----------------------------------------------------
struct ScreenPlace {
    int x;
    int y;
};
// The title panel's buttons in edit mode, each opening the edit dialog of
// its field.
inline constexpr ScreenPlace kTitleButton{200, 281};
inline constexpr ScreenPlace kArtistButton{520, 281};
inline constexpr ScreenPlace kLyricsButton{514, 329};
inline constexpr ScreenPlace kPictureButton{520, 349};
// The close box of the edit dialog at (100, 200).
inline constexpr ScreenPlace kEditCloseBox{115, 211};

inline std::string click_at(ScreenPlace at) {
    return "click " + std::to_string(at.x) + " " + std::to_string(at.y) + "\n";
}

// --- keys --------------------------------------------------------------------
// More Backspaces than any field holds: the editor starts on the old value.
inline const std::string kClearField = "key 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8\n";
// Enter ends the typing, the next Enter is the "O.K." button.
inline const std::string kEnterAndOk = "key 13 13\n";
inline const std::string kEsc = "key 27\n";

// --- end-to-end runs ---------------------------------------------------------
// Start-up (banner, fades) and the first poll, which reads the disc.
inline const std::string kStarted = "wait 4000\n";
// Time for the step before to show.
inline const std::string kSettle = "wait 300\n";
// Tab switches between play and edit mode.
inline const std::string kTab = "key 9\n" + kSettle;
inline const std::string kConfirm = kEnterAndOk + kSettle;
inline const std::string kClickTitle = click_at(kTitleButton) + kSettle;
inline const std::string kClickArtist = click_at(kArtistButton) + kSettle;
inline const std::string kClickLyricsName = click_at(kLyricsButton) + kSettle;
inline const std::string kClickPictureName = click_at(kPictureButton) + kSettle;
inline const std::string kClickCloseBox = click_at(kEditCloseBox) + kSettle;
