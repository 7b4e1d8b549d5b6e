#pragma once
// Date texts as users see and type them: MM/DD/YYYY, and MM/DD/YYYY hh:mm:ss AM/PM in logs and mail.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace gw {

QString dateText(const QDate& date);             // "12/21/2015"; "" for an empty date
QString dateTimeText(const QDateTime& dateTime); // "12/21/2015 02:05:09 PM"
// Reads MM/DD/YYYY (also M/D/YYYY); two-digit years fall in 1950..2049. Invalid date when unreadable.
QDate parseDateText(const QString& text);

} // namespace gw
