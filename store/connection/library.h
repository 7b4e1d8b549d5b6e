#pragma once
// The library the program works on, as the DATABASE setting names it (store/connection/databasesetting.h):
// read once at start-up, and used by whatever opens the database again afterwards (after a
// backup, after maintenance), so it stays the same library for the whole run.

#include "store/connection/databasesetting.h"

#include <QString>

namespace gw {

// Reads the setting's text; a text that is not a valid setting leaves the SQLite file in place and
// answers false with the reason.
bool configureLibrary(const QString& settingText, QString* error = nullptr);
const DatabaseSetting& librarySetting();

// Opens the configured library: gigwright.db in the data folder (openDatabase), or the server
// with the password the keyring holds for it (none when it holds none: a local socket or the
// server's own client configuration may not need one). False with the reason in *error.
//
// Where the server wants a password and the keyring holds none, the user is asked for it through
// the dialog facade (three tries at most); the password typed is kept in memory for the rest of
// the run and never written. Cancel fails the opening as a refused connection does.
bool openLibrary(QString* error = nullptr);

// The title of the password prompt.
QString libraryPasswordTitle();

} // namespace gw
