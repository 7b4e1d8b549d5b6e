#pragma once
// The program's connection to a PostgreSQL server (the DATABASE setting, store/connection/databasesetting.h),
// in place of gigwright.db: the same one connection per process that database() answers, so every
// storage class whose statements both engines understand works on it unchanged.

#include "store/connection/databasesetting.h"

#include <QString>

namespace gw {

// Connects (closing whatever database was open) and checks the server's answers to the
// connection's settings: UTF-8 text, standard strings, a lock wait as long as the file's busy
// time-out, a server of version 12 or later. TLS is used when the server offers it (sslmode
// prefer) unless the setting says otherwise. The password may be empty (a local socket that
// trusts its user, or a password file of the server's client library). False with the cause and
// the server's words in *error; then no database is open.
bool openServerDatabase(const DatabaseSetting& setting, const QString& password, QString* error = nullptr);

// Adds a connection of the given name to a server with the same settings and checks as
// openServerDatabase, for work that needs a connection of its own beside the program's (moving a
// library, testing an address). False with the reason; the caller removes the connection.
bool connectServer(const QString& connectionName, const DatabaseSetting& setting, const QString& password,
                   QString* error = nullptr);

// Connects the program's server connection again after the server dropped it (a restart, a
// network interruption), with the same settings; the transaction that was open is gone, none of
// it kept. False with the reason when the server does not answer.
bool reconnectServerDatabase(QString* error = nullptr);

// How long a connection attempt waits for the server, in seconds.
constexpr int kServerConnectSeconds = 10;

} // namespace gw
