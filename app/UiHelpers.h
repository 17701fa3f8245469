#pragma once
// Small helpers for dialog controls. A control is found in its dialog by its
// objectName, the decimal control id; a combo box's item data is the
// Qt::UserRole data of the item, an unsigned 32-bit number.
//
// Like the platform's own control messages, the changes these helpers make
// emit no change signals (currentIndexChanged, textChanged ...): dialogs react
// to the user's choices, not to filling their controls.
#include "foundation/WinTypes.h"

#include <QRect>
#include <QString>

#include <span>

class QAbstractItemView;
class QComboBox;
class QLineEdit;
class QUrl;
class QWidget;

struct COMBO_ROW {
    DWORD data;
    QString text;
};

// Empties the combo and adds the rows in order; the last row whose data
// equals key is selected, else row 0 when selectFirst, else none. FALSE when
// the dialog has no combo box of that id.
BOOL FillComboBox(QWidget* dialog, int comboId, std::span<const COMBO_ROW> rows, DWORD key, BOOL selectFirst);
BOOL FillComboBox(QComboBox* combo, std::span<const COMBO_ROW> rows, DWORD key, BOOL selectFirst);

// Selects the first item whose data equals the value; the value 0xFFFFFFFF
// (-1) clears the selection. FALSE when no item matches (the selection stays)
// or the combo box does not exist.
BOOL SelectComboItemByData(QWidget* dialog, int comboId, DWORD data);
BOOL SelectComboItemByData(QComboBox* combo, DWORD data);

// The state bits of a list item: the current item has the focus bit, an item
// with any selected cell the selected bit.
enum : UINT {
    LVIS_FOCUSED = 0x0001,
    LVIS_SELECTED = 0x0002,
};

// The row of the first top-level item whose state has any of the bits; -1
// when none.
int FindListItemByState(const QAbstractItemView* list, UINT stateBits);

// Sets the text and puts the caret at position (-1: after the last character,
// larger values are clamped) with nothing selected.
void SetEditTextAndCaret(QLineEdit* edit, const QString& text, int position);

// Focuses control a, or control b when a is disabled. FALSE when a does not
// exist, or when a is disabled and b is missing or disabled.
BOOL FocusFirstEnabled(QWidget* dialog, int idA, int idB);

// The rectangle of the whole virtual screen (all screens together); when that
// is empty, the available area of the primary screen. FALSE when neither
// gives a rectangle.
BOOL GetVirtualScreenRect(QRect& rect);

// The path of a dropped file URL of this computer; empty for any other URL.
// A file URL that names another host is not this computer's file, though its
// path, "//host/...", would name one here.
QString LocalFilePath(const QUrl& url);
