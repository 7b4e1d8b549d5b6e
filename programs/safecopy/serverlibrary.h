#pragma once
// The library of a working folder whose DATABASE setting names a PostgreSQL server, as the backup
// program uses it: connected with the password the keyring holds, and held for the program alone
// (the server's use lock taken exclusively) for as long as the object lives.

#include "store/connection/databasesetting.h"

#include <QMap>
#include <QString>

#include <memory>

namespace gw {
class ExclusiveUse;
}

namespace gw::safecopy {

class ServerLibrary {
public:
    explicit ServerLibrary(const DatabaseSetting& setting);
    ~ServerLibrary();
    ServerLibrary(const ServerLibrary&) = delete;
    ServerLibrary& operator=(const ServerLibrary&) = delete;

    // False with error() when the server did not answer.
    bool connected() const { return m_connected; }
    // False while another copy of Gigwright uses the library.
    bool exclusive() const;
    const QString& error() const { return m_error; }

    // Rows per table of the library.
    QMap<QString, qint64> rows() const;
    bool dump(const QString& file, QString* error) const;
    bool restore(const QString& file, QString* error) const;

private:
    DatabaseSetting m_setting;
    QString m_password;
    bool m_connected = false;
    QString m_error;
    std::unique_ptr<ExclusiveUse> m_use;
};

} // namespace gw::safecopy
