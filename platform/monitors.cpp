#include "platform/internal/monitors.h"

#include <algorithm>

namespace {

int Right(const ScreenRect& rect) { return rect.x + rect.width; }
int Bottom(const ScreenRect& rect) { return rect.y + rect.height; }

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return std::max(a.x, b.x) < std::min(Right(a), Right(b)) && std::max(a.y, b.y) < std::min(Bottom(a), Bottom(b));
}

}  // namespace

std::optional<MonitorEdges> SpanMonitors(std::span<const ScreenRect> monitors, const ScreenRect& rect) {
    std::optional<MonitorEdges> edges;
    for (int i = 0; i < std::ssize(monitors); ++i) {
        const ScreenRect& monitor = monitors[i];
        if (!Overlap(monitor, rect)) continue;
        if (!edges) edges = {i, i, i, i};
        if (monitor.y < monitors[edges->top].y) edges->top = i;
        if (Bottom(monitor) > Bottom(monitors[edges->bottom])) edges->bottom = i;
        if (monitor.x < monitors[edges->left].x) edges->left = i;
        if (Right(monitor) > Right(monitors[edges->right])) edges->right = i;
    }
    return edges;
}
