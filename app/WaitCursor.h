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

    // How many wait cursors are alive now.
    static int Depth();
};
