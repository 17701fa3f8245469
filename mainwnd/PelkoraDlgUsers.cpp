// The "Counted By" users of the main window: adding and removing people, and
// the combo box that lists them.
#include "mainwnd/PelkoraDlg.h"

#include "app/MessageBoxSeam.h"
#include "app/PelkoraApp.h"
#include "app/WaitCursor.h"
#include "foundation/EventLog.h"
#include "foundation/Format.h"
#include "foundation/LocalizedStrings.h"
#include "foundation/StringIds.h"
#include "mainwnd/MainWndIds.h"
#include "storage/SqlParams.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cstdint>
#include <optional>

namespace {

// The row id of a user until it is stored.
constexpr DWORD kUnsavedUserId = DWORD(-2);

} // namespace

// A match with the second argument TRUE is taken over one with FALSE, so the looser lookup only
// decides when no TRUE match exists.
_CNTD_BY_USER* CPelkoraDlg::FindCountedByUser(const QString& name)
{
    if (_CNTD_BY_USER* exact = m_countedByUsers.FindUserByName(name, TRUE))
        return exact;
    return m_countedByUsers.FindUserByName(name, FALSE);
}

// Returns 0 when the trimmed name is empty or the user is already stored under that spelling, -1
// when a save fails or reports other than one change, and otherwise the row id the save reported.
int CPelkoraDlg::AddCountedByUser(const QString& name, BOOL refill)
{
    const QString nm = name.trimmed();
    if (nm.isEmpty())
        return 0;
    CHistoryDb& db = m_app.Db();

    DWORD id = 0;
    bool renamed = false;
    if (_CNTD_BY_USER* user = FindCountedByUser(nm)) {
        // A user that an earlier failed save left unstored is stored now.
        if (user->usrNm == nm && user->id != kUnsavedUserId)
            return 0;
        // The looser lookup can find a user stored under another spelling; that user then takes
        // the typed spelling and keeps its id.
        renamed = user->usrNm != nm;
        user->usrNm = nm;
        id = user->id;
    } else {
        // Saving goes by row id, and every new user has the same one until it
        // is stored: a user left unstored goes first, or the new one would
        // take its row.
        if (m_countedByUsers.FindUserById(kUnsavedUserId) &&
            !m_countedByUsers.SaveUsers(db, kUnsavedUserId, nullptr, FALSE)) {
            gEventLog.LogId(552);
            return -1;
        }
        _CNTD_BY_USER added;
        added.id = kUnsavedUserId;
        added.usrNm = nm;
        added.dtAdd = OleDateTime::GetCurrentTime();
        m_countedByUsers.users.append(added);
        id = kUnsavedUserId;
    }

    QList<_STATUS_AND_ID> changes;
    // Only the row with this id is saved, and exactly one change entry is expected back from it.
    if (!m_countedByUsers.SaveUsers(db, id, &changes, FALSE)) {
        gEventLog.LogId(552);
        return -1;
    }
    if (changes.size() != 1) {
        gEventLog.Log(551, u"id=%d, cnt=%d", int(id), int(changes.size()));
        return -1;
    }
    // The id the save reports is what the petty-cash items are matched against and what the caller
    // gets back.
    const DWORD stored = changes.first().id;
    // The petty-cash items show the new spelling too.
    if (renamed && m_pettyList) {
        for (const _PTTY_CASH_ITM& item : std::as_const(m_pettyCash.items)) {
            if (item.usrId == stored)
                UpdatePettyRow(m_pettyList->FindRow(item.id), item);
        }
    }
    // Refilling with FALSE keeps the text the user typed rather than selecting the last counting
    // user.
    if (refill)
        FillCountedByCombo(FALSE);
    return int(stored);
}

BOOL CPelkoraDlg::RemoveCountedByUser(const QString& name, BOOL refill)
{
    const QString nm = name.trimmed();
    // An empty name has nothing to remove and counts as success.
    if (nm.isEmpty())
        return TRUE;
    int index = m_countedByUsers.FindUserIndexByName(nm, TRUE);
    if (index < 0)
        index = m_countedByUsers.FindUserIndexByName(nm, FALSE);
    if (index < 0) {
        gEventLog.Log(553, u"nInd=%d, nm=\"%s\"", index, nm);
        return FALSE;
    }
    // A copy, because the list entry is removed further down while its id and name are still
    // needed.
    const _CNTD_BY_USER user = m_countedByUsers.users.at(index);
    CHistoryDb& db = m_app.Db();
    BOOL ok = TRUE;

    QList<DWORD> used;
    for (const _PTTY_CASH_ITM& item : std::as_const(m_pettyCash.items)) {
        if (item.usrId == user.id)
            used.append(item.id);
    }
    if (!used.isEmpty()) {
        const QString question = FormatString(gStrings.GetString(IDS_ASK_REMOVE_USED_NAME), user.usrNm);
        // No or Cancel leaves everything as it was and returns TRUE, so the click handler does not
        // beep.
        if (ShowMessageBox(this, question, QString(), MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
            return TRUE;
        CWaitCursor wait;
        for (const DWORD itemId : used) {
            _PTTY_CASH_ITM* item = m_pettyCash.FindPettyCashById(itemId);
            if (!item)
                continue;
            // A user id of 0 means no user; the count report then leaves the name empty.
            item->usrId = 0;
            const int row = m_pettyList ? m_pettyList->FindRow(itemId) : -1;
            if (row < 0 || !UpdatePettyRow(row, *item)) {
                gEventLog.Log(554, u"i=%d, PCI={%s}, nm=\"%s\"", row, item->ToLogString(), user.usrNm);
                ok = FALSE;
            }
            // Taken before the save, so the failure log does not read the item after
            // SaveOnePettyItem has run.
            const QString logText = item->ToLogString();
            if (!SaveOnePettyItem(itemId)) {
                gEventLog.Log(555, u"i=%d, PCI={%s}, nm=\"%s\"", row, logText, user.usrNm);
                ok = FALSE;
            }
        }
    }

    QString error;
    const QString clearLastUser = CHistoryDb::FormatSql(u"UPDATE `%s` SET `%s`=Null WHERE `%s`=?", u"t1", u"f2", u"f2");
    // On failure the user stays in the list and nothing further is changed.
    if (!db.Exec(clearLastUser, SqlParams().Int(std::int32_t(user.id)), nullptr, &error)) {
        gEventLog.Log(556, u"id=%d, nm=\"%s\", desc=%s", int(user.id), user.usrNm, error);
        return FALSE;
    }
    // The program data in memory must not name the user either: the next
    // write of its row would fail on the user that is gone.
    _PERSISTENT_DATA& data = m_app.PersistentData();
    if (DWORD(data.lstCntUstId) == user.id)
        data.lstCntUstId = 0;

    // The user leaves the list before the save by its id, so the save runs without the removed
    // entry in the list.
    m_countedByUsers.users.removeAt(index);
    if (!m_countedByUsers.SaveUsers(db, user.id, nullptr, FALSE)) {
        gEventLog.Log(557, u"nm=\"%s\"", user.usrNm);
        ok = FALSE;
    }
    // TRUE selects the last counting user, which is empty if that was the removed one.
    if (refill)
        FillCountedByCombo(TRUE);
    return ok;
}

void CPelkoraDlg::FillCountedByCombo(BOOL selectLastUser)
{
    if (!m_countedBy)
        return;
    // Both blockers keep clear, addItem and setEditText from firing the combo's and its edit's
    // change handlers.
    const QSignalBlocker blockCombo(m_countedBy);
    std::optional<QSignalBlocker> blockEdit;
    if (m_countedBy->lineEdit())
        blockEdit.emplace(m_countedBy->lineEdit());

    // The current text is kept so the typed name survives the refill unless the last user is
    // selected.
    QString text = m_countedBy->currentText();
    m_countedBy->clear();
    if (m_countedByUsers.users.isEmpty()) {
        // An empty list still gets one blank entry.
        m_countedBy->addItem(QString());
    } else {
        for (const _CNTD_BY_USER& user : std::as_const(m_countedByUsers.users))
            m_countedBy->addItem(user.usrNm);
    }
    if (selectLastUser) {
        const DWORD last = DWORD(m_app.PersistentData().lstCntUstId);
        const _CNTD_BY_USER* user = last ? m_countedByUsers.FindUserById(last) : nullptr;
        text = user ? user->usrNm : QString();
    }
    // findText gives -1 for a name not in the list; setEditText then still shows that name in the
    // edit field.
    m_countedBy->setCurrentIndex(text.isEmpty() ? -1 : m_countedBy->findText(text, Qt::MatchExactly));
    m_countedBy->setEditText(text);
}

void CPelkoraDlg::OnBnClickedAddUser()
{
    const QString name = m_countedBy ? m_countedBy->currentText() : QString();
    // Only -1 is a failure; 0, for an empty name or one already stored, is not.
    if (AddCountedByUser(name, TRUE) == -1) {
        gEventLog.Log(182, u"nm=\"%s\"", name);
        MessageBeep(MB_ICONHAND);
    }
}

void CPelkoraDlg::OnBnClickedRemoveUser()
{
    const QString name = m_countedBy ? m_countedBy->currentText() : QString();
    if (!RemoveCountedByUser(name, TRUE)) {
        gEventLog.Log(548, u"nm=\"%s\"", name);
        MessageBeep(MB_ICONHAND);
    }
}
