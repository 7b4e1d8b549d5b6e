/*
 * Keeps one setting for the whole process that tells where the library lives, and opens the
 * library file or the server database accordingly.
 */
#include "store/library.h"

#include "store/database.h"
#include "store/postgres/serverdatabase.h"
#include "store/serverpassword.h"

namespace gw {

namespace {

DatabaseSetting& setting()
{
    static DatabaseSetting s;
    return s;
}

} // namespace

bool configureLibrary(const QString& settingText, QString* error)
{
    DatabaseSetting s;
    if (!parseDatabaseSetting(settingText, &s, error)) {
        // A text that cannot be parsed also drops the setting from an earlier call, so
        // librarySetting() never returns a stale one.
        setting() = DatabaseSetting();
        return false;
    }
    setting() = s;
    return true;
}

const DatabaseSetting& librarySetting()
{
    return setting();
}

bool openLibrary(QString* error)
{
    if (!setting().onServer())
        return openDatabase(databasePath(), error);
    const ServerPasswordAnswer password = readServerPassword(setting());
    return openServerDatabase(setting(), password.password, error);
}

} // namespace gw
