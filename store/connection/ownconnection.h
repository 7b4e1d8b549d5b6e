#pragma once
// A connection of its own to a library, beside the program's one connection (store/connection/database.h):
// for work that reads one library while writing another (moving a library between this computer
// and a server) or that only tries an address (the server window). Closed and removed from Qt SQL
// when the object goes.

#include "store/connection/databasesetting.h"
#include "store/dialect.h"

#include <QSqlDatabase>
#include <QString>

namespace gw {

class OwnConnection {
public:
    OwnConnection();
    ~OwnConnection();
    OwnConnection(const OwnConnection&) = delete;
    OwnConnection& operator=(const OwnConnection&) = delete;

    // A SQLite file (made when missing). False with the engine's words in *error.
    bool openFile(const QString& path, QString* error = nullptr);
    // A server database, with the checks of the program's own server connection.
    bool openServer(const DatabaseSetting& setting, const QString& password, QString* error = nullptr);

    bool isOpen() const;
    QSqlDatabase db() const;
    const Dialect& dialect() const { return dialectOf(db()); }
    void close();

private:
    QString m_name;
};

// The words a server answers when it wants a password it was not given or refused the one it
// got; true for such an answer (a connection failure's text).
bool serverWantsPassword(const QString& failure);

// Asks the server's client library itself whether the server wants a password for the setting's
// user that neither the connection nor the user's password file gives: the same question as
// serverWantsPassword, answered whatever language the messages are in. One connection attempt.
bool serverNeedsPassword(const DatabaseSetting& setting);

struct ServerProbe {
    bool connected = false;
    QString version;    // the server's own version text (SHOW server_version)
    QString failure;    // why not, in the server's words
    bool wantsPassword = false;
    bool empty = false; // no table of the library there yet
    QString tableWithRows;  // a library table that holds rows ("" when none)
};

// Connects to the server once with a connection of its own and reads what the window tells the
// user: the version, and whether the database is empty or already holds a library.
ServerProbe probeServer(const DatabaseSetting& setting, const QString& password);

} // namespace gw
