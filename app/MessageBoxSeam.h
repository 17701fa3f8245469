#pragma once
// The one place where the program's message boxes and beeps happen. The real
// box is a QMessageBox with the buttons, icon and default button that the
// type asks for; tests install a script that answers instead.
#include "app/DialogResults.h"
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

enum : UINT {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = MB_ICONHAND,
    MB_ICONSTOP = MB_ICONHAND,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = MB_ICONEXCLAMATION,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = MB_ICONASTERISK,
    MB_DEFBUTTON1 = 0x0,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
    MB_DEFMASK = 0xF00,
};

struct MessageBoxRequest {
    QWidget* owner = nullptr;
    QString text;
    QString caption;
    UINT type = MB_OK;
};

class MessageBoxSeam {
public:
    using Handler = std::function<int(const MessageBoxRequest&)>;
    using BeepHandler = std::function<void(UINT)>;

    // Installs a handler (empty: the real box again).
    static void SetHandler(Handler handler);
    static void SetBeepHandler(BeepHandler handler);

    // Closes the boxes open over owner as their close button does (the box
    // answers Cancel where it has one); how many it closed.
    static int CloseBoxesOf(QWidget* owner);
    using CloseHandler = std::function<int(QWidget* owner)>;
    static void SetCloseHandler(CloseHandler handler);
};

// The real box of a request, not yet shown: its buttons (with the texts of
// Qt's translation for the interface language), icon and default button; it
// is never narrower than its title bar needs to show the whole title.
std::unique_ptr<QMessageBox> CreateMessageBox(const MessageBoxRequest& request);

// Shows the box and returns the button pressed (IDOK, IDCANCEL, IDYES ...).
// An empty caption is the program's title. Boxes and beeps happen on the UI
// thread: asked for on another thread, they run there while the caller
// waits, so the UI thread must be processing events meanwhile.
int ShowMessageBox(QWidget* owner, const QString& text, const QString& caption, UINT type);
// The program's error (MB_ICONHAND) and busy (MB_ICONEXCLAMATION) sounds.
void MessageBeep(UINT type);

// A test's answers to the message boxes: installed for the object's
// lifetime, answers taken in order (IDCANCEL when none is left), boxes and
// beeps recorded.
class MessageBoxScript {
public:
    MessageBoxScript();
    ~MessageBoxScript();
    MessageBoxScript(const MessageBoxScript&) = delete;
    MessageBoxScript& operator=(const MessageBoxScript&) = delete;

    void Answer(int result) { m_answers.append(result); }
    // Runs while each box is "open", before it is answered. A box closed
    // meanwhile (CloseBoxesOf) answers IDCANCEL and keeps its scripted answer.
    void OnBox(std::function<void(const MessageBoxRequest&)> action) { m_onBox = std::move(action); }
    const QList<MessageBoxRequest>& Boxes() const { return m_boxes; }
    const QList<UINT>& Beeps() const { return m_beeps; }
    // How many boxes were closed by CloseBoxesOf while open.
    int ClosedBoxes() const { return m_closed; }

private:
    std::function<void(const MessageBoxRequest&)> m_onBox;
    const MessageBoxRequest* m_open = nullptr;
    bool m_openClosed = false;
    int m_closed = 0;
    QList<int> m_answers;
    QList<MessageBoxRequest> m_boxes;
    QList<UINT> m_beeps;
};
