#pragma once
// The window known program-wide as the main window: the owner of the
// clipboard, the window whose monitor and size the diagnostics describe, the
// window whose DPI scales icons. The main window announces itself during its
// initialisation and is forgotten when it is destroyed.
class QWidget;

void SetProgramMainWindow(QWidget* window);
// The main window, or null when there is none (or it was destroyed).
QWidget* ProgramMainWindow();
