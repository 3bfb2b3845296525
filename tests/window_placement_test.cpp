// The restore position of a minimised window, from workspace to screen
// coordinates.
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace {

// Checks ScreenFromWorkspace against a table of monitor and work-area rectangles, each with a
// workspace point and the screen point it must become. The rows expect the point to move by the
// distance of the work area's left and top edges from the monitor's, so bars at the right or
// bottom change nothing.
TEST(ScreenFromWorkspace, OffsetsByTheBarsAtTheMonitorsLeftAndTopEdges)
{
    constexpr PixelRect kPrimary{0, 0, 1920, 1080};
    // An origin away from zero, with a negative top, tells that distance from the work area's own
    // origin: 1982 - 1920 = 62 turns x 2040 into 2102.
    constexpr PixelRect kSecond{1920, -200, 3200, 824};
    const struct {
        const char* what;
        PixelRect monitor, work;
        PixelPoint workspace, screen;
    } cases[] = {
        {"no task bar", kPrimary, kPrimary, {120, 80}, {120, 80}},
        {"task bar at the bottom", kPrimary, {0, 0, 1920, 1040}, {120, 80}, {120, 80}},
        {"task bar at the right", kPrimary, {0, 0, 1858, 1080}, {120, 80}, {120, 80}},
        {"task bar at the left", kPrimary, {62, 0, 1920, 1080}, {120, 80}, {182, 80}},
        {"task bar at the top", kPrimary, {0, 40, 1920, 1080}, {120, 80}, {120, 120}},
        {"left of the work area", kPrimary, {62, 0, 1920, 1080}, {-30, 80}, {32, 80}},
        {"second monitor, bar at the bottom",
         kSecond,
         {1920, -200, 3200, 784},
         {2040, -120},
         {2040, -120}},
        {"second monitor, bar at the left",
         kSecond,
         {1982, -200, 3200, 824},
         {2040, -120},
         {2102, -120}},
        {"second monitor, bar at the top",
         kSecond,
         {1920, -160, 3200, 824},
         {2040, -120},
         {2040, -80}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenFromWorkspace(c.workspace, c.monitor, c.work), c.screen) << c.what;
}

}  // namespace
