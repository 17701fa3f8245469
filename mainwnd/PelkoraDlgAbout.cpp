/*
 * Opens the About dialog as a modal child of the main window.
 */
#include "mainwnd/PelkoraDlg.h"

#include "mainwnd/AboutDlg.h"

void CPelkoraDlg::OnHelpAbout()
{
    CAboutDlg dlg(this);
    dlg.DoModal();
}
