#pragma once
// One recomputation of the count sheet.

struct COUNT_SUMMARY {
    enum : int { Balanced = 0, Over = 1, Short = -1 };

    double drwAmt = 0.0;       // cash drawer amount (0 when its text does not parse)
    double totCntd = 0.0;      // total counted
    int mixedCurrencies = 0;   // a petty-cash item is in another currency
    double pttyCsh = 0.0;      // petty-cash total (0 with mixed currencies)
    int drwAmtValid = 0;       // the cash drawer amount parsed
    double diff = 0.0;         // drawer - counted - petty cash
    int state = Balanced;
};
