/*
 * Opens the print or print-preview dialog, or hands the request to an installed handler instead.
 * The real path builds a shared high-resolution printer, wires the caller's paint and finished
 * callbacks into the dialog's signals, and opens the dialog without waiting; the dialog deletes
 * itself when closed. PrintDialogScript replaces the handler for its lifetime, keeps each request
 * with its callbacks, and lets a test paint into a PDF printer and finish each request at most
 * once.
 */
#include "app/PrintDialogSeam.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWidget>

namespace {

PrintDialogSeam::Handler& HandlerRef()
{
    static PrintDialogSeam::Handler handler;
    return handler;
}

BOOL OpenRealDialog(const PrintDialogRequest& request, PrintDialogSeam::Paint paint, PrintDialogSeam::Finished finished)
{
    // The printer lives as long as the dialog: the callbacks that hold it go with the dialog's connections.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QDialog* dialog = nullptr;
    if (request.preview) {
        auto* preview = new QPrintPreviewDialog(printer.get(), request.owner);
        // Each time the preview needs its pages, paint draws on the printer the signal passes in.
        QObject::connect(preview, &QPrintPreviewDialog::paintRequested, preview,
                         [paint, printer](QPrinter* p) { paint(p); });
        QObject::connect(preview, &QDialog::finished, preview, [finished, printer](int) { finished(); });
        dialog = preview;
    } else {
        auto* print = new QPrintDialog(printer.get(), request.owner);
        // finished comes before accepted: the page is printed here, before the end is told.
        QObject::connect(print, &QDialog::finished, print, [paint, finished, printer](int result) {
            if (result == QDialog::Accepted)
                paint(printer.get());
            finished();
        });
        dialog = print;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal over the owner when there is one, otherwise modal to the whole application.
    dialog->setWindowModality(request.owner ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->open();
    return TRUE;
}

} // namespace

BOOL PrintDialogSeam::Open(const PrintDialogRequest& request, Paint paint, Finished finished)
{
    if (const Handler& handler = HandlerRef())
        return handler(request, std::move(paint), std::move(finished));
    return OpenRealDialog(request, std::move(paint), std::move(finished));
}

void PrintDialogSeam::SetHandler(Handler handler) { HandlerRef() = std::move(handler); }

PrintDialogScript::PrintDialogScript()
{
    PrintDialogSeam::SetHandler([this](const PrintDialogRequest& r, PrintDialogSeam::Paint paint,
                                       PrintDialogSeam::Finished finished) -> BOOL {
        // A refused request is not recorded, so Count does not change and its finished callback is
        // never called.
        if (m_refuseNext) {
            m_refuseNext = false;
            return FALSE;
        }
        m_open.append({r, std::move(paint), std::move(finished), false});
        if (m_auto) {
            // The index of the request just recorded, so the automatic path prints and finishes it
            // exactly as a test calling PrintTo and Finish would.
            const int i = int(m_open.size()) - 1;
            if (!m_autoPdf.isEmpty())
                PrintTo(i, m_autoPdf);
            Finish(i);
        }
        return TRUE;
    });
}

PrintDialogScript::~PrintDialogScript() { PrintDialogSeam::SetHandler({}); }

BOOL PrintDialogScript::PrintTo(int i, const QString& pdfPath)
{
    if (i < 0 || i >= m_open.size() || m_open[i].done)
        return FALSE;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    m_open[i].paint(&printer);
    return TRUE;
}

void PrintDialogScript::Finish(int i)
{
    if (i < 0 || i >= m_open.size() || m_open[i].done)
        return;
    m_open[i].done = true;
    // done is set and the callback copied before the call, so a finished that calls Finish(i)
    // again returns at once, and the callback outlives any growth of m_open while it runs.
    const PrintDialogSeam::Finished finished = m_open[i].finished;
    finished();
}
