#pragma once
// Runs a dialog modally with another font: the requested point size and
// typeface are set on the dialog before its controls are built, so that its
// layout is made for that font. The main window is run this way at start-up
// and built again one point smaller whenever it ends with
// kRescaleDialogResult because it does not fit on its screen.
#include "app/DialogResults.h"
#include "foundation/WinTypes.h"

#include <QString>

#include <cstdint>

class CDialog;
class QWidget;

// Names a dialog in the runner's log lines: by number (logged as "is_ID") or by name.
class DialogTemplateId {
public:
    DialogTemplateId(int id) : m_id(id) {}
    DialogTemplateId(const QString& name) : m_name(name) {}
    DialogTemplateId(const char16_t* name) : m_name(QString::fromUtf16(name)) {}

    bool IsNumber() const { return m_name.isNull(); }
    int Number() const { return m_id; }
    // The name for the log, "is_ID" for a number.
    QString LogName() const;
    // The value logged as "templ=0x%p": the number, or the name's address.
    const void* LogPointer() const;

private:
    int m_id = 0;
    QString m_name;
};

// Sets the font and runs the dialog (CDialog::DoModal). typeface: null or
// empty keeps the dialog's typeface; pointSize 0 keeps its size. *applied
// tells whether a point size or a typeface was set. Returns the dialog's
// result; -1 when the dialog cannot be run (no dialog, or it runs already).
// Logs 524 when it cannot be run, the information entry 1050 for a result of
// kRescaleDialogResult, and 525 for a result of -1 or IDABORT.
int DoModalRescaled(QWidget* parent, CDialog* dialog, const DialogTemplateId& templateId, const QString& typeface,
                    std::uint16_t pointSize, BOOL* applied);

// The start-up loop's record of the main window's font-size attempts. The
// main window raises attempt when it does not fit its screen and ends with
// kRescaleDialogResult; the loop then runs it again one point smaller.
struct RescaleRecord {
    int attempt = 0;
    int initialPointSize = 14;
    int currentPointSize = 14;
};
