#include "gui/mopat.h"

#include "pc/grx.h"

// clang-format off
char ru[kPointerWidth * kPointerHeight] = {
    0,1,0,0,0,0,0,0,0,0,0,0,
    1,2,1,0,0,0,0,0,0,0,0,0,
    1,2,2,1,0,0,0,0,0,0,0,0,
    1,2,2,2,1,0,0,0,0,0,0,0,
    1,2,2,2,2,1,0,0,0,0,0,0,
    1,2,2,2,2,2,1,0,0,0,0,0,
    1,2,2,2,2,2,2,1,0,0,0,0,
    1,2,2,2,2,2,2,2,1,0,0,0,
    1,2,2,2,2,2,2,2,2,1,0,0,
    1,2,2,2,2,2,2,2,2,2,1,0,
    1,2,2,2,2,2,2,2,2,2,2,1,
    1,2,2,2,2,1,1,1,1,1,1,0,
    1,2,2,2,1,0,0,0,0,0,0,0,
    1,2,2,1,0,0,0,0,0,0,0,0,
    1,2,1,0,0,0,0,0,0,0,0,0,
    0,1,0,0,0,0,0,0,0,0,0,0,
};
// clang-format on

namespace {

// The installed shape is kept for as long as the mouse may show it.
GrCursor* installed = nullptr;

}  // namespace

void GUI_SetMouseDrag() {
    // colors[0] holds the count; value 1 draws colour 0, value 2 colour 15.
    GrColor colors[3] = {2, 0, 15};
    GrCursor* cursor = GrBuildCursor(ru, kPointerWidth, kPointerHeight, 1, 1, colors);
    if (cursor == nullptr) return;
    MouseSetCursor(cursor);
    if (installed != nullptr) GrDestroyCursor(installed);
    installed = cursor;
}
