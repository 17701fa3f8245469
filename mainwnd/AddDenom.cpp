/*
 * Runs the dialog that defines one new denomination. BuildControls lays out the icon frame, the
 * name, the kind list, the rare check box and the value edit with the currency symbol, plus ADD
 * and Cancel. OnInitDialog loads the two kind icons, picks the starting kind, fills the list, sets
 * the length limits and builds a caption wide enough to show in full. Changing the kind swaps the
 * icon. OK is routed to OnBnClickedAdd, which checks the value, asks about a used value or a blank
 * name, fills m_result and stores the chosen kind. Profile resolves the settings store each time
 * it is needed.
 */
#include "mainwnd/AddDenom.h"

#include "app/DpiScale.h"
#include "app/ImageResources.h"
#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/ShellServices.h"
#include "app/UiHelpers.h"
#include "foundation/AmountFormatter.h"
#include "foundation/CountryCurrency.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "storage/SettingsStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The settings key that holds the kind chosen last, read when no column is given.
const QString kAddDenomType = QStringLiteral("AddDenomType");
// The title bar's icon, buttons and margins beside the caption.
constexpr int kCaptionFrameWidth = 140;

} // namespace

// The kind icons are compiled into this library; they must be registered
// before the first one is loaded.
static void InitAddDenomResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(AddDenomImages);
        return true;
    }();
    Q_UNUSED(registered);
}

CAddDenom::CAddDenom(DWORD countryCode, const _CURRENCY_FOTMAT_RAW& format, const QList<_DENOM_ITEM_WITH_ID>& existing,
                     int column, QWidget* parent, SettingsStore* profile)
    : CDialog(parent), m_countryCode(countryCode), m_format(format), m_existing(existing), m_column(column),
      m_profile(profile)
{
    InitAddDenomResources();
}

CAddDenom::~CAddDenom() { m_dragger.Detach(); }

// The store given to the constructor comes first, then the application's. It is null when there is
// neither; the kind is then neither read nor stored.
SettingsStore* CAddDenom::Profile() const
{
    if (m_profile)
        return m_profile;
    CPelkoraApp* app = GetApp();
    return app ? &app->Profile() : nullptr;
}

void CAddDenom::BuildControls()
{
    auto* group = new QGroupBox(tr("New Denomination"), this);
    auto* grid = new QGridLayout(group);

    m_iconFrame = new QLabel(group);
    m_iconFrame->setObjectName(QString::number(IDC_ICON_FRAME));
    m_iconFrame->setAlignment(Qt::AlignCenter);
    m_iconFrame->setBackgroundRole(QPalette::Button);
    m_iconFrame->setAutoFillBackground(true);

    m_name = new QLineEdit(group);
    m_name->setObjectName(QString::number(IDC_NAME));
    m_name->setMinimumWidth(m_name->fontMetrics().averageCharWidth() * 30);
    m_kind = new QComboBox(group);
    m_kind->setObjectName(QString::number(IDC_KIND));
    m_rare = new QCheckBox(tr("&Rare amount"), group);
    m_rare->setObjectName(QString::number(IDC_RARE));
    m_value = new QLineEdit(group);
    m_value->setObjectName(QString::number(IDC_VALUE));
    // Wide enough for kValueLimit nines (12 digits), plus 12 px of room for the frame.
    m_value->setMinimumWidth(m_value->fontMetrics().horizontalAdvance(QString(kValueLimit, u'9')) + 12);
    m_symbol = new QLabel(QStringLiteral("($)"), group);
    m_symbol->setObjectName(QString::number(IDC_SYMBOL));
    m_symbol->setTextFormat(Qt::PlainText);

    const auto label = [group](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, group);
        l->setBuddy(buddy);
        return l;
    };
    // The icon spans the three rows of column 0. Column 4 takes the spare width so the fields keep
    // their sizes.
    grid->addWidget(m_iconFrame, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(label(tr("Na&me:"), m_name), 0, 1);
    grid->addWidget(m_name, 0, 2, 1, 3);
    grid->addWidget(label(tr("&Type:"), m_kind), 1, 1);
    grid->addWidget(m_kind, 1, 2);
    grid->addWidget(m_rare, 1, 3, 1, 2);
    grid->addWidget(label(tr("&Value:"), m_value), 2, 1);
    grid->addWidget(m_value, 2, 2);
    grid->addWidget(m_symbol, 2, 3);
    grid->setColumnStretch(4, 1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* add = buttons->addButton(tr("&ADD"), QDialogButtonBox::AcceptRole);
    add->setObjectName(QString::number(IDOK));
    add->setDefault(true);
    QPushButton* cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDCANCEL));
    cancel->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] { OnCancel(); });
    // Filling the list in OnInitDialog may also fire this signal; ShowKindIcon is called there
    // explicitly as well.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { OnCbnSelchangeType(); });

    AddOnlineManualKey(this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    m_dragger.Attach(this);
}

BOOL CAddDenom::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDpiScale(m_dpiScale, this);
    m_icons[KindCoin] = LoadIconForDpi(IDI_COIN, kIconSize, kIconSize, TRUE, kProgramIconModule);
    m_icons[KindBanknote] = LoadIconForDpi(IDI_BANKNOTE, kIconSize, kIconSize, TRUE, kProgramIconModule);
    // The frame's side is the icon scaled by the larger DPI factor, plus 4. At a scale of 1.25:
    // lround(39 × 1.25) = 49, and 49 + 4 = 53.
    const int side = int(std::lround(kIconSize * std::max(m_dpiScale.x, m_dpiScale.y))) + 4;
    m_iconFrame->setFixedSize(side, side);

    DWORD kind = KindCoin;
    // A given column decides the kind: column 0 starts as a coin, column 1 as a banknote. The
    // stored kind is used only when there is no column.
    if (m_column != -1) {
        kind = DWORD(m_column);
    } else if (const SettingsStore* profile = Profile()) {
        kind = profile->GetDword(kAddDenomType, KindCoin);
    }
    const COMBO_ROW kinds[] = {
        {KindCoin, gStrings.GetString(IDS_COIN)},
        {KindBanknote, gStrings.GetString(IDS_BANKNOTE)},
    };
    FillComboBox(m_kind, kinds, kind, TRUE);
    ShowKindIcon();

    m_name->setMaxLength(kNameLimit);
    m_value->setMaxLength(kValueLimit);
    m_symbol->setText(CAmountFormatter::WindowSymbol(m_format.curSym));

    const QString country = CCountryCurrency::GetCountryName(m_countryCode);
    // When the country has no name, its " - " separator is dropped too. The column part reads
    // "left" only for column 0.
    setWindowTitle(FormatString(u"%s%s%s - %s", gStrings.GetString(IDS_ADD_DENOMINATION),
                                country.isEmpty() ? QString() : QStringLiteral(" - "), country,
                                gStrings.GetString(m_column == 0 ? IDS_LEFT_COLUMN : IDS_RIGHT_COLUMN)));
    // Wide enough for the whole caption (title bars draw it in bold), with
    // room for the window's icon and buttons.
    QFont captionFont = font();
    captionFont.setBold(true);
    // Never narrower than the layout needs, nor than the bold caption plus kCaptionFrameWidth.
    setMinimumWidth(std::max(minimumSizeHint().width(),
                             QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + kCaptionFrameWidth));
    m_name->setFocus(Qt::OtherFocusReason);
    return FALSE;
}

DWORD CAddDenom::SelectedKind() const
{
    // With no list yet or no row selected, the kind counts as a coin.
    if (!m_kind || m_kind->currentIndex() < 0)
        return KindCoin;
    return DWORD(m_kind->currentData(Qt::UserRole).toUInt());
}

void CAddDenom::ShowKindIcon()
{
    // A kind icon that did not load is simply not drawn.
    m_iconFrame->setPixmap(m_icons[SelectedKind() == KindBanknote ? KindBanknote : KindCoin]);
}

void CAddDenom::OnCbnSelchangeType() { ShowKindIcon(); }

// Pressing Enter or OK goes through the same checks as ADD, so the dialog never closes with an
// unchecked value.
void CAddDenom::OnOK() { OnBnClickedAdd(); }

void CAddDenom::OnBnClickedAdd()
{
    const DWORD kind = SelectedKind();
    const QString name = m_name->text().trimmed();
    const QString valueText = m_value->text().trimmed();
    const CAmountFormatter formatter(m_format);

    // A value refused keeps the dialog open with the value edit focused.
    const auto refuseValue = [this](const QString& text) {
        m_value->setFocus(Qt::OtherFocusReason);
        ShowMessageBox(this, text, QString(), MB_OK | MB_ICONERROR);
    };
    double typed = 0.0;
    // FALSE parses the text as typed, without rounding it to the step.
    if (!formatter.ParseAmount(valueText, typed, FALSE))
        return refuseValue(gStrings.GetString(IDS_ERR_DENOM_VALUE_NOT_NUMBER));
    if (typed <= 0.0)
        return refuseValue(gStrings.GetString(IDS_ERR_DENOM_VALUE_NOT_POSITIVE));
    // The step itself passes; the margin keeps a typed step from failing on
    // the last bit of its binary form.
    const double step = formatter.GetFormat().rndAmt;
    // With a step of 0.05, the limit is a hair under 0.05, so a typed 0.05 passes even if its
    // double is slightly smaller, while 0.04 is refused.
    if (typed < step * (1.0 - 1e-12))
        return refuseValue(FormatString(gStrings.GetString(IDS_ERR_DENOM_VALUE_BELOW_STEP),
                                        formatter.FormatAmount(step, CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT),
                                        CCountryCurrency::GetCountryName(m_countryCode)));
    double value = typed;
    // The second parse rounds to the currency's step. Its result is not checked because the same
    // text already parsed.
    formatter.ParseAmount(valueText, value, TRUE);

    const DWORD coinFlag = kind == KindCoin ? DWORD(_DENOM_ITEM::FlagCoin) : 0u;
    for (const _DENOM_ITEM_WITH_ID& existing : m_existing) {
        // The caller is asked only about the first existing denomination that matches. Any answer
        // but Yes keeps the dialog open.
        if (!existing.di.Matches(value, formatter.GetMultiplier(), nullptr, coinFlag, _DENOM_ITEM::FlagCoin))
            continue;
        const QString question = FormatString(
            gStrings.GetString(IDS_ASK_DENOM_VALUE_USED), existing.di.nm,
            formatter.FormatAmount(existing.di.amt, CAmountFormatter::FA_OMIT_ZERO_FRACTION | CAmountFormatter::FA_WINDOW_TEXT));
        if (ShowMessageBox(this, question, QString(), MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
            return;
        break;
    }

    // A blank name is allowed only after a Yes; any other answer returns the focus to the name.
    if (name.isEmpty() && ShowMessageBox(this, gStrings.GetString(IDS_ASK_DENOM_NAME_BLANK), QString(),
                                         MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }

    // Starts from a default item so nothing from an earlier value is kept.
    m_result = _DENOM_ITEM();
    m_result.ctryCd = m_countryCode;
    m_result.nm = name;
    m_result.amt = value;
    m_result.flgs = coinFlag;
    if (m_rare->isChecked())
        m_result.flgs |= _DENOM_ITEM::FlagRare;
    // The right column is used for column 1, or for a banknote when no column was given.
    if (m_column == 1 || (m_column == -1 && kind == KindBanknote))
        m_result.flgs |= _DENOM_ITEM::FlagRightColumn;

    SettingsStore* profile = Profile();
    // Failing to store the kind is only logged, under 676; the dialog still ends with IDOK.
    if (!profile || !profile->WriteDword(kAddDenomType, kind))
        gEventLog.Log(676, u"t=%d", int(kind));
    EndDialog(IDOK);
}
