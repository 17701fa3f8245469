// The program's entry point. It takes no command-line arguments: any that
// are given are ignored.
#include "app/Dialog.h"
#include "app/GlobalObjects.h"
#include "app/PelkoraApp.h"
#include "app/ProgramMainWindow.h"
#include "foundation/CountryCurrency.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// STAND-IN for the main window until the count-sheet window is wired in
// here: shows the current currency's denominations, so that a start proves
// the settings, the database and the currency loaded.
class StandInMainWindow : public CDialog {
public:
    explicit StandInMainWindow(CPelkoraApp& app) : m_app(app) {}
    ~StandInMainWindow() override = default;

protected:
    void BuildControls() override
    {
        setWindowTitle(QStringLiteral("Pelkora - Vontaro"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("The count sheet is not part of this build yet."), this));
        const CCountryCurrency& currency = m_app.Currency();
        auto* grid = new QGridLayout;
        int line = 0;
        for (const _DENOM_GUI_ITEM& row : currency.Rows()) {
            grid->addWidget(new QLabel(row.nm, this), line, 0);
            grid->addWidget(new QLabel(currency.GetFormatter().FormatAmount(row.amt), this), line++, 1, Qt::AlignRight);
        }
        layout->addLayout(grid);
    }
    BOOL OnInitDialog() override
    {
        SetProgramMainWindow(this);
        return TRUE;
    }

private:
    CPelkoraApp& m_app;
};

std::unique_ptr<CDialog> MakeStandInMainWindow(CPelkoraApp& app, RescaleRecord*)
{
    return std::make_unique<StandInMainWindow>(app);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("pelkora"));
    QApplication::setOrganizationName(QStringLiteral("from Quendal"));

    int exitCode = 0;
    {
        CGlobalObjects globals;
        {
            CPelkoraApp app;
            app.SetMainWindowFactory(&MakeStandInMainWindow);
            app.InitInstance();
            exitCode = app.ExitInstance();
        }
    }
    return exitCode;
}
