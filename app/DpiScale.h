#pragma once
// The screen's scale against 96 logical pixels per inch. Qt already draws in
// device-independent pixels, so the scale is the residue that the logical
// DPI of the window's screen carries (1.0 on most set-ups): sizes that the
// program gives in pixels are multiplied by it.
#include "foundation/WinTypes.h"
#include "foundation/Records.h"

class QWidget;


// The scale of a device with these logical pixels per inch: dpi / 96 each.
// FALSE, and the scale left alone, unless both are above 0.
BOOL DpiScaleFromLogicalDpi(int dpiX, int dpiY, _DPI_SCALE& scale);

// size * dpi / 96, rounded to the nearest pixel.
int ScaleByDpi(int size, int dpi);

// The process-wide scale, worked out once from the window (else the main
// window, else the primary screen) and kept. When nothing can be measured the
// scale kept so far (1.0 until known) is handed out and the result is FALSE.
BOOL GetDpiScale(_DPI_SCALE& scale, QWidget* window);
