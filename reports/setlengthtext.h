#pragma once
// Set lengths in report layouts. A layout adds up the minutes and the seconds of its songs apart
// (for example 42 and 317) and joins them with a colon; setLengthText turns that raw total into a
// proper length text of minutes and seconds ("47:17").

#include <QString>

namespace gw::rpt {

// Reads a whole number the way a text field reads as a number: leading blanks are skipped, an
// optional sign is taken, reading stops at the first character that cannot continue the number,
// and a text without digits reads as 0. Very long digit runs stop growing at a large bound.
qint64 leadingNumber(QStringView text);

// "42:317" -> "47:17", "125" -> "02:05", "" -> "00:00", "90:3600" -> "150:00".
QString setLengthText(const QString& rawTotal);

} // namespace gw::rpt
