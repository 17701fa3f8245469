#pragma once
// A window with real content that ends itself with the rescale result while
// it is larger than the given screen, as the main window does.
#include "app/Dialog.h"
#include "app/DialogRunner.h"

#include <QGridLayout>
#include <QLabel>
#include <QSize>

class FitDialog : public CDialog {
public:
    FitDialog(RescaleRecord* record, QSize screen, int rows = 6) : m_record(record), m_screen(screen), m_rows(rows) {}

protected:
    void BuildControls() override
    {
        auto* grid = new QGridLayout(this);
        for (int row = 0; row < m_rows; ++row) {
            grid->addWidget(new QLabel(QStringLiteral("Denomination row %1 with its name").arg(row), this), row, 0);
            grid->addWidget(new QLabel(QStringLiteral("9,999,999.99"), this), row, 1);
        }
    }
    BOOL OnInitDialog() override
    {
        if (m_record->attempt < 8 && (width() > m_screen.width() || height() > m_screen.height())) {
            ++m_record->attempt;
            EndDialog(kRescaleDialogResult);
        }
        return TRUE;
    }

private:
    RescaleRecord* m_record;
    QSize m_screen;
    int m_rows;
};
