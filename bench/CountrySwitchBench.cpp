// Cost of choosing a country in the main window: the real window, run by the
// start-up loop on a 1024x768 work area (offscreen), chooses each of the
// built-in countries in turn from its currency menu; the median and the
// slowest choice are printed. Beside it, the floor of the same work: a plain
// window that creates and places as many labels and line edits as the
// country's count sheet has (four a row) and resizes itself. The run ends
// with the ratios against the floor.
//
//     CountrySwitchBench [rounds]        (default 3 rounds of every country)
// Under a Russian interface: PELKORA_BENCH_RUSSIAN=1.
#include "app/Dialog.h"
#include "app/DisplayMonitors.h"
#include "app/GlobalObjects.h"
#include "app/PelkoraApp.h"
#include "app/QtTranslations.h"
#include "foundation/CountryCurrency.h"
#include "foundation/CountryMenuTable.h"
#include "foundation/CountryNames.h"
#include "foundation/CountryTable.h"
#include "foundation/EventLog.h"
#include "foundation/LocalizedStrings.h"
#include "mainwnd/PelkoraDlg.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// Median and maximum of a list of milliseconds; both stay 0 for an empty list.
struct Figures {
    double median = 0.0;
    double slowest = 0.0;
};

// The list is taken by value, so sorting leaves the caller's vector untouched. For an even size
// the median is the upper middle element: four sorted values give the third.
Figures Summarise(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    f.median = ms[ms.size() / 2];
    f.slowest = ms.back();
    return f;
}

// The floor: the rows of the count sheet as plain widgets in a plain window.
double FloorSwitch(QWidget& window, QList<QWidget*>& made, qsizetype rows)
{
    QElapsedTimer t;
    t.start();
    // The previous country's widgets are deleted inside the timed span, so each call measures
    // teardown as well as building.
    qDeleteAll(made);
    made.clear();
    int y = 8;
    for (qsizetype i = 0; i < rows; ++i) {
        auto* name = new QLabel(QStringLiteral("Denomination %1").arg(i), &window);
        auto* value = new QLabel(QStringLiteral("%1 x").arg(i), &window);
        auto* count = new QLineEdit(&window);
        auto* result = new QLabel(QStringLiteral("= 0"), &window);
        int x = 8;
        // Each row lays its four widgets left to right at their size hints, 6 pixels apart,
        // starting 8 pixels in.
        for (QWidget* w : {static_cast<QWidget*>(name), static_cast<QWidget*>(value), static_cast<QWidget*>(count),
                           static_cast<QWidget*>(result)}) {
            const QSize s = w->sizeHint();
            w->setGeometry(x, y, s.width(), s.height());
            w->show();
            x += s.width() + 6;
            made << w;
        }
        // The row height is taken from the line edit after setGeometry, plus 2 pixels between
        // rows.
        y += count->height() + 2;
    }
    // The fixed width is 800 and the height fits every row plus an 8-pixel bottom margin.
    window.setFixedSize(800, y + 8);
    // Pending layout and paint events are handled before the clock is read, as after each country
    // choice in the program.
    QCoreApplication::processEvents();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // A temporary home with its own XDG folders keeps the run away from the user's own
    // configuration and data.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    for (const char* sub : {"config", "data", "state", "cache", "runtime"}) {
        QDir().mkpath(home.filePath(QLatin1String(sub)));
        const QByteArray path = QFile::encodeName(home.filePath(QLatin1String(sub)));
        // For example, "config" becomes XDG_CONFIG_HOME and "runtime" becomes XDG_RUNTIME_DIR.
        const QByteArray name = "XDG_" + QByteArray(sub).toUpper() + (QByteArray(sub) == "runtime" ? "_DIR" : "_HOME");
        setenv(name.constData(), path.constData(), 1);
    }
    // The runtime folder is made owner-only (0700), as Qt expects of XDG_RUNTIME_DIR.
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    // Every variable is set before QApplication is constructed, since the platform plugin and
    // standard paths are read from the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelkora"));
    QApplication::setOrganizationName(QStringLiteral("from Quendal"));
    InitMainWndResources();
    // A non-numeric or zero argument gives atoi 0, which max raises to 1 round.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const bool russian = qEnvironmentVariableIntValue("PELKORA_BENCH_RUSSIAN") == 1;

    CGlobalObjects globals;
    gStrings.LoadLanguage(russian ? CLocalizedStrings::kLangRussian : CLocalizedStrings::kLangEnglish);
    std::unique_ptr<QTranslator> qtTexts = InstallQtTranslations(gStrings.GetUiCountryCode());
    std::unique_ptr<QTranslator> texts = InstallProgramTranslation(gStrings.GetUiCountryCode());

    // A single primary monitor of 1024x768 whose work area is 28 pixels shorter replaces the real
    // display list.
    MONITOR_DBG_INFO monitor;
    monitor.err = 0;
    monitor.rcMonitor = QRect(0, 0, 1024, 768);
    monitor.rcWork = QRect(0, 0, 1024, 740);
    monitor.dwFlags = MONITOR_DBG_INFO::MONITORINFOF_PRIMARY;
    SetDisplayMonitorSource([monitor] { return QList<MONITOR_DBG_INFO>{monitor}; });

    CPelkoraApp app;
    app.Settings().DatabaseFolderPath = home.path();
    app.Settings().HistoryFolderPath = home.path();
    app.Settings().CntryCode = 1;
    // The database in the temporary home must open, or the run ends with exit code 1.
    if (!app.LoadPersistentData(TRUE, TRUE)) {
        std::fprintf(stderr, "the database could not be opened\n");
        return 1;
    }
    app.SetMainWindowFactory([](CPelkoraApp& a, RescaleRecord* r) -> std::unique_ptr<CDialog> {
        return std::make_unique<CPelkoraDlg>(a, r);
    });

    std::vector<double> program;
    std::vector<double> floor;
    // Starting at 99 and 0 lets the first font size seen replace both.
    int smallest = 99;
    int largest = 0;
    double slowestMs = 0.0;
    QString slowestChoice;
    // The hook receives the built main window, drives every country choice and returns IDOK as the
    // dialog's result.
    CDialog::SetModalLoopHook([&](CDialog& dlg) {
        // The cast holds because the factory above only makes CPelkoraDlg.
        auto& main = static_cast<CPelkoraDlg&>(dlg);
        main.show();
        QCoreApplication::processEvents();
        QWidget plain;
        plain.show();
        QList<QWidget*> made;
        const QList<_NAME_AND_CODE>& countries = GetSortedCountryList();
        for (int round = 0; round < rounds; ++round) {
            for (const _NAME_AND_CODE& country : countries) {
                QAction* item = main.Command(GetMenuIdForCountry(country.code));
                // Countries with no menu command are skipped and add nothing to either list.
                if (!item)
                    continue;
                const int before = main.font().pointSize();
                QElapsedTimer t;
                t.start();
                item->trigger();
                QCoreApplication::processEvents();
                program.push_back(double(t.nsecsElapsed()) / 1e6);
                // Using >= means a tie goes to the later choice.
                if (program.back() >= slowestMs) {
                    slowestMs = program.back();
                    slowestChoice = QStringLiteral("%1 (round %2, %3 to %4 pt)")
                                        .arg(country.name).arg(round + 1).arg(before).arg(main.font().pointSize());
                }
                smallest = std::min(smallest, main.font().pointSize());
                largest = std::max(largest, main.font().pointSize());
                // The floor builds as many rows as the currency has just after the program's
                // switch, so both figures cover the same country.
                floor.push_back(FloorSwitch(plain, made, app.Currency().Rows().size()));
            }
        }
        return int(IDOK);
    });
    app.RunMainWindow();
    // The hook is cleared so no later dialog is handed to it.
    CDialog::SetModalLoopHook({});

    const Figures p = Summarise(program);
    const Figures f = Summarise(floor);
    std::printf("%zu country choices at 1024x768 (%s), font %d to %d pt\n", program.size(),
                russian ? "Russian" : "English", smallest, largest);
    std::printf("%-28s %10s %10s\n", "", "median", "slowest");
    std::printf("%-28s %8.2f ms %8.2f ms\n", "country chosen (program)", p.median, p.slowest);
    std::printf("%-28s %8.2f ms %8.2f ms\n", "same widgets, plain window", f.median, f.slowest);
    // Ratios are printed only when the floor figures are nonzero, for example not when no country
    // had a menu command.
    if (f.median > 0.0 && f.slowest > 0.0)
        std::printf("%-28s %9.2fx %9.2fx\n", "ratio", p.median / f.median, p.slowest / f.slowest);
    std::printf("slowest choice: %s\n", qPrintable(slowestChoice));
    return 0;
}
