#pragma once
// Opening a generated HTML report the way the user chose with the setting
// OpenRptsIn: 0 the web browser, 1 the program the desktop associates with
// web pages, 2 (or any other value) the built-in report window. Reports
// carry a floating print button whose HTML comes from here too.
#include "foundation/WinTypes.h"

#include <QString>

class QWidget;

// The OpenRptsIn values.
enum : int { kOpenReportInBrowser = 0, kOpenReportInAssociatedProgram = 1, kOpenReportInReportWindow = 2 };

// Opens the report file (".htm" or ".html"): 1 shown, 0 left unopened at
// the user's choice (last error 1223), -1 failed (87 no path, 182 another
// extension, else the error of the opening). mode is the report window's
// kind (1 count report, 2 previous-counts view); modal asks the report window
// to run modally, with the main window hidden meanwhile and closed
// afterwards. A modal window that fails to open shows the main window again
// and leaves it open. In the report window the file is deleted when the
// window goes.
int OpenHtmlReport(const QString& path, int mode, int openIn, BOOL modal, QWidget* owner);

// The report's print button: a link that prints the page, with the print
// icon and the localized label. The icon is the program's resource for the
// report window, a copy in the temporary folder for outside programs (which
// cannot read the program's resources). Without an icon (event 991) the
// button is still made.
QString BuildPrintButtonHtml(int openIn);

// The name of the icon's copy in the temporary folder.
inline constexpr char16_t kPrintIconFileName[] = u"plkraprnticn.gif";
