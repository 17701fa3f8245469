/*
 * Keeps the program-wide main window in a guarded pointer, so a destroyed window reads back as
 * null.
 */
#include "app/ProgramMainWindow.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget>& MainWindowRef()
{
    static QPointer<QWidget> window;
    return window;
}
} // namespace

void SetProgramMainWindow(QWidget* window) { MainWindowRef() = window; }

QWidget* ProgramMainWindow() { return MainWindowRef().data(); }
