#pragma once
// The display monitors with their work areas (the part of a monitor that
// panels and docks leave to windows), as the window system reports them.
// Tests put in a monitor layout of their own.
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QPoint>
#include <QRect>

#include <functional>

// Every monitor: rectangles, colour depth, DPI, the primary flag, the
// device name; err 0. An empty list when there is no window system.
QList<MONITOR_DBG_INFO> GetDisplayMonitors();

// Replaces the window system's monitors (empty function: the real ones again).
using DisplayMonitorSource = std::function<QList<MONITOR_DBG_INFO>()>;
void SetDisplayMonitorSource(DisplayMonitorSource source);

// The monitor that holds the point, else the one nearest to it; -1 for an
// empty list.
int MonitorFromPoint(const QList<MONITOR_DBG_INFO>& monitors, const QPoint& point);
// The monitor that shares the largest area with the rectangle, else the one
// nearest to its centre; -1 for an empty list.
int MonitorFromRect(const QList<MONITOR_DBG_INFO>& monitors, const QRect& rect);
// The primary monitor, else the first; -1 for an empty list.
int PrimaryMonitor(const QList<MONITOR_DBG_INFO>& monitors);
