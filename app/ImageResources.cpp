/*
 * Maps resource numbers to Qt resource paths and loads them as icons, pixmaps and images. Icons
 * and PNG images are looked up under a settable folder, while ProgramResourcePath always uses ":/"
 * and registers the report resources on its first call. LoadIconForDpi scales the requested size
 * by DPI, takes the icon from the application style or from the program's icon files, and renders
 * it at the window's device pixel ratio. Each function returns a null or empty result on failure.
 */
#include "app/ImageResources.h"

#include "app/DpiScale.h"
#include "app/ProgramMainWindow.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// A function-local static, shared by the lookups and rewritten by SetResourceImageFolder.
QString& ResourceFolder()
{
    static QString folder = QStringLiteral(":/");
    return folder;
}

QString ResourcePath(const QString& relative)
{
    // The base gets a trailing '/' when it lacks one: "/tmp/res" and "png/5.png" give
    // "/tmp/res/png/5.png".
    QString base = ResourceFolder();
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + relative;
}

QIcon SystemIcon(int id)
{
    // The style icons need a widget application; without one every id gives a null icon.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return QIcon();
    switch (id) {
    case IDI_APPLICATION:
        return QApplication::windowIcon().isNull() ? app->style()->standardIcon(QStyle::SP_DesktopIcon)
                                                   : QApplication::windowIcon();
    case IDI_HAND: return app->style()->standardIcon(QStyle::SP_MessageBoxCritical);
    case IDI_QUESTION: return app->style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    case IDI_EXCLAMATION: return app->style()->standardIcon(QStyle::SP_MessageBoxWarning);
    case IDI_ASTERISK: return app->style()->standardIcon(QStyle::SP_MessageBoxInformation);
    default: return QIcon();
    }
}

QIcon ProgramIcon(int id)
{
    // An icon is read and decoded once: the main window takes its icons
    // again in every round of the start-up loop.
    static QHash<QString, QIcon> loaded;
    // Tries .png, .ico and .svg in that order, and the first cached or existing file wins. Missing
    // files are not cached, and keys are full paths, so a new folder loads afresh.
    for (const char* ext : {".png", ".ico", ".svg"}) {
        const QString path = ResourcePath(QStringLiteral("icons/%1%2").arg(id).arg(QLatin1String(ext)));
        if (const auto it = loaded.constFind(path); it != loaded.constEnd())
            return it.value();
        if (QFile::exists(path))
            return loaded.insert(path, QIcon(path)).value();
    }
    return QIcon();
}

} // namespace

// The report resources live in the app library; a static library's
// resources are registered by hand.
static void InitReportResources() { Q_INIT_RESOURCE(ReportResources); }

QString ProgramResourcePath(int id, const QString& type)
{
    // The static initializer registers the report resources exactly once, on the first call.
    static const bool registered = (InitReportResources(), true);
    (void)registered;
    // A type holding '/' or '.' could name another folder or extension, so it is refused. ("GIF",
    // 174) gives ":/gif/174.gif" when that resource exists.
    if (type.isEmpty() || type.contains(QLatin1Char('/')) || type.contains(QLatin1Char('.')))
        return QString();
    const QString lower = type.toLower();
    const QString path = QStringLiteral(":/%1/%2.%1").arg(lower).arg(id);
    return QFile::exists(path) ? path : QString();
}

void SetResourceImageFolder(const QString& folder) { ResourceFolder() = folder.isEmpty() ? QStringLiteral(":/") : folder; }

QPixmap LoadIconForDpi(int id, int cx, int cy, BOOL scaleToDpi, int module)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QPixmap();
    QWidget* mainWnd = ProgramMainWindow();
    if (scaleToDpi) {
        // Uses the main window's DPI, otherwise the primary screen's, otherwise 96.
        int dpiX = 96;
        int dpiY = 96;
        if (mainWnd) {
            dpiX = mainWnd->logicalDpiX();
            dpiY = mainWnd->logicalDpiY();
        } else if (QScreen* s = QGuiApplication::primaryScreen()) {
            dpiX = qRound(s->logicalDotsPerInchX());
            dpiY = qRound(s->logicalDotsPerInchY());
        }
        cx = ScaleByDpi(cx, dpiX);
        cy = ScaleByDpi(cy, dpiY);
    }
    if (cx <= 0 || cy <= 0)
        return QPixmap();
    const QIcon icon = module == kSystemIconModule ? SystemIcon(id) : ProgramIcon(id);
    if (icon.isNull())
        return QPixmap();
    const qreal dpr = mainWnd ? mainWnd->devicePixelRatioF() : qApp->devicePixelRatio();
    const QSize size(cx, cy);
    QPixmap pm = icon.pixmap(size, dpr);
    // Icons smaller than asked are stretched, as larger ones are shrunk.
    if (pm.deviceIndependentSize().toSize() != size) {
        // Scales to the requested size in physical pixels, ignoring the aspect ratio, then sets
        // the ratio back so the device-independent size equals size.
        pm = pm.scaled(size * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pm.setDevicePixelRatio(dpr);
    }
    return pm;
}

QImage LoadPngResource(int id)
{
    QImage image;
    if (!image.load(ResourcePath(QStringLiteral("png/%1.png").arg(id)), "PNG"))
        return QImage();
    return image;
}
