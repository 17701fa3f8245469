/*
 * Base of each settings page: it builds the page once and initialises it on first show, provides
 * the refusal path used by the OK checks, and has factories that name every control by its numeric
 * id so that Control<T>(id) can find it later. CreateControls runs BuildControls once, and
 * EnsureInitialised, called from every showEvent, runs OnInitDialog once. Two free helpers adjust
 * palettes for notes and lists.
 */
#include "dialogs/SettingsPage.h"

#include "app/MessageBoxSeam.h"
#include "dialogs/SettingsSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kResetToDefaultsId = 1018;

} // namespace

CSettingsPage::CSettingsPage(int templateId, const QString& caption, const EditedSettings& target, QWidget* parent)
    : QWidget(parent), m_target(target), m_templateId(templateId), m_caption(caption)
{
    // The page's object name is its template id, the same scheme its controls use.
    setObjectName(QString::number(templateId));
}

CSettingsPage::~CSettingsPage() = default;

void CSettingsPage::CreateControls()
{
    if (m_controlsCreated)
        return;
    // The flag is set before BuildControls, so a nested call cannot build the controls a second
    // time.
    m_controlsCreated = true;
    BuildControls();
}

void CSettingsPage::EnsureInitialised()
{
    if (m_initialised)
        return;
    // Controls are built here in case the sheet has not built them, because OnInitDialog fills
    // them.
    CreateControls();
    // Marked before OnInitDialog runs, so a show event raised during initialisation does not start
    // it again.
    m_initialised = TRUE;
    OnInitDialog();
}

void CSettingsPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    EnsureInitialised();
}

BOOL CSettingsPage::Refuse(QWidget* control, const QString& text, UINT type)
{
    // The page is activated first, so the focused control is on screen when the message box
    // appears.
    ActivateSettingsPage(m_templateId);
    if (control)
        control->setFocus(Qt::OtherFocusReason);
    ShowMessageBox(window(), text, QString(), type);
    return FALSE;
}

QCheckBox* CSettingsPage::MakeCheck(int id, const QString& text)
{
    auto* check = new QCheckBox(text, this);
    check->setObjectName(QString::number(id));
    return check;
}

QComboBox* CSettingsPage::MakeCombo(int id, bool editable)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    combo->setEditable(editable);
    // Enter accepts the sheet; typed text never joins the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QPushButton* CSettingsPage::MakeButton(int id, const QString& text)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::number(id));
    // Not auto-default, so a focused page button does not take the Enter key from the sheet's
    // default button.
    button->setAutoDefault(false);
    return button;
}

QLabel* CSettingsPage::MakeLabel(const QString& text, QWidget* buddy, int id)
{
    auto* label = new QLabel(text, this);
    // Plain text keeps label texts from being read as rich text; the & mnemonic still reaches the
    // buddy.
    label->setTextFormat(Qt::PlainText);
    if (id >= 0)
        label->setObjectName(QString::number(id));
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QPushButton* CSettingsPage::AddResetToDefaults(QBoxLayout* page)
{
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    QPushButton* reset = MakeButton(kResetToDefaultsId, tr("&Reset to Defaults"));
    bottom->addWidget(reset);
    // The stretch before the button row pushes the button to the bottom of the page.
    page->addStretch(1);
    page->addLayout(bottom);
    return reset;
}

DWORD CSettingsPage::SelectedData(const QComboBox* combo, DWORD fallback)
{
    // No selection (index -1), or a row without item data below, gives fallback.
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    const QVariant v = combo->itemData(combo->currentIndex(), Qt::UserRole);
    return v.isValid() ? DWORD(v.toUInt()) : fallback;
}

BOOL CSettingsPage::ReadDigitsOnly(const QString& text, std::uint64_t& value)
{
    // Only ASCII 0 to 9 pass, so signs, spaces, separators as in "1,000" and non-ASCII digits are
    // refused before conversion.
    if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return FALSE;
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    // toULongLong fails above 18446744073709551615, so a 20-digit text such as
    // "99999999999999999999" is refused.
    if (!ok)
        return FALSE;
    value = v;
    return TRUE;
}

void SetNoteColour(QWidget* note)
{
    if (!note)
        return;
    // The dark shadow of 3-D elements is a dim grey: darker than the face,
    // lighter than the text (on dark themes the other way round).
    QPalette p = note->palette();
    // Only the Active and Inactive groups change; the Disabled group keeps its own colour.
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        const QColor text = p.color(g, QPalette::WindowText);
        const QColor face = p.color(g, QPalette::Window);
        // Weighted 55 to 45 towards the text: black text on a white face gives (0*55 + 255*45)/100
        // = 114 per channel.
        const auto mix = [](int a, int b) { return (a * 55 + b * 45) / 100; };
        p.setColor(g, QPalette::WindowText,
                   QColor(mix(text.red(), face.red()), mix(text.green(), face.green()), mix(text.blue(), face.blue())));
    }
    note->setPalette(p);
}

void KeepSelectionVisible(QWidget* list)
{
    QPalette p = list->palette();
    // The inactive highlight copies the active one, so the selected row looks the same while a
    // button has the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
    list->setPalette(p);
}
