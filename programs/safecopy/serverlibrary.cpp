/*
 * Connects to the server's library, asks for exclusive use once connected, and hands counting,
 * dumping and restoring on to the store's functions. Without a connection m_use stays null, so
 * exclusive() is false.
 */
#include "programs/safecopy/serverlibrary.h"

#include "store/connection/database.h"
#include "store/postgres/serverdatabase.h"
#include "store/postgres/serverdump.h"
#include "store/connection/serverpassword.h"
#include "store/connection/uselock.h"

namespace gw::safecopy {

ServerLibrary::ServerLibrary(const DatabaseSetting& setting) : m_setting(setting)
{
    m_password = readServerPassword(setting).password;
    m_connected = openServerDatabase(setting, m_password, &m_error);
    if (m_connected)
        m_use = std::make_unique<ExclusiveUse>();
}

ServerLibrary::~ServerLibrary()
{
    // The use lock is given up while the connection is still open; left to the member's own
    // destruction, it would go only after closeDatabase().
    m_use.reset();
    if (m_connected)
        closeDatabase();
}

bool ServerLibrary::exclusive() const
{
    return m_use && m_use->granted();
}

QMap<QString, qint64> ServerLibrary::rows() const
{
    return serverRowCounts();
}

bool ServerLibrary::dump(const QString& file, QString* error) const
{
    return dumpServerLibrary(m_setting, m_password, file, error);
}

bool ServerLibrary::restore(const QString& file, QString* error) const
{
    return restoreServerLibrary(m_setting, m_password, file, error);
}

} // namespace gw::safecopy
