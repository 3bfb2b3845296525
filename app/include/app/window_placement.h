// Window positions in the two coordinate systems of the window manager.
#pragma once

#include <cstdint>

struct PixelPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

struct PixelRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A point of a window's restore rectangle, which the system keeps in
// workspace coordinates (origin at the top left of the work area), in screen
// coordinates. `monitor` and `work` are the screen rectangle and the work
// area of the monitor that the window is restored to; they differ where a
// task bar or another docked bar stands at the monitor's left or top edge.
PixelPoint ScreenFromWorkspace(PixelPoint workspace, const PixelRect& monitor,
                               const PixelRect& work);
