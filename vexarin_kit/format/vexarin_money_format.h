#pragma once

#include <QString>

// How an amount of money is written in one language, with exact decimal rounding and without the
// platform's locale data.
struct VexarinMoneyFormat {
    QString symbol;
    int decimals = 2; // minor-unit digits
    QString decimalSeparator;
    QString groupSeparator;
    bool symbolFirst = true;
    bool spaceBetween = false;

    // The format for a language ("de", "de-CH" and "de_CH" alike) and a currency code in any case.
    static VexarinMoneyFormat of(const QString &language, const QString &currency);

    // "-" first when negative (also before a leading symbol), then symbol and number in this
    // format's order, with a blank between them when `spaceBetween`.
    QString format(double amount) const;
    QString formatMinor(qint64 minorUnits) const;
};
