#pragma once
// Builds a panel's objects from a table, one row per object in creation
// order, so a panel reads like its layout.
#include <cstdint>
#include <span>

#include "gui/gui.h"

struct PanelObject {
    int32_t* handle;        // receives the new object's handle
    int32_t klass;
    int x1, y1, x2, y2;
    const int32_t* mother;  // a handle built earlier; nullptr: attached to nothing
    GuiFunc func = nullptr;
    const char* text = nullptr;
    bool colored = false;   // false keeps the creation colours
    int32_t c1 = 0, c2 = 0, c3 = 0;
    void* icon = nullptr;   // an icon's bitmap
    int32_t key = 0;        // shortcut key, 0 for none
};

void build_panel(std::span<const PanelObject> objects);
