#pragma once
// What the program says about itself: its version (the build's project version), the rights line,
// the maker and its web address, and the credit of the icon set the buttons use.

#include <QString>

namespace gw {

// The year Gigwright was first released: the rights line runs from it.
inline constexpr int kFirstReleaseYear = 2026;

// The version the program was built as ("3.0"); "" when the build gave none.
QString programVersion();
// "Version 3.0", or "" when there is no version to show.
QString versionline(const QString& version = programVersion());

// "2026" in the first release year (and should the clock stand before it), "2026–2031" later.
QString rightsyears(int currentYear);
// "Copyright © 2026–2031 the Gigwright developers" for the current year given.
QString rightsline(int currentYear);
// The same for today's date.
QString rightsline();

QString makername();
QString makeraddress();

// "Button pictures: Breeze icons by the KDE community (LGPL-3+)" and the icon set's web site.
QString iconcredit();
QString iconcreditaddress();

} // namespace gw
