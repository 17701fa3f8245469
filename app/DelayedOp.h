#pragma once
// The wait window of a delayed operation: an icon, two text lines, a
// progress bar and Cancel. It opens only when the job outlasts its delay
// and closes when the job ends (app/DelayedOpRunner.h runs it).
//
// Cancel (the button, Escape, the close button) acts at most once: the
// button shows the stopping text, keeping its right edge, and is disabled,
// and the job's cancel flag and event are set. Without the cancel flag bit
// there is no Cancel and the window cannot be closed. F1 does nothing here.
// The window has its own taskbar entry when its owner is missing or hidden.
#include "app/Dialog.h"
#include "app/DelayedOpRunner.h"
#include "app/MenuBarDragger.h"

#include <QIcon>
#include <QPoint>
#include <QSize>
#include <QTimer>

#include <memory>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;

// Control ids of the window.
enum : int {
    IDC_DELAYED_OP_ICON = 1156,
    IDC_DELAYED_OP_LINE1 = 1149,
    IDC_DELAYED_OP_LINE2 = 1151,
    IDC_DELAYED_OP_PROGRESS = 1155,
};

// The window's private messages, as the job's status link and the runner send them.
enum : UINT {
    WM_DELAYED_OP_STATUS = 0x8001,    // wParam != 0: show the progress; lParam: texts to refresh (mask)
    WM_DELAYED_OP_END = 0x8002,       // wParam: the end code
    WM_DELAYED_OP_CANCEL = 0x8003,    // cancel, as the button would
    WM_DELAYED_OP_CONTROLS = 0x8004,  // wParam bit 1: refresh the texts of lParam; bit 0: show Cancel as allowed
};

// End codes of the window.
enum : int {
    kDelayedOpJobEnded = 105,
    kDelayedOpWorkerLeft = 1001,
};

class CDelayedOp : public CDialog {
    Q_OBJECT

public:
    CDelayedOp(const DelayedOpParams& job, std::shared_ptr<DelayedOpShared> shared, QWidget* parent = nullptr);
    ~CDelayedOp() override;

    // Runs the window until End(); its end code, or -1 when its loop ended
    // otherwise (the program quit). A test's modal-loop hook does not apply:
    // the window ends only with its job.
    int DoModal() override;

    // Ends the window with the code.
    void End(int code);
    // The job ended (the runner tells the window).
    void OnWorkerEnded() { End(kDelayedOpJobEnded); }
    // At most once per window: the stopping text, Cancel disabled, the
    // cancel flag and event set, and with flags bit 1 the grace timer armed.
    BOOL Cancel();
    BOOL IsCancelling() const { return m_cancelling; }
    // -1 unknown, 0 off, 1 on.
    int MarqueeState() const { return m_marquee; }

    // A private message, handled on the window's thread.
    void OnAppMessage(UINT message, qintptr wParam, qintptr lParam);

protected:
    void BuildControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void ShowProgress(int percent);
    void ApplyTexts(DWORD mask);
    // The Cancel button's text; the button is sized to it and keeps its right edge.
    void SetCancelText(const QString& text);
    void ApplyCancelAllowed();
    void OnGraceTimeout();
    void OnAbortPoll();
    void Unregister();

    DelayedOpParams m_job;
    std::shared_ptr<DelayedOpShared> m_shared;
    CMenuBarDragger m_dragger;

    QLabel* m_iconFrame = nullptr;
    QLabel* m_line1 = nullptr;
    QLabel* m_line2 = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;

    QIcon m_icon;
    QSize m_iconSize;
    QPoint m_textMargin;    // of the Cancel button: x and y around its text
    bool m_cancelling = false;
    int m_marquee = -1;
    bool m_abortSeen = false;

    QTimer m_grace;
    QTimer m_abortPoll;
    QEventLoop* m_loop = nullptr;
    bool m_ended = false;
    int m_endCode = -1;
};

// The text of a label with its '&' marks taken out (the character after
// each is kept; a '&' at the end ends the text).
QString StripMnemonics(const QString& text);
