/*
 * Turns the program's '|'-separated filter text and OFN_ flag words into a FileDialogRequest, runs
 * it through FileDialogSeam::Run and hands back the chosen path or paths with the answer code. The
 * save and open dialogs share FillFilters for the filter list and RunWithRetry, which runs a
 * failed dialog once more in fallback mode and never reports Chosen without a path. The folder
 * dialog runs once with no retry and maps its answer to 0, 1 or 2 itself.
 */
#include "app/FileDialogs.h"

#include "app/FileDialogSeam.h"

#include <QRegularExpression>

namespace {

// Splits on any run of ';', ',' or whitespace and drops empty pieces: "*.csv; *.txt" gives
// ["*.csv", "*.txt"], and blank text gives an empty list.
QStringList SplitPatterns(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[;,\\s]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// Builds one Qt name filter from a pair. ("CSV Files (*.csv)", "*.csv") gives "CSV Files (*.csv)";
// ("All Files (*.*)", "*.*") gives "All Files (*)"; a description without a group, such as "Text",
// gives "Text (*.txt)".
QString QtFilterFor(const QString& description, const QString& patternText)
{
    const QStringList patterns = SplitPatterns(patternText);
    QStringList qtPatterns;
    for (const QString& p : patterns)
        qtPatterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);

    // A description that already shows its patterns in a closing "(...)"
    // loses that group: Qt takes the patterns from the last group, and the
    // group is written again with the converted patterns.
    QString shown = description.trimmed();
    if (shown.endsWith(QLatin1Char(')'))) {
        const qsizetype open = shown.lastIndexOf(QLatin1Char('('));
        // The slice is the text between '(' and the closing ')'. It is compared with the
        // unconverted patterns in their order, so a group that differs is kept and a second group
        // follows it.
        if (open >= 0 && SplitPatterns(shown.mid(open + 1, shown.size() - open - 2)) == patterns)
            shown = shown.left(open).trimmed();
    }
    const QString group = qtPatterns.join(QLatin1Char(' '));
    // An empty description gives the bare pattern group.
    return shown.isEmpty() ? group : shown + QStringLiteral(" (") + group + QLatin1Char(')');
}

int RunWithRetry(FileDialogRequest& request, QStringList& paths)
{
    FileDialogAnswer answer = FileDialogSeam::Run(request);
    if (answer.code == FileDialogAnswer::Error) {
        request.fallback = true;
        // These changes are made to the caller's request and stay there after the call.
        request.flags &= ~DWORD(OFN_ENABLESIZING);
        answer = FileDialogSeam::Run(request);
    }
    // A Chosen answer with no paths becomes Error, so the callers' paths.first() always has an
    // element.
    if (answer.code == FileDialogAnswer::Chosen && answer.paths.isEmpty())
        answer.code = FileDialogAnswer::Error;
    if (answer.code == FileDialogAnswer::Chosen)
        paths = answer.paths;
    // Any code other than Chosen or Cancelled is reported as Error. paths is written only on
    // Chosen.
    return answer.code == FileDialogAnswer::Chosen || answer.code == FileDialogAnswer::Cancelled ? answer.code
                                                                                                : int(FileDialogAnswer::Error);
}

void FillFilters(FileDialogRequest& r, const QString& filter, int filterIndex)
{
    r.nameFilters = ConvertFileDialogFilter(filter);
    // filterIndex counts from 1 and the request counts from 0. With two filters, 2 gives 1, while
    // 0 or 3 gives -1.
    r.selectedFilter = filterIndex > 0 && filterIndex <= r.nameFilters.size() ? filterIndex - 1 : -1;
}

} // namespace

QStringList ConvertFileDialogFilter(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The first empty part ends the list, as the empty string that ends a
    // NUL-separated filter does.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() || parts[i + 1].trimmed().isEmpty())
            break;
        result.append(QtFilterFor(parts[i], parts[i + 1]));
    }
    return result;
}

int ShowSaveFileDialog(QString& path, QWidget* owner, DWORD flags, const QString& defaultExt, const QString& filter,
                       int filterIndex, const QString& fileName, const QString& initialFolder, const QString& title)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.owner = owner;
    r.title = title;
    // The base flags include OFN_OVERWRITEPROMPT, so confirmOverwrite below is always true.
    // Multi-select is removed even when the caller asks for it.
    r.flags = (kFileDialogBaseFlags | flags) & ~DWORD(OFN_ALLOWMULTISELECT);
    FillFilters(r, filter, filterIndex);
    r.defaultSuffix = defaultExt;
    r.fileName = fileName;
    r.directory = initialFolder;
    r.confirmOverwrite = (r.flags & OFN_OVERWRITEPROMPT) != 0;
    // A save dialog lets the user name a new file whatever the flags say.
    r.fileMustExist = false;
    r.showHidden = (r.flags & OFN_FORCESHOWHIDDEN) != 0;
    QStringList paths;
    const int code = RunWithRetry(r, paths);
    if (code == FileDialogAnswer::Chosen)
        path = paths.first();
    return code;
}

int ShowOpenFileDialog(QString& paths, QWidget* owner, DWORD flags, const QString& filter, int filterIndex,
                       const QString& initialFolder, const QString& title)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.owner = owner;
    r.title = title;
    r.flags = kFileDialogBaseFlags | flags;
    FillFilters(r, filter, filterIndex);
    r.directory = initialFolder;
    r.multiSelect = (r.flags & OFN_ALLOWMULTISELECT) != 0;
    r.fileMustExist = (r.flags & OFN_FILEMUSTEXIST) != 0;
    r.showHidden = (r.flags & OFN_FORCESHOWHIDDEN) != 0;
    QStringList chosen;
    const int code = RunWithRetry(r, chosen);
    if (code == FileDialogAnswer::Chosen)
        paths = r.multiSelect ? chosen.join(QLatin1Char('|')) : chosen.first();
    return code;
}

int BrowseForFolder(QString& path, const QString& initialFolder, QWidget* owner, DWORD flags, const QString& title)
{
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Folder;
    r.owner = owner;
    r.title = title;
    // Unlike the file dialogs, the base flags are not added here.
    r.flags = flags;
    r.directory = initialFolder;
    const FileDialogAnswer answer = FileDialogSeam::Run(r);
    if (answer.code == FileDialogAnswer::Cancelled)
        return 1;
    // Error, an empty first path or one longer than kBrowseFolderMaxPath (1040) characters all
    // give 2, and path is then left untouched.
    if (answer.code != FileDialogAnswer::Chosen || answer.paths.isEmpty() || answer.paths.first().isEmpty() ||
        answer.paths.first().size() > kBrowseFolderMaxPath)
        return 2;
    path = answer.paths.first();
    return 0;
}
