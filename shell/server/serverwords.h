#pragma once
// What the Database Server window says, in plain words: a connection failure as the server's
// client library words it, turned into what a band's technician can act on.

#include "store/connection/databasesetting.h"

#include <QString>

namespace gw {

// "No database server answers at ...", "The server has no database named ...", and so on; the
// server's own words where none of the known cases fits.
QString plainConnectionFailure(const DatabaseSetting& setting, const QString& failure);

// The server wants a password it was not given, or refused the one it got.
QString passwordWantedText(const DatabaseSetting& setting);

// Where the server is, for a sentence: "nas:5432", or "this computer (socket folder /run/x)".
QString serverPlace(const DatabaseSetting& setting);

} // namespace gw
