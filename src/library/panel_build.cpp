/*
 * Turns each table row into a GUI object, in table order, applying only the optional settings the
 * row gives.
 */
#include "library/panel_build.h"

void build_panel(std::span<const PanelObject> objects) {
    for (const PanelObject& o : objects) {
        const int handle = GUI_Create(o.klass);
        *o.handle = handle;
        GUI_SetSize(handle, o.x1, o.y1, o.x2, o.y2);
        if (o.func != nullptr) GUI_SetFunc(handle, o.func);
        if (o.text != nullptr) GUI_SetText(handle, o.text);
        if (o.colored) GUI_SetColor(handle, o.c1, o.c2, o.c3);
        if (o.icon != nullptr) GUI_SetUni(handle, o.icon);
        if (o.key != 0) GUI_SetShortCutKey(handle, o.key);
        // Read only now, so a mother whose row comes earlier already has its handle.
        if (o.mother != nullptr) GUI_Attach(*o.mother, handle);
    }
}
