#pragma once
// Names for temporary files in the temp folder.

#include <QString>

#include <functional>

namespace gw {

// The full path, without the dot and the extension, of a name in the temp folder (temppath) that
// no file there has yet with that extension: the folder, "/_", and the last seven characters of an
// identifier made from the current date and time (digits and capital letters). The extension may
// be passed with or without its dot. Callers add the extension themselves.
QString get_tempname(const QString& extension = QStringLiteral(".DBF"));

// The same with the identifiers taken from `nextIdentifier` (each call gives a new one).
QString get_tempname(const QString& extension, const std::function<QString()>& nextIdentifier);

// A new identifier from the current date and time: milliseconds since the epoch in base 36, one
// more than the last one given out when the clock has not moved on since.
QString uniqueTimeIdentifier();

} // namespace gw
