/*
 * Formats dates as month/day/year text and reads such text back, with an invalid date standing for
 * empty or unreadable input.
 */
#include "core/datetext.h"

#include <QRegularExpression>

namespace gw {

QString dateText(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

QString dateTimeText(const QDateTime& dateTime)
{
    // With an AM/PM marker in the format, "hh" is the twelve-hour clock.
    return dateTime.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP"));
}

QDate parseDateText(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {};
    int year = m.captured(3).toInt();
    // 49 becomes 2049 and 50 becomes 1950.
    if (m.captured(3).size() == 2)
        year += year < 50 ? 2000 : 1900;
    // QDate checks the calendar: 02/30/2024 fits the pattern but gives an invalid date.
    return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
}

} // namespace gw
