#include "app/Dialog.h"
#include "app/DialogResults.h"
#include "app/MessageBoxSeam.h"
#include "common/DrawnText.h"
#include "common/ModalLoopStandIn.h"
#include "foundation/CountryTable.h"
#include "foundation/LogCapture.h"
#include "mainwnd/AddDenom.h"
#include "storage/SettingsStore.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr DWORD kUS = 1;

class AddDenomTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings.ini")));
        // Fills m_format with the built-in US format. Tests then change rndAmt, curSym or
        // posCurFmt before calling Run.
        GetBuiltInCurrencyData(kUS, &m_format, nullptr, 3);
    }
    void TearDown() override { CDialog::SetModalLoopHook({}); }

    // Runs the dialog; act fills it in and presses ADD (or leaves it). A
    // dialog still open afterwards is cancelled.
    int Run(int column, const std::function<void(CAddDenom&)>& act)
    {
        // Each Run builds a new dialog from the fixture's current format, existing list and
        // profile, so changes made between runs take effect.
        CAddDenom dlg(kUS, m_format, m_existing, column, nullptr, m_profile.get());
        const int result = RunWithModalLoopStandIn(dlg, act);
        // The result and caption are read while dlg still exists, because the tests check them
        // after Run returns.
        m_result = dlg.Result();
        m_caption = dlg.windowTitle();
        return result;
    }
    static void Fill(CAddDenom& dlg, const QString& name, DWORD kind, const QString& value, bool rare = false)
    {
        dlg.findChild<QLineEdit*>(QString::number(CAddDenom::IDC_NAME))->setText(name);
        auto* kinds = dlg.findChild<QComboBox*>(QString::number(CAddDenom::IDC_KIND));
        // Selects the combo row whose item data equals the kind.
        kinds->setCurrentIndex(kinds->findData(kind));
        dlg.findChild<QCheckBox*>(QString::number(CAddDenom::IDC_RARE))->setChecked(rare);
        dlg.findChild<QLineEdit*>(QString::number(CAddDenom::IDC_VALUE))->setText(value);
    }
    static void Add(CAddDenom& dlg) { dlg.findChild<QPushButton*>(QString::number(IDOK))->click(); }
    static DWORD Kind(CAddDenom& dlg)
    {
        return dlg.findChild<QComboBox*>(QString::number(CAddDenom::IDC_KIND))->currentData().toUInt();
    }
    static _DENOM_ITEM_WITH_ID Existing(const char* name, double amount, DWORD flags)
    {
        _DENOM_ITEM_WITH_ID d;
        d.id = 1;
        d.di.ctryCd = kUS;
        d.di.nm = QString::fromLatin1(name);
        d.di.amt = amount;
        d.di.flgs = flags;
        return d;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<SettingsStore> m_profile;
    _CURRENCY_FOTMAT_RAW m_format;
    QList<_DENOM_ITEM_WITH_ID> m_existing;
    _DENOM_ITEM m_result;
    QString m_caption;
};

TEST_F(AddDenomTest, TheValueIsCheckedAsTypedThenRounded)
{
    const struct {
        double step;
        const char* text;
        const char* message;  // start of the message; null when added
        double stored;
    } cases[] = {
        {0.01, "", "The value of denomination must be greater than zero.", 0},
        {0.01, "abc", "Please specify the value of denomination as a decimal number...", 0},
        {0.01, "0", "The value of denomination must be greater", 0},
        {0.01, "-1", "The value of denomination must be greater", 0},
        {0.01, "0.004", "The value of denomination cannot be less than $0.01 for the selected country: United States.", 0},
        {0.01, "0.005", "The value of denomination cannot be less than $0.01 for", 0},
        {0.01, "0.01", nullptr, 0.01},
        {0.01, "1.234", nullptr, 1.23},
        {0.01, "0.03", nullptr, 0.03},
        {0.01, "0.07", nullptr, 0.07},
        {0.05, "0.004", "The value of denomination cannot be less than $0.05 for", 0},
        {0.05, "0.03", "The value of denomination cannot be less than $0.05 for", 0},
        {0.05, "0.05", nullptr, 0.05},
        {0.05, "0.07", nullptr, 0.05},
        {0.05, "1.234", nullptr, 1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step << " \"" << c.text << "\"");
        m_format.rndAmt = c.step;
        MessageBoxScript boxes;
        bool valueFocused = false;
        const int result = Run(0, [&](CAddDenom& dlg) {
            Fill(dlg, QStringLiteral("Piece"), CAddDenom::KindCoin, QString::fromLatin1(c.text));
            Add(dlg);
            valueFocused = dlg.focusWidget() == dlg.findChild<QWidget*>(QString::number(CAddDenom::IDC_VALUE));
        });
        if (c.message) {
            EXPECT_EQ(result, IDCANCEL);
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(QString::fromLatin1(c.message))) << boxes.Boxes()[0].text.toStdString();
            EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_OK | MB_ICONERROR));
            EXPECT_TRUE(valueFocused);
        } else {
            EXPECT_EQ(result, IDOK);
            EXPECT_TRUE(boxes.Boxes().isEmpty());
            EXPECT_NEAR(m_result.amt, c.stored, 1e-9);
            EXPECT_EQ(m_result.nm, QStringLiteral("Piece"));
            EXPECT_EQ(m_result.ctryCd, kUS);
        }
    }
}

TEST_F(AddDenomTest, FlagsFollowKindRarityAndColumn)
{
    const struct {
        int column;
        DWORD kind;
        bool rare;
        DWORD flags;
    } cases[] = {
        {0, CAddDenom::KindCoin, false, 1},     {0, CAddDenom::KindBanknote, false, 0},
        {1, CAddDenom::KindCoin, false, 5},     {1, CAddDenom::KindBanknote, true, 6},
        {-1, CAddDenom::KindCoin, true, 3},     {-1, CAddDenom::KindBanknote, false, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << c.kind);
        ASSERT_EQ(Run(c.column, [&](CAddDenom& dlg) {
                      Fill(dlg, QStringLiteral("X"), c.kind, QStringLiteral("2"), c.rare);
                      Add(dlg);
                  }),
                  IDOK);
        EXPECT_EQ(m_result.flgs, c.flags);
        // The chosen kind is written to the profile on every add, and the default of 99 never
        // comes back.
        EXPECT_EQ(m_profile->GetDword(QStringLiteral("AddDenomType"), 99), c.kind);
    }
}

TEST_F(AddDenomTest, TheColumnOrTheLastKindIsPreselected)
{
    m_profile->WriteDword(QStringLiteral("AddDenomType"), CAddDenom::KindBanknote);
    const struct {
        int column;
        DWORD kind;
        const char* caption;
    } cases[] = {
        {0, CAddDenom::KindCoin, "Add Denomination - United States - Left column"},
        {1, CAddDenom::KindBanknote, "Add Denomination - United States - Right column"},
        {-1, CAddDenom::KindBanknote, "Add Denomination - United States - Right column"},
    };
    for (const auto& c : cases) {
        DWORD shown = 99;
        bool iconShown = false;
        Run(c.column, [&](CAddDenom& dlg) {
            shown = Kind(dlg);
            const QLabel* icon = dlg.findChild<QLabel*>(QString::number(CAddDenom::IDC_ICON_FRAME));
            iconShown = !icon->pixmap().isNull();
            EXPECT_EQ(dlg.findChild<QLabel*>(QString::number(CAddDenom::IDC_SYMBOL))->text(), QStringLiteral("$"));
        });
        EXPECT_EQ(shown, c.kind) << c.column;
        EXPECT_TRUE(iconShown);
        EXPECT_EQ(m_caption, QString::fromLatin1(c.caption));
    }
    // A stored kind without a row shows the first row.
    m_profile->WriteDword(QStringLiteral("AddDenomType"), 7);
    DWORD shown = 99;
    Run(-1, [&](CAddDenom& dlg) { shown = Kind(dlg); });
    EXPECT_EQ(shown, DWORD(CAddDenom::KindCoin));
}

TEST_F(AddDenomTest, OnlyTheSameKindRaisesTheDuplicateQuestion)
{
    // "Dollar Bill" has the same amount but is a banknote (flags 0), so only coins are compared.
    // The message names only "Dollar Coin", although "Old Coin" matches too. "1.00" and "1" both
    // count as equal to 1.0.
    m_existing = {Existing("Dollar Bill", 1.0, 0), Existing("Dollar Coin", 1.0, 1), Existing("Old Coin", 1.0, 1)};
    const auto addCoin = [&](const char* value) {
        return Run(0, [&](CAddDenom& dlg) {
            Fill(dlg, QStringLiteral("New"), CAddDenom::KindCoin, QString::fromLatin1(value));
            Add(dlg);
        });
    };
    {
        MessageBoxScript boxes;
        boxes.Answer(IDNO);
        EXPECT_EQ(addCoin("1.00"), IDCANCEL);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("The value of this denomination is already used for the existing "
                                                          "denomination:\n\nDollar Coin: $1\n\nDo you want to add it anyway?"));
        // The question offers Yes, No and Cancel, with No as the default button.
        EXPECT_EQ(boxes.Boxes()[0].type, UINT(MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2));
    }
    {
        MessageBoxScript boxes;
        boxes.Answer(IDYES);
        EXPECT_EQ(addCoin("1"), IDOK);
        EXPECT_EQ(boxes.Boxes().size(), 1) << "later equal denominations are not asked about";
    }
    m_existing = {Existing("Dollar Bill", 1.0, 0)};
    MessageBoxScript none;
    EXPECT_EQ(addCoin("1.00"), IDOK);
    EXPECT_TRUE(none.Boxes().isEmpty());
}

// In the box that asks about a value already used, an amount whose symbol is
// written in Arabic script keeps the symbol before the number, as its pattern
// puts it, inside the box's left-to-right text.
TEST_F(AddDenomTest, TheQuestionShowsAnAmountWithItsSymbolWhereItsPatternPutsIt)
{
    m_format.curSym = QStringLiteral("ج.م.");
    m_format.posCurFmt = 1;
    m_existing = {Existing("Pound", 1.0, 1)};
    MessageBoxScript boxes;
    boxes.Answer(IDNO);
    Run(0, [&](CAddDenom& dlg) {
        Fill(dlg, QStringLiteral("New"), CAddDenom::KindCoin, QStringLiteral("1"));
        Add(dlg);
    });
    ASSERT_EQ(boxes.Boxes().size(), 1);
    // The box is rebuilt with CreateMessageBox from the recorded request, with no owner. The
    // label's drawn runs are then read as visual lines, and the line holding the amount must start
    // with the name and show the symbol before the number.
    MessageBoxRequest request = boxes.Boxes()[0];
    request.owner = nullptr;  // the dialog is gone
    const std::unique_ptr<QMessageBox> box = CreateMessageBox(request);
    auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    // The label is sized to its hint so the text is laid out before its runs are read.
    text->resize(text->sizeHint());
    const QStringList lines = VisualLines(DrawnRuns(text));
    const auto amount = std::find_if(lines.cbegin(), lines.cend(), [](const QString& l) { return l.contains(u'1'); });
    ASSERT_NE(amount, lines.cend()) << lines.join(u'|').toStdString();
    EXPECT_TRUE(amount->startsWith(QStringLiteral("Pound: "))) << amount->toStdString();
    EXPECT_EQ(Name(SideOfSymbol(*amount)), Name(SymbolSide::Before)) << amount->toStdString();
}

TEST_F(AddDenomTest, ABlankNameNeedsAYes)
{
    const QString question = QStringLiteral("The denomination name is blank. Do you want to add it without a name?");
    MessageBoxScript boxes;
    // The answers are used in order. The first Add, with a name of only spaces, gets No, which
    // keeps the dialog open with focus on the name. The second Add gets Yes, and the name is
    // stored empty.
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    bool nameFocused = false;
    const int result = Run(0, [&](CAddDenom& dlg) {
        Fill(dlg, QStringLiteral("   "), CAddDenom::KindCoin, QStringLiteral("0.10"));
        Add(dlg);
        nameFocused = dlg.focusWidget() == dlg.findChild<QWidget*>(QString::number(CAddDenom::IDC_NAME));
        Add(dlg);
    });
    EXPECT_TRUE(nameFocused);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_EQ(boxes.Boxes()[1].text, question);
    EXPECT_EQ(m_result.nm, QString());
}

TEST_F(AddDenomTest, AFailedKindWriteIsLoggedAndTheDenominationAdded)
{
    // A plain file named "file" sits where the profile's folder should be, so writing AddDenomType
    // fails. The add still returns IDOK with the right-column banknote flag 4, and the failure is
    // logged.
    QFile blocker(m_dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    m_profile = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("file/settings.ini")));
    LogCapture log;
    EXPECT_EQ(Run(-1,
                  [](CAddDenom& dlg) {
                      Fill(dlg, QStringLiteral("Ten"), CAddDenom::KindBanknote, QStringLiteral("10"));
                      Add(dlg);
                  }),
              IDOK);
    EXPECT_TRUE(log.Texts().contains(QStringLiteral("[676] t=1")));
    EXPECT_EQ(m_result.flgs, 4u);
}

} // namespace
