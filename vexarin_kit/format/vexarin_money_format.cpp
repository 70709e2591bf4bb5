#include "vexarin_kit/format/vexarin_money_format.h"

#include "vexarin_kit/format/vexarin_numbers.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

QString symbolOf(const QString &currency)
{
    if (currency == QLatin1String("TRY"))
        return QStringLiteral("\u20BA");
    if (currency == QLatin1String("EUR"))
        return QStringLiteral("\u20AC");
    if (currency == QLatin1String("USD"))
        return QStringLiteral("$");
    if (currency == QLatin1String("GBP"))
        return QStringLiteral("\u00A3");
    if (currency == QLatin1String("JPY"))
        return QStringLiteral("\u00A5");
    return currency; // "CHF" and every other code stand for themselves
}

QString languageOf(const QString &code)
{
    QString language = code.toLower();
    const qsizetype cut = language.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    if (cut >= 0)
        language.truncate(cut);
    return language;
}

} // namespace

VexarinMoneyFormat VexarinMoneyFormat::of(const QString &language, const QString &currency)
{
    const QString code = currency.toUpper();
    VexarinMoneyFormat f;
    f.symbol = symbolOf(code);
    f.decimals = (code == QLatin1String("JPY") || code == QLatin1String("KRW")) ? 0 : 2;

    static const QStringList commaAfter = {
        QStringLiteral("de"), QStringLiteral("es"), QStringLiteral("it"), QStringLiteral("nl"),
        QStringLiteral("pt"), QStringLiteral("id"), QStringLiteral("lzz"),
    };
    const QString lang = languageOf(language);
    if (lang == QLatin1String("tr")) {
        f.decimalSeparator = QStringLiteral(",");
        f.groupSeparator = QStringLiteral(".");
        f.symbolFirst = true;
        f.spaceBetween = false;
    } else if (lang == QLatin1String("fr")) {
        f.decimalSeparator = QStringLiteral(",");
        f.groupSeparator = QStringLiteral("\u202F");
        f.symbolFirst = false;
        f.spaceBetween = true;
    } else if (commaAfter.contains(lang)) {
        f.decimalSeparator = QStringLiteral(",");
        f.groupSeparator = QStringLiteral(".");
        f.symbolFirst = false;
        f.spaceBetween = true;
    } else {
        f.decimalSeparator = QStringLiteral(".");
        f.groupSeparator = QStringLiteral(",");
        f.symbolFirst = true;
        f.spaceBetween = f.symbol.size() > 1;
    }
    return f;
}

QString VexarinMoneyFormat::format(double amount) const
{
    return formatMinor(VexarinNumbers::toMinorUnits(decimals, amount));
}

QString VexarinMoneyFormat::formatMinor(qint64 minorUnits) const
{
    // Unsigned, so that the most negative amount has a magnitude too.
    const quint64 magnitude = minorUnits < 0 ? 0 - static_cast<quint64>(minorUnits) : static_cast<quint64>(minorUnits);
    const int fractionDigits = qMax(0, decimals);
    const QString digits = QString::number(magnitude).rightJustified(fractionDigits + 1, QLatin1Char('0'));
    const QString integer = digits.left(digits.size() - fractionDigits);

    QString number;
    for (qsizetype i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0)
            number += groupSeparator;
        number += integer[i];
    }
    if (fractionDigits > 0)
        number += decimalSeparator + digits.right(fractionDigits);

    const QString blank = spaceBetween ? QStringLiteral(" ") : QString();
    QString text = minorUnits < 0 ? QStringLiteral("-") : QString();
    text += symbolFirst ? symbol + blank + number : number + blank + symbol;
    return text;
}
