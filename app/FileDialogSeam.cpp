/*
 * Shows file and folder dialogs from a request. An installed handler answers first; otherwise a
 * QFileDialog is configured from the request fields. FileDialogScript installs a handler for its
 * own lifetime. That handler records each request and hands back queued answers in order. Its
 * destructor removes the handler, so the real dialog returns afterwards.
 */
#include "app/FileDialogSeam.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace {

FileDialogSeam::Handler& InstalledHandler()
{
    static FileDialogSeam::Handler handler;
    return handler;
}

FileDialogAnswer RunQFileDialog(const FileDialogRequest& r)
{
    FileDialogAnswer answer;
    // QFileDialog is a widget and needs a QApplication; without one the answer is Error and
    // nothing is shown.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        answer.code = FileDialogAnswer::Error;
        return answer;
    }
    QFileDialog dlg(r.owner, r.title, r.directory);
    if (r.fallback)
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    switch (r.kind) {
    case FileDialogRequest::Kind::Save:
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        // The request asks for confirmation, but Qt's option suppresses it, so the flag is
        // inverted.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirmOverwrite);
        break;
    case FileDialogRequest::Kind::Open:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // multiSelect takes precedence over fileMustExist. A single Open without fileMustExist
        // accepts names that do not exist yet.
        dlg.setFileMode(r.multiSelect ? QFileDialog::ExistingFiles
                                      : (r.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        break;
    case FileDialogRequest::Kind::Folder:
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // Filters, suffix and file name do not apply to folder picking and are skipped for it.
    if (r.kind != FileDialogRequest::Kind::Folder) {
        if (!r.nameFilters.isEmpty())
            dlg.setNameFilters(r.nameFilters);
        // An index outside nameFilters selects nothing, and the dialog keeps its own choice.
        if (r.selectedFilter >= 0 && r.selectedFilter < r.nameFilters.size())
            dlg.selectNameFilter(r.nameFilters[r.selectedFilter]);
        if (!r.defaultSuffix.isEmpty())
            dlg.setDefaultSuffix(r.defaultSuffix);
        if (!r.fileName.isEmpty())
            dlg.selectFile(r.fileName);
    }
    if (r.showHidden)
        dlg.setFilter(dlg.filter() | QDir::Hidden);
    if (dlg.exec() != QDialog::Accepted) {
        answer.code = FileDialogAnswer::Cancelled;
        return answer;
    }
    answer.paths = dlg.selectedFiles();
    // An accepted dialog that returns no paths counts as Error, so Chosen always carries at least
    // one path.
    answer.code = answer.paths.isEmpty() ? FileDialogAnswer::Error : FileDialogAnswer::Chosen;
    return answer;
}

} // namespace

FileDialogAnswer FileDialogSeam::Run(const FileDialogRequest& request)
{
    if (const Handler& handler = InstalledHandler())
        return handler(request);
    return RunQFileDialog(request);
}

void FileDialogSeam::SetHandler(Handler handler) { InstalledHandler() = std::move(handler); }

FileDialogScript::FileDialogScript()
{
    // The lambda captures this, which the destructor makes sound by uninstalling it. With no
    // answers left, FileDialogAnswer{} is returned, whose code defaults to Cancelled.
    FileDialogSeam::SetHandler([this](const FileDialogRequest& r) {
        m_requests.append(r);
        if (m_answers.isEmpty())
            return FileDialogAnswer{};
        return m_answers.takeFirst();
    });
}

FileDialogScript::~FileDialogScript() { FileDialogSeam::SetHandler({}); }

void FileDialogScript::Answer(int code, const QStringList& paths) { m_answers.append(FileDialogAnswer{code, paths}); }
