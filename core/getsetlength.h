#pragma once
// A set list's total length. Report layouts add up the minutes parts and the seconds parts of the
// songs' mm:ss lengths separately and join the two sums with a colon ("42:317"); getsetlength turns
// such a raw total into a proper length text ("47:17"), carrying whole minutes out of the seconds.

#include <QString>

namespace gw {

// The normalised length of a raw "minutes:seconds" total: at least two digits of minutes (no upper
// limit, never hours), a colon and two digits of seconds. Without a colon the whole text is
// seconds. Each part is read as a text field is read as a number: leading blanks are skipped,
// reading stops at the first character that is not a digit, and a part without digits is 0.
QString getsetlength(const QString& tclen);

} // namespace gw
