#pragma once
// Keeps a resizable window well laid out and where the user left it:
// anchored controls follow the window's edges when it is resized, the
// window never gets smaller than its designed size, and its size, position
// and maximized state are kept in five settings values and restored next
// time, pulled back onto a monitor when they would leave it off screen.
//
// Rectangles of the window are its outer frame in screen coordinates; those
// of controls are in the window's client coordinates. Both are kept with
// exclusive right and bottom edges in the settings ("_r" = left + width).
// Where the window system lets no program place its windows (Wayland), only
// the size and the maximized state are restored.
#include "foundation/WinTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QEvent;
class QWidget;
class SettingsStore;

// How an anchored control follows the window.
enum : int {
    ANCHOR_RIGHT = 1,   // the right edge follows the window's right edge
    ANCHOR_LEFT = 2,    // the left edge stays where it was
    ANCHOR_BOTTOM = 4,  // the bottom edge follows the window's bottom edge
    ANCHOR_TOP = 8,     // the top edge stays
    ANCHOR_ALL = 0xF,   // stretches with the window
};
// Options of an anchor: move without copying the old contents (full repaint).
inline constexpr int ANCHOR_OPT_NO_COPY_BITS = 1;
// Layout flags.
enum : int { LAYOUT_FIXED_WIDTH = 1, LAYOUT_FIXED_HEIGHT = 2 };

struct ANCHOR_ENTRY {
    int id = 0;       // control id (the control's objectName)
    int flags = 0;    // ANCHOR_*; 0 leaves the control alone
    int options = 0;
    QRect rect;       // the control's rectangle at initialisation
};

struct PLACEMENT_DEFAULTS {
    // Low byte 0: fractions of the window's current size; 1: fractions of
    // its monitor's work area. Bit 0x100: start maximized.
    int mode = 0;
    double widthFraction = 1.0;
    double heightFraction = 1.0;
};
inline constexpr int kPlacementMaximized = 0x100;

class CWindowPlacement : public QObject {
public:
    static constexpr int kMaxSubKeyChars = 1024;
    static constexpr int kMaxPrefixChars = 256;

    CWindowPlacement() = default;
    ~CWindowPlacement() override;

    // Keeps the window, its sizes and the anchor entries whose flags are not
    // 0 and whose control exists, each with the control's current rectangle;
    // the window's size becomes its minimum (and its maximum on a fixed
    // side). FALSE when the window or the table is missing, count is
    // negative or both fixed flags are given; FALSE also when an entry was
    // skipped (the others are kept). Watches the window's events from then on.
    BOOL InitLayout(QWidget* window, const ANCHOR_ENTRY* anchors, int count, int layoutFlags);

    // Moves every anchored control for the new client size, with the
    // window's updates off until all are placed: 0 not initialised, 1 done,
    // -1 when a control could not be moved (the others are moved).
    int OnSize(int cx, int cy);
    // The same for the listed controls only.
    int MoveControls(const QList<int>& ids, int cx, int cy);
    // Replaces the rectangle kept for the control; FALSE when it has no entry.
    BOOL ChangeAnchor(int id, const QRect& rect);
    // The window's frame rectangle at initialisation; FALSE before it.
    BOOL GetOriginalRect(QRect& rect) const;

    // The window this one is opened from (by default the window of its
    // parent). A window without a saved place whose defaults are fractions of
    // a work area opens on the monitor of that window, as a dialog opens over
    // its owner; a saved place still wins.
    void SetOwner(QWidget* owner) { m_owner = owner; }

    // Restores the placement kept under prefix in the section of the store,
    // or, when a value is missing, the one the defaults describe. TRUE when
    // the window was placed. The section and prefix are kept for saving.
    BOOL RestorePlacement(QWidget* window, SettingsStore* store, const QString& section, const QString& prefix,
                          const PLACEMENT_DEFAULTS* defaults);

    // The hook for each event of the window: tracks the normal (neither
    // maximized nor minimised) rectangle and the maximized state, and writes
    // the five values when the window is hidden (however it ends). Never
    // consumes the event: FALSE.
    BOOL HandleMessage(QWidget* window, QEvent* event);
    // Writes the five values now; FALSE when a write failed.
    BOOL SavePlacement();

    BOOL IsMaximized() const { return m_maximized; }
    QRect NormalRect() const { return m_normal; }

    // The control's rectangle for a client size, by its anchor.
    static QRect AnchoredRect(const ANCHOR_ENTRY& entry, const QSize& initialClient, int cx, int cy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Anchor {
        ANCHOR_ENTRY entry;
        QPointer<QWidget> control;
    };
    int Place(const QList<int>* ids, int cx, int cy);
    void Watch(QWidget* window);
    void ApplyFrameRect(const QRect& frame);
    void TrackState();

    QPointer<QWidget> m_window;
    QRect m_initialFrame;
    QSize m_initialClient;
    QList<Anchor> m_anchors;
    bool m_initialised = false;

    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_placed;
    SettingsStore* m_store = nullptr;
    QString m_section;
    QString m_prefix;
    BOOL m_maximized = FALSE;
    QRect m_normal;
    // A frame size set before the window system had framed the window: the
    // client size is corrected once the frame is known.
    QSize m_pendingFrameSize;
    QPointer<QWidget> m_watched;
};
