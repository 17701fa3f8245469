#pragma once
// The petty-cash items (t5) as the main window keeps them: the list the user
// edits and a snapshot of what the database holds. Saving writes the
// differences between the two and brings the snapshot in line with every
// write that succeeded; a write that failed leaves its snapshot entry as it
// was, so the next save tries it again.
#include "foundation/CurrencyFormat.h"
#include "foundation/Records.h"
#include "foundation/WinTypes.h"

#include <QHash>
#include <QList>

#include <functional>

class CHistoryDb;

// Looks up the currency format of a country (with the count-field digit
// limit) as the database and the built-in table give it; TRUE on success.
using CurrencyFormatLookup =
    std::function<BOOL(CHistoryDb& db, DWORD code, _CURRENCY_FOTMAT_RAW& out, int digitLimit)>;

class PettyCashLists {
public:
    QList<_PTTY_CASH_ITM> items;     // current
    QList<_PTTY_CASH_ITM> snapshot;  // as stored

    // Drops the empty rows of t5 (no amount, no user, no name), then
    // replaces both lists by the rows of t5 (dates in local time) and
    // resolves their currency formats. lmt: the LimitCountDigits setting.
    // FALSE when a column cannot be read (event 289 names it; the other
    // columns of the row are read) or a format cannot be found; the items
    // are kept all the same.
    BOOL LoadPettyCash(CHistoryDb& db, int lmt, const CurrencyFormatLookup& lookup);

    // id 0: every difference, inserts and updates in list order, then the
    // deletes, in one transaction; TRUE only when all were written (a failed
    // statement does not stop the others; a lost transaction stores none). Another id: that item alone. force: an unchanged item is
    // written as an update. Every write made is appended to changes (when
    // given) as {status, row id, country code}; the row id of an insert is
    // the new one. ctryCd: the country of an item saved alone that is no
    // longer in the current list; an item in it carries its own.
    BOOL SavePettyCash(CHistoryDb& db, DWORD ctryCd, DWORD id, QList<_PTTY_CSH_STATUS_AND_ID>* changes, BOOL force);

    // One statement for the item with the id: status 1 update, 2 insert
    // (with ctryCd as its country), 3 delete (4 is written as an update).
    // The country is written only by an insert; an update leaves a column
    // that could not be read at loading as stored unless the item changed there.
    BOOL WritePettyCashRow(CHistoryDb& db, DWORD ctryCd, DWORD id, int status);

    // 0 unchanged, 1 changed, 2 only current, 3 only in the snapshot (also
    // 0 when the id is in neither).
    int StatusOf(DWORD id) const;

    _PTTY_CASH_ITM* FindPettyCashById(DWORD id);
    // Index in the current items, or -1.
    int FindPettyCashIndexById(DWORD id) const;

private:
    // Writes every entry in order; inTransaction: they run in one that must not be lost.
    BOOL ApplyPlan(CHistoryDb& db, const QList<_PTTY_CSH_STATUS_AND_ID>& plan, QList<_PTTY_CSH_STATUS_AND_ID>* changes,
                   bool inTransaction = false);
    // The row id written (the new one after an insert), 0 on failure.
    DWORD WriteRow(CHistoryDb& db, DWORD ctryCd, DWORD id, int status);

    // By row id: the columns (bit n for fn) that could not be read at
    // loading. An update leaves them as stored unless the item changed there.
    QHash<DWORD, std::uint32_t> m_unread;
};

// Same id, user, amount (exactly), country and name (case-sensitive), and
// dates both not valid or both valid and equal.
bool SamePettyCashItem(const _PTTY_CASH_ITM& a, const _PTTY_CASH_ITM& b);

// Gives every item the currency format of its country, in list order: an
// item takes the format of another item of the same country that has one,
// else it is looked up. bReset: forget the formats the items hold first. FALSE when a
// lookup fails (event 317); the other items are still resolved.
BOOL ResolvePettyCashFormats(QList<_PTTY_CASH_ITM>& items, CHistoryDb& db, int lmt, BOOL bReset,
                             const CurrencyFormatLookup& lookup);
