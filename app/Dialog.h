#pragma once
// The base of the program's dialogs. A dialog builds its controls in
// BuildControls() (once, when it is first run), is initialised in
// OnInitDialog() and then runs modally. A dialog may end itself while it is
// being initialised: it is then never shown and DoModal() returns the result
// it ended with.
//
// Escape and the window's close button go to OnCancel(), an accepting button
// to OnOK(); the defaults end the dialog with IDCANCEL and IDOK.
//
// The modal loop ends only through EndDialog (done, accept, reject): hiding
// the dialog, as a window shown over it for a while may do, keeps it running.
#include "app/DialogResults.h"
#include "foundation/WinTypes.h"

#include <QDialog>

#include <functional>

class QEventLoop;

class CDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDialog(QWidget* parent = nullptr);
    ~CDialog() override;

    // Builds (once), initialises and runs the dialog; its result, or -1 when
    // the dialog is already running.
    virtual int DoModal();
    // Ends the dialog with the result. Called before the dialog is shown, the
    // run ends without showing it.
    void EndDialog(int result);

    // Builds the controls unless that was done already.
    void CreateControls();
    bool ControlsCreated() const { return m_controlsCreated; }
    bool IsRunning() const { return m_running; }
    // The event-loop level (QThread::loopLevel) of the dialog's modal loop
    // while that loop runs; 0 when it does not.
    int ModalLoopLevel() const { return m_loopLevel; }
    // How many dialogs are running (being initialised or in their loop).
    static int RunningDialogs();

    // The modal loop that DoModal() runs once the dialog is initialised:
    // exec() unless a hook is installed (tests answer the dialog there
    // without a nested event loop). The hook returns the dialog's result.
    using ModalLoopHook = std::function<int(CDialog&)>;
    static void SetModalLoopHook(ModalLoopHook hook);

    // The dialog blocks input to the program's other windows while it runs
    // (the default), or runs its loop as a window of its own that leaves
    // them alone.
    void SetApplicationModal(bool modal) { m_applicationModal = modal; }

protected:
    virtual void BuildControls() {}
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK();
    virtual void OnCancel();

    void accept() override;
    void reject() override;
    void done(int result) override;
    // A dialog closed while it runs hidden ends as a shown one does.
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the dialog and runs a local event loop until EndDialog.
    int RunModalLoop();

    bool m_controlsCreated = false;
    bool m_running = false;
    bool m_initialising = false;
    bool m_endedEarly = false;
    int m_earlyResult = 0;
    bool m_applicationModal = true;
    QEventLoop* m_loop = nullptr;
    int m_loopLevel = 0;
};
