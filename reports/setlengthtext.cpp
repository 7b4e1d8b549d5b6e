#include "reports/setlengthtext.h"

namespace gw::rpt {

namespace {

// Digits beyond this bound are still read (so the number ends in the right place) but no longer
// make it larger; no sum of song lengths comes near it, and it keeps the arithmetic safe.
constexpr qint64 kNumberBound = 100'000'000'000'000'000LL;

QString twoDigits(qint64 n)
{
    QString text = QString::number(n);
    if (n >= 0 && text.size() == 1)
        text.prepend(QLatin1Char('0'));
    return text;
}

} // namespace

qint64 leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 n = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        if (n < kNumberBound)
            n = n * 10 + (c.unicode() - '0');
    }
    return negative ? -n : n;
}

QString setLengthText(const QString& rawTotal)
{
    const qsizetype colon = rawTotal.indexOf(QLatin1Char(':'));
    qint64 minutes = 0;
    qint64 seconds = 0;
    if (colon < 0) {
        seconds = leadingNumber(rawTotal);
    } else {
        minutes = leadingNumber(QStringView(rawTotal).left(colon));
        seconds = leadingNumber(QStringView(rawTotal).mid(colon + 1));
    }
    // Floor division keeps the seconds in 0..59 even for a negative total.
    qint64 carry = seconds / 60;
    qint64 rest = seconds % 60;
    if (rest < 0) {
        rest += 60;
        carry -= 1;
    }
    minutes += carry;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(rest);
}

} // namespace gw::rpt
