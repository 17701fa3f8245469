#pragma once
// Requests from outside to end the program: SIGTERM (the desktop logging out
// or shutting down, a service manager, `kill`), SIGHUP (the terminal that
// started the program went away) and SIGINT (Ctrl+C in that terminal). Each
// is taken as the main window's close: the count on the sheet is kept, the
// report windows close and the state is saved, then the program ends with
// exit code 0 as after a close by the user.
//
// The handler only wakes the UI thread (a self-pipe watched by a socket
// notifier); the UI thread then closes, innermost first, every popup and
// modal window open over the main window (a message box answers as its close
// button does, a dialog is cancelled, the wait window of a long job cancels
// its job and is waited for) and at last the main window itself, once its own
// event loop is the innermost one. A signal that comes while there is no main
// window (the start-up, after the main window has gone) closes what is open
// and keeps the start-up from opening the main window.
//
// A second of these signals, once one has arrived, ends the process at once
// with exit code 128 + the signal's number, saving nothing: the user, or the
// session manager, asked twice.
class SessionEnd {
public:
    // Installs the handlers; on the UI thread, once the QApplication exists.
    // A signal that was ignored when the program started (nohup, a background
    // job of a shell) stays ignored. FALSE when the wake-up could not be set
    // up: the signals then keep their default action.
    static bool Install();
    // TRUE once one of the signals has arrived (from any thread).
    static bool Requested();
};
