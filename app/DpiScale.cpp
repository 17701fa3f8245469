/*
 * Works out the DPI scale once and keeps it for the process behind a mutex. The window is measured
 * first, then the main window, then the primary screen. A failed measurement leaves nothing kept,
 * so the next call measures again. The two helpers convert logical DPI to a factor and scale pixel
 * sizes.
 */
#include "app/DpiScale.h"

#include "app/ProgramMainWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <mutex>

namespace {
// The lock serialises calls to GetDpiScale; once known is set, the scale never changes.
struct KeptScale {
    std::mutex lock;
    bool known = false;
    _DPI_SCALE scale;
};
KeptScale& Kept()
{
    static KeptScale kept;
    return kept;
}
} // namespace

BOOL DpiScaleFromLogicalDpi(int dpiX, int dpiY, _DPI_SCALE& scale)
{
    if (dpiX <= 0 || dpiY <= 0)
        return FALSE;
    scale.x = dpiX / 96.0;
    scale.y = dpiY / 96.0;
    return TRUE;
}

int ScaleByDpi(int size, int dpi)
{
    const long long scaled = static_cast<long long>(size) * dpi;
    // 48 is half of 96, so the result rounds half away from zero: ScaleByDpi(10, 120) gives 1248 /
    // 96 = 13.
    return static_cast<int>(scaled >= 0 ? (scaled + 48) / 96 : (scaled - 48) / 96);
}

BOOL GetDpiScale(_DPI_SCALE& scale, QWidget* window)
{
    KeptScale& kept = Kept();
    std::lock_guard<std::mutex> guard(kept.lock);
    if (kept.known) {
        scale = kept.scale;
        return TRUE;
    }
    if (!window)
        window = ProgramMainWindow();
    int dpiX = 0;
    int dpiY = 0;
    if (window) {
        dpiX = window->logicalDpiX();
        dpiY = window->logicalDpiY();
    } else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()) {
        dpiX = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
        dpiY = qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    }
    _DPI_SCALE measured;
    if (!DpiScaleFromLogicalDpi(dpiX, dpiY, measured)) {
        // known stays false here, so a later call with a measurable window tries again.
        scale = kept.scale;
        return FALSE;
    }
    kept.scale = measured;
    kept.known = true;
    scale = measured;
    return TRUE;
}
