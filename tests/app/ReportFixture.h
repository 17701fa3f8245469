#pragma once
// A small report page for the report window: a print button, a link to an
// anchor of its own, a link outside, a link to another file and a program
// image, long enough for two printed pages and without any digit in its
// text (so a page number would show). Its file name holds a '#' and a blank.
#include "app/ReportOpening.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

class ReportFixture {
public:
    ReportFixture()
    {
        m_path = m_dir.path() + QStringLiteral("/Report #one view.htm");
        QString rows;
        const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf", "hotel"};
        for (const char* a : words) {
            for (const char* b : words)
                rows += QStringLiteral("<p>Denomination %1 %2 counted</p>").arg(QLatin1String(a), QLatin1String(b));
        }
        const QString html =
            QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<html><head>"
                           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"><title>Fixture</title>"
                           "<style type=text/css><!--\n.pos_fixed{ text-align: center; margin: 0; }\n@media print {\n"
                           ".pos_fixed{display: none; margin: 0; }\n}--></style></head><body>"
                           "<p align=center><b>Cash Counting Report</b></p><p align=center>%1</p>"
                           "<p><a href=\"#totals\">Jump to totals</a> <a href=\"https://www.vontaro.example/software\">"
                           "Vendor page</a> <a href=\"other view.htm\">Other view</a></p>%2"
                           "<p><a name=\"totals\"></a>Totals of the count</p><p>Difference é ok</p></body></html>")
                .arg(BuildPrintButtonHtml(kOpenReportInReportWindow), rows);
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("\xEF\xBB\xBF");
            f.write(html.toUtf8());
        }
    }

    const QString& Path() const { return m_path; }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
