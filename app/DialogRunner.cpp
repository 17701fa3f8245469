/*
 * Runs a CDialog modally under a caller-chosen font and logs runs that cannot start or that end
 * badly. DialogTemplateId only labels the log lines, as a number or a name. The font is changed
 * only where a size or typeface is given. The dialog is reparented only when its parent differs.
 */
#include "app/DialogRunner.h"

#include "app/Dialog.h"
#include "foundation/EventLog.h"

#include <QFont>

#include <cstdint>

QString DialogTemplateId::LogName() const { return IsNumber() ? QStringLiteral("is_ID") : m_name; }

const void* DialogTemplateId::LogPointer() const
{
    if (IsNumber())
        return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(static_cast<std::uint16_t>(m_id)));
    return m_name.constData();
}

int DoModalRescaled(QWidget* parent, CDialog* dialog, const DialogTemplateId& templateId, const QString& typeface,
                    std::uint16_t pointSize, BOOL* applied)
{
    // Cleared first, so a run that cannot start reports FALSE.
    if (applied)
        *applied = FALSE;
    const QString name = templateId.LogName();
    const void* templ = templateId.LogPointer();
    if (!dialog || dialog->IsRunning()) {
        gEventLog.Log(524, "pDlgTmlp=0x%p, pPar=0x%p, templ=0x%p (%s)", static_cast<const void*>(dialog),
                      static_cast<const void*>(parent), templ, name);
        return -1;
    }

    BOOL rewritten = FALSE;
    QFont font = dialog->font();
    if (pointSize != 0) {
        font.setPointSize(pointSize);
        rewritten = TRUE;
    }
    if (!typeface.isEmpty()) {
        font.setFamilies(QStringList{typeface});
        rewritten = TRUE;
    }
    if (rewritten)
        dialog->setFont(font);
    // setParent with one argument would reset the window flags; passing the current flags keeps
    // the dialog a window.
    if (dialog->parentWidget() != parent)
        dialog->setParent(parent, dialog->windowFlags());

    // DoModal builds the controls on the first run, so a font set above is what the layout is made
    // with.
    const int result = dialog->DoModal();
    // A rescale request is not a failure: it is logged as information and handed back for the
    // caller to run again.
    if (result == kRescaleDialogResult) {
        gEventLog.LogInfo("[1050] Rescaling: pDlgTmlp=0x%p, pPar=0x%p, templ=0x%p (%s)", static_cast<const void*>(dialog),
                          static_cast<const void*>(parent), templ, name);
    } else if (result == -1 || result == IDABORT) {
        gEventLog.Log(525, "nRes=%d, pDlgTmlp=0x%p, pPar=0x%p, templ=0x%p (%s)", result,
                      static_cast<const void*>(dialog), static_cast<const void*>(parent), templ, name);
    }
    if (applied)
        *applied = rewritten;
    return result;
}
