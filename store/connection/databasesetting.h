#pragma once
// Where the library lives: the setting DATABASE in section GIGWRIGHT of GIGWRIGHT.INI. Missing or
// empty, it is the SQLite file gigwright.db in the data folder; otherwise a PostgreSQL connection
// address
//
//     postgresql://user@host:port/dbname            a server on the network (port optional)
//     postgresql://user@/dbname?host=/socket/folder a server on this computer, through its socket
//
// The password is never part of the setting (it lives in the system keyring, or is asked for);
// an address that carries one is refused, so it cannot end up in the file in the clear.

#include "store/dialect.h"

#include <QString>

namespace gw {

struct DatabaseSetting {
    Backend backend = Backend::SQLite;
    QString user;
    QString host;          // a host name or address; or the folder of a Unix socket
    int port = 5432;
    QString databaseName;
    QString sslMode;       // from ?sslmode=...; "prefer" (TLS when the server offers it) when not given

    bool onServer() const { return backend == Backend::PostgreSQL; }
    bool viaSocket() const { return host.startsWith(QLatin1Char('/')); }
    bool operator==(const DatabaseSetting&) const = default;
};

// Reads the setting's text. False with the reason in *error when the text is neither empty nor a
// PostgreSQL address without a password; *setting is then left as it was.
bool parseDatabaseSetting(const QString& text, DatabaseSetting* setting, QString* error = nullptr);

// The setting written back as the text the file holds ("" for the SQLite file).
QString databaseSettingText(const DatabaseSetting& setting);

// The section and key that hold it.
QString databaseSettingSection();  // GIGWRIGHT
QString databaseSettingKey();      // DATABASE

} // namespace gw
