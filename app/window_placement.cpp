/*
 * Turns workspace points into screen points.
 */
#include "app/window_placement.h"

// With work.top 40 and monitor.top 0, y 100 becomes 140.
PixelPoint ScreenFromWorkspace(PixelPoint workspace, const PixelRect& monitor,
                               const PixelRect& work)
{
    return PixelPoint{workspace.x + work.left - monitor.left, workspace.y + work.top - monitor.top};
}
