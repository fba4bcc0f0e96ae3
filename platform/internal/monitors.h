// Which monitors a full-screen window covers, private to the window layer.
#pragma once

#include <optional>
#include <span>

struct ScreenRect {
    int x, y, width, height;
};

/// The index of the monitor that gives each edge of the covered area.
struct MonitorEdges {
    int top, bottom, left, right;
    bool operator==(const MonitorEdges&) const = default;
};

/// The outermost of the monitors that overlap `rect`, the first listed among equals; nothing if none does.
std::optional<MonitorEdges> SpanMonitors(std::span<const ScreenRect> monitors, const ScreenRect& rect);
