#pragma once
// The hourglass while the program works: the wait cursor is shown over every
// window from construction until the object goes out of scope, whatever way
// the scope is left. Objects nest; the cursor returns to normal when the
// outermost one ends. Only for the UI thread.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again after something (a message box) changed
    // the cursor while this object was alive.
    void Restore();

    // How many wait cursors are alive now.
    static int Depth();
};
