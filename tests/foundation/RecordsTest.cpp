/*
 * Tests the record types. ToLogString writes name=value pairs: country codes and flags in hex,
 * amounts with six decimals, text in quotes, dates in FormatC form, lists as their sizes and
 * nested formats in braces. It must leave the last error unchanged. The other tests cover
 * petty-cash emptiness, the amount formatter built on demand, the locale id, FindPettyCashItem,
 * persistent-data reset, CSV column key order and the cut on a monitor device name.
 */
#include "foundation/Records.h"

#include "foundation/LastError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// This is the text of a default-constructed currency format, which appears inside "CFR={...}" in
// every record that holds one.
const QString kDefaultCfr = QStringLiteral(
    "ctryCd=0x1, curSym=\"$\", posCurFmt=0, negCurFmt=0, decCurSym=\".\", curGrpSym=\",\", numFracDig=2, "
    "rndAmt=0.010000, lmtCntDig=3, flgs=0x0");

TEST(Records, LogTexts)
{
    const OleDateTime when(2026, 12, 7, 22, 18, 12);
    // Each record is built inside a lambda, so its ToLogString runs only after the loop has set
    // the last error.
    struct Case {
        const char* name;
        std::function<QString()> text;
        QString expected;
    } cases[] = {
        {"half-dollar", [] { return _DENOM_ITEM{1, QStringLiteral("Half-dollars"), 0.5, 3}.ToLogString(); },
         QStringLiteral("ctryCd=0x1, nm=\"Half-dollars\", amt=0.500000, flgs=0x3")},
        {"count line",
         [] {
             _CURRENCY_COUNT_ITEM_4_PRINT c;
             c.id = 7;
             c.cntID = 3;
             c.amt = 0.25;
             c.nm = QStringLiteral("Quarters");
             c.flgs = 1;
             c.cnt = -2;
             return c.ToLogString();
         },
         QStringLiteral("id=7, cntID=3, amt=0.250000, nm=\"Quarters\", flgs=0x1, cnt=-2")},
        {"petty-cash line", [] { return _PETTY_CASH_COUNT_ITEM_4_PRINT().ToLogString(); },
         QStringLiteral("id=0, cntID=0, nm=\"\", amt=0.000000, ctryCd=0x0, dtAdd=Invalid DateTime, usrNm=\"\", "
                        "cfrLd=0, CFR={") + kDefaultCfr + QStringLiteral("}")},
        {"stored count",
         [&] {
             _COUNT_ITEMS_4_PRINT c;
             // 4000000000 does not fit a signed 32-bit value, and the text shows it unsigned.
             c.id = 4000000000u;
             c.usrNm = QStringLiteral("Ann");
             c.dtWhen = when;
             c.drwAmt = 150;
             c.ctryCd = 0x10001;
             // Only the list sizes, 2 and 1, appear in the text.
             c.cntCur.resize(2);
             c.cntPttyCsh.resize(1);
             return c.ToLogString();
         },
         QStringLiteral("id=4000000000, usrNm=\"Ann\", dtWhen=12/07/26 22:18:12, drwAmt=150.000000, ctryCd=0x10001, "
                        "cntCur=2, cntPttyCsh=1")},
        {"petty-cash item",
         [&] {
             _PTTY_CASH_ITM p;
             p.id = 9;
             p.itmNm = QStringLiteral("Stamps");
             p.amt = -3.5;
             p.ctryCd = 7;
             p.dtAdd = when;
             p.usrId = 2;
             p.cfrLd = 1;
             return p.ToLogString();
         },
         QStringLiteral("id=9, itmNm=\"Stamps\", amt=-3.500000, ctryCd=0x7, dtAdd=12/07/26 22:18:12, usrId=2, cfrLd=1, "
                        "CFR={") + kDefaultCfr + QStringLiteral("}")},
        {"database information",
         [&] {
             _DB_INIT_INFO d;
             d.nm = QStringLiteral("P");
             d.id = QStringLiteral("X1");
             d.ver = QStringLiteral("1.2.3");
             d.dtC = when;
             // A null date prints as nothing after "dtB=".
             d.dtB = OleDateTime::Null();
             return d.ToLogString();
         },
         QStringLiteral("nm=\"P\", id=\"X1\", ver=\"1.2.3\", dtC=12/07/26 22:18:12, dtB=")},
        {"persistent data",
         [] {
             _PERSISTENT_DATA d;
             d.id = 3;
             d.drwAmt = 12.5;
             d.lstCntUstId = 2;
             return d.ToLogString();
         },
         QStringLiteral("id=3, drwAmt=12.500000, lstCntUstId=2")},
        {"search",
         [&] {
             // Search fields that are left unset print as dtTo=Invalid DateTime and {cmp=-1,
             // amt=0.000000}. The sort list prints as nested braces with its flags in hex.
             _HISTORY_SEARCH_PARAMS s;
             s.srchTp = 1;
             s.dtFrom = when;
             s.lastN = 10;
             s.cntdBy = QStringLiteral("Bob");
             s.srchDiff = {5, 0.01};
             s.asc = 1;
             s.scs = {3, 0x180};
             s.prstAs = 2;
             s.file = QStringLiteral("/tmp/a.csv");
             s.open4View = 1;
             return s.ToLogString();
         },
         QStringLiteral("srchTp=1, dtFrom=12/07/26 22:18:12, dtTo=Invalid DateTime, lastN=10, cntdBy=\"Bob\", "
                        "srchAmt={cmp=-1, amt=0.000000}, srchTotCntd={cmp=-1, amt=0.000000}, "
                        "srchPttyCsh={cmp=-1, amt=0.000000}, srchDiff={cmp=5, amt=0.010000}, asc=1, "
                        "scs={{sci=3, flgs=0x180}}, prstAs=2, open4View=1, file=\"/tmp/a.csv\"")},
    };
    for (const Case& c : cases) {
        // The error is set before every call, so any ToLogString that overwrites it fails the
        // check that follows.
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_EQ(c.text(), c.expected) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED)) << c.name;
    }
}

TEST(Records, PettyCashItemEmptiness)
{
    // A name of only whitespace counts as empty. Any nonzero amount, even 0.001 of either sign, or
    // a nonzero user id makes the item non-empty.
    struct {
        const char16_t* name;
        double amt;
        DWORD usrId;
        BOOL empty;
    } cases[] = {
        {u"", 0.0, 0, TRUE},
        {u" \t\n ", 0.0, 0, TRUE},
        {u" \t\n ", 0.001, 0, FALSE},
        {u" \t\n ", -0.001, 0, FALSE},
        {u"x", 0.0, 0, FALSE},
        {u"", 0.0, 1, FALSE},
    };
    for (const auto& c : cases) {
        _PTTY_CASH_ITM p;
        p.itmNm = QString::fromUtf16(c.name);
        p.amt = c.amt;
        p.usrId = c.usrId;
        EXPECT_EQ(p.IsEmpty(), c.empty) << c.amt << " " << c.usrId;
    }
}

TEST(Records, PettyCashFormatterLocaleAndLookup)
{
    _PTTY_CASH_ITM item;
    // Twelve fractional digits are refused, and formatterBuilt stays false, so a later call builds
    // again.
    item.CFR.numFracDig = 12;
    CAmountFormatter out;
    EXPECT_FALSE(item.GetAmountFormatter(&out));
    EXPECT_FALSE(item.formatterBuilt);

    // Tried again once the format is usable.
    item.CFR.numFracDig = 0;
    item.CFR.curSym = QStringLiteral("kr");
    // A call without an output pointer still reports whether a formatter could be built.
    EXPECT_TRUE(item.GetAmountFormatter());
    EXPECT_TRUE(item.GetAmountFormatter(&out));
    EXPECT_EQ(out.GetMultiplier(), 1);
    // With no fractional digits, 12.4 rounds to 12 and follows the "kr" symbol.
    EXPECT_EQ(out.FormatAmount(12.4), QStringLiteral("kr12"));

    item.lcid = 1049;
    // lcid counts only once cfrLd is set; until then the locale id is 0.
    EXPECT_EQ(item.GetLocaleId(), 0u);
    item.cfrLd = 1;
    EXPECT_EQ(item.GetLocaleId(), 1049u);

    QList<_PTTY_CASH_ITM> list(3);
    list[0].id = 4;
    list[1].id = 7;
    list[1].itmNm = QStringLiteral("first");
    list[2].id = 7;
    const QList<_PTTY_CASH_ITM>& constList = list;
    // Two items share id 7, and the const overload returns the first, named "first". A missing id
    // gives nullptr.
    ASSERT_NE(FindPettyCashItem(constList, 7), nullptr);
    EXPECT_EQ(FindPettyCashItem(constList, 7)->itmNm, QStringLiteral("first"));
    EXPECT_EQ(FindPettyCashItem(list, 5), nullptr);
    // The non-const overload returns a pointer into the list itself, so the write shows up in
    // list[0].
    FindPettyCashItem(list, 4)->amt = 2.5;
    EXPECT_EQ(list[0].amt, 2.5);
}

TEST(Records, PersistentDataResetKeepsTheAmountWhenAsked)
{
    _PERSISTENT_DATA d;
    d.id = 1;
    d.drwAmt = 250.75;
    d.lstCntUstId = 9;
    // FALSE clears id and lstCntUstId but keeps the drawer amount, and TRUE clears the amount as
    // well.
    d.Reset(FALSE);
    EXPECT_EQ(d.id, 0);
    EXPECT_EQ(d.lstCntUstId, 0);
    EXPECT_EQ(d.drwAmt, 250.75);
    d.Reset(TRUE);
    EXPECT_EQ(d.drwAmt, 0.0);
}

TEST(Records, CsvColumnKeysSortInColumnOrder)
{
    // Set takes a country code, a value and a kind; expected lists the keys in the order sorting
    // must give.
    auto key = [](DWORD c, std::int64_t u, std::uint8_t k) {
        _CSV_COLUMN_KEY key;
        key.Set(c, u, k);
        return key;
    };
    // Country, then coins before banknotes, then value, then rare before common.
    const QList<_CSV_COLUMN_KEY> expected = {
        key(1, 5, 3), key(1, 5, 1), key(1, 25, 1), key(1, 100, 2), key(1, 100, 0), key(7, 1, 1), key(0x10001, 1, 0),
    };
    QList<_CSV_COLUMN_KEY> keys = expected;
    std::reverse(keys.begin(), keys.end());
    // Reversing the list and then swapping two entries gives an input that is neither sorted nor
    // simply reversed.
    std::swap(keys[1], keys[4]);
    std::sort(keys.begin(), keys.end());
    for (qsizetype i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(keys[i].Matches(expected[i])) << i;
    // Kinds 1 and 3 do not match, while 0x81 still matches 1.
    EXPECT_FALSE(key(1, 5, 1).Matches(key(1, 5, 3)));
    EXPECT_TRUE(key(1, 5, 0x81).Matches(key(1, 5, 1)));
}

TEST(Records, MonitorDeviceNameKeepsRoomForItsEnd)
{
    MONITOR_DBG_INFO m;
    m.SetDeviceName(QString(40, QLatin1Char('D')));
    // A 40-character name is cut to 31 characters, while a short name is kept whole.
    EXPECT_EQ(m.szDevice.size(), 31);
    m.SetDeviceName(QStringLiteral("DISPLAY1"));
    EXPECT_EQ(m.szDevice, QStringLiteral("DISPLAY1"));
}

} // namespace
