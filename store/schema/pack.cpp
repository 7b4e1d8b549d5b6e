// Packing the library: the pages freed by deleted rows are given back and gigwright.db compacted
// (VACUUM, which rewrites the file in one transaction of its own), when the data folder's file
// system has room for the copy that takes; on a server each chosen table is vacuumed.

#include "store/schema/dbcmaint.h"

#include "core/dialogs.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/schema/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStorageInfo>

namespace gw {

namespace {

FreeSpaceProbe& probe()
{
    static FreeSpaceProbe p;
    return p;
}

} // namespace

void setFreeSpaceProbe(FreeSpaceProbe p)
{
    probe() = std::move(p);
}

qint64 freeSpaceOf(const QString& folder)
{
    if (probe())
        return probe()(folder);
    QStorageInfo storage(folder);
    storage.refresh();
    return storage.isValid() ? storage.bytesAvailable() : 0;
}

bool dbcmaint::packDatabase()
{
    if (dialectOf().backend() == Backend::PostgreSQL)
        return packOnServer();
    // Every file of the database's name (the database, its log, the use lock) counts.
    qint64 size = 0;
    const QFileInfoList files = QDir(datapath).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        if (file.baseName().compare(dbcname, Qt::CaseInsensitive) == 0)
            size += file.size();
    }
    const int mode = tnMode == 0 ? 1 : tnMode;
    if (freeSpaceOf(datapath) <= size) {
        if (mode == 1)
            messagebox(QStringLiteral("There is not enough disk Space to Pack this file"), QString(), MsgIcon::None);
        log({QStringLiteral("Not packed: not enough free space for %1 bytes").arg(size)});
        return false;
    }
    for (const TableListRow& row : m_tableList) {
        if (row.lReindex)
            notice(QStringLiteral("Removing deleted records from ") + row.Table_Name + QStringLiteral("--please wait..."));
    }
    QSqlQuery q(database());
    if (!q.exec(dialectOf().packSql({}).constFirst())) {
        log({QStringLiteral("Not packed: ") + q.lastError().text()});
        return false;
    }
    q.finish();
    // The log's pages go back to the file system too.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return true;
}

} // namespace gw

namespace gw {

// On a server the room of deleted rows is the server's to give back: each table of the library is
// vacuumed and its counts refreshed (VACUUM (ANALYZE), which cannot run inside a transaction).
// The data folder's free space has nothing to do with it.
bool dbcmaint::packOnServer()
{
    QStringList tables;
    for (const TableListRow& row : m_tableList) {
        if (!row.lReindex || !tableExists(row.Table_Name))
            continue;
        notice(QStringLiteral("Removing deleted records from ") + row.Table_Name + QStringLiteral("--please wait..."));
        tables << row.Table_Name;
    }
    for (const QString& sql : dialectOf().packSql(tables)) {
        QSqlQuery q(database());
        if (!q.exec(sql)) {
            log({QStringLiteral("Not packed: ") + q.lastError().text()});
            return false;
        }
    }
    return true;
}

} // namespace gw
