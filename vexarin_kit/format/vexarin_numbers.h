#pragma once

#include <QString>

#include <optional>

// Numbers as amounts of money and as a user typed them, without the platform's locale data.
struct VexarinNumbers {
    // The amount in minor units (`decimals` digits), rounded half away from zero after removing the
    // binary noise of the multiplication (1.005 with 2 decimals is 101, not 100).
    static qint64 toMinorUnits(int decimals, double amount);

    // Reads a number typed in any common European or English convention ("1.234,5", "1,234.5",
    // "1 234,5", "1'234.5"). A separator that occurs once, alone, is the decimal separator, so
    // "1,234" is 1.234. None for anything else.
    static std::optional<double> tryParseLocale(const QString &text);
};
