#pragma once
// The one place where the program's file and folder dialogs are shown. The
// wrappers in FileDialogs.h describe the dialog they want in a request; the
// seam shows it (QFileDialog) or, in tests, hands the request to a script
// that answers it without a modal loop.
#include "foundation/WinTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct FileDialogRequest {
    enum class Kind { Save, Open, Folder };

    Kind kind = Kind::Open;
    QWidget* owner = nullptr;
    QString title;
    DWORD flags = 0;            // the caller's flags with the base flags added
    QStringList nameFilters;    // Qt name filters: "CSV Files (*.csv)"
    int selectedFilter = -1;    // index into nameFilters; -1 none
    QString defaultSuffix;      // appended when the name typed has none
    QString directory;          // start folder
    QString fileName;           // initial file name
    bool confirmOverwrite = false;
    bool fileMustExist = false;
    bool multiSelect = false;
    bool showHidden = false;
    // The second attempt after the first failed: the program's own dialog,
    // without the platform's.
    bool fallback = false;
};

struct FileDialogAnswer {
    enum Code : int { Chosen = 0, Cancelled = 1, Error = 2 };

    int code = Cancelled;
    QStringList paths;
};

class FileDialogSeam {
public:
    using Handler = std::function<FileDialogAnswer(const FileDialogRequest&)>;

    // Shows the dialog: through the installed handler, or QFileDialog.
    static FileDialogAnswer Run(const FileDialogRequest& request);
    // Installs a handler (empty: the real dialog again).
    static void SetHandler(Handler handler);
};

// A test's answers to the file dialogs: installed for the object's lifetime,
// answers taken in order (Cancelled when none is left), requests recorded.
class FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    void Answer(int code, const QStringList& paths = {});
    const QList<FileDialogRequest>& Requests() const { return m_requests; }

private:
    QList<FileDialogAnswer> m_answers;
    QList<FileDialogRequest> m_requests;
};
