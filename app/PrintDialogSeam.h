#pragma once
// The one place where the print and print-preview dialogs are shown. The
// real dialogs (QPrintDialog, QPrintPreviewDialog) open window-modal over
// their owner and return at once; the caller hears through its callbacks:
// paint for every printout the user asks for, finished once the dialog is
// gone and printing has ended. Tests install a script that answers with a
// printer of their own (a PDF file) whenever they choose.
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

struct PrintDialogRequest {
    QWidget* owner = nullptr;
    bool preview = false;
};

class PrintDialogSeam {
public:
    using Paint = std::function<void(QPrinter* printer)>;
    using Finished = std::function<void()>;
    // TRUE when the dialog opened; finished is then called exactly once
    // (unless the owner is destroyed first).
    using Handler = std::function<BOOL(const PrintDialogRequest&, Paint paint, Finished finished)>;

    static BOOL Open(const PrintDialogRequest& request, Paint paint, Finished finished);
    // Installs a handler (empty: the real dialogs again).
    static void SetHandler(Handler handler);
};

// A test's print dialogs: installed for the object's lifetime. Each request
// is recorded and stays open until the test prints it to a PDF file and/or
// finishes it; with SetAutoFinish the dialog is finished at once (the user
// cancelled), or printed to the given file and finished.
class PrintDialogScript {
public:
    PrintDialogScript();
    ~PrintDialogScript();
    PrintDialogScript(const PrintDialogScript&) = delete;
    PrintDialogScript& operator=(const PrintDialogScript&) = delete;

    // Answers every request at once: printed to pdfPath (when not empty) and finished.
    void SetAutoFinish(const QString& pdfPath) { m_auto = true; m_autoPdf = pdfPath; }
    // The next request is refused (the dialog cannot be opened).
    void RefuseNext() { m_refuseNext = true; }

    int Count() const { return int(m_open.size()); }
    const PrintDialogRequest& Request(int i) const { return m_open.at(i).request; }
    // Prints request i into a PDF file; FALSE when the request is gone.
    BOOL PrintTo(int i, const QString& pdfPath);
    // Ends request i as its dialog's end does.
    void Finish(int i);

private:
    struct Open {
        PrintDialogRequest request;
        PrintDialogSeam::Paint paint;
        PrintDialogSeam::Finished finished;
        bool done = false;
    };
    QList<Open> m_open;
    bool m_auto = false;
    bool m_refuseNext = false;
    QString m_autoPdf;
};
