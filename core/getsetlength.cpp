#include "core/getsetlength.h"

namespace gw {

namespace {

// The leading number of a text as a string of decimal digits without leading zeros ("" for 0).
// Totals are kept as digit strings so that no input, however long, can overflow.
QString leadingNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    QString digits;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        if (digits.isEmpty() && text[i] == u'0')
            continue;
        digits += text[i];
    }
    return digits;
}

// Long division of a digit string by 60: the quotient as a digit string, the remainder returned.
int divideBy60(const QString& digits, QString* quotient)
{
    int remainder = 0;
    quotient->clear();
    for (const QChar c : digits) {
        remainder = remainder * 10 + (c.unicode() - u'0');
        const int q = remainder / 60;
        remainder %= 60;
        if (!quotient->isEmpty() || q != 0)
            *quotient += QChar(u'0' + q);
    }
    return remainder;
}

// Sum of two digit strings.
QString add(const QString& a, const QString& b)
{
    QString sum;
    int carry = 0;
    for (qsizetype i = a.size() - 1, j = b.size() - 1; i >= 0 || j >= 0 || carry; --i, --j) {
        int d = carry;
        if (i >= 0)
            d += a[i].unicode() - u'0';
        if (j >= 0)
            d += b[j].unicode() - u'0';
        sum.prepend(QChar(u'0' + d % 10));
        carry = d / 10;
    }
    return sum;
}

} // namespace

QString getsetlength(const QString& tclen)
{
    const qsizetype colon = tclen.indexOf(u':');
    const QString minutes = colon < 0 ? QString() : leadingNumber(QStringView(tclen).left(colon));
    const QString seconds = leadingNumber(colon < 0 ? QStringView(tclen) : QStringView(tclen).mid(colon + 1));

    QString carried;
    const int restSeconds = divideBy60(seconds, &carried);
    const QString totalMinutes = add(minutes, carried);

    return totalMinutes.rightJustified(2, u'0') + u':' + QString::number(restSeconds).rightJustified(2, u'0');
}

} // namespace gw
