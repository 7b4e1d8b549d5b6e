/*
 * Builds the whole report as text first and writes it at the end, so a closed database, a server
 * library or a check that fails still leaves a log. The result tells whether the log was written,
 * not whether the database is sound.
 */
#include "store/schema/validatedb.h"

#include "core/datetext.h"
#include "store/connection/database.h"
#include "store/dialect.h"

#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>

namespace gw {

bool writeValidationLog(const QString& logPath, const QDateTime& when)
{
    QString report;
    if (!databaseOpen()) {
        report = QStringLiteral("Validation on %1: no database is open.\r\n").arg(dateTimeText(when));
    } else {
        QSqlDatabase db = database();
        report = QStringLiteral("Validation of %1 on %2\r\n").arg(db.databaseName(), dateTimeText(when));
        QSqlQuery q(db);
        if (dialectOf().backend() == Backend::PostgreSQL) {
            // The engine's page check is a check of gigwright.db; the server keeps its own files.
            report += QStringLiteral("The library is on a database server: there is no file of it here to check.\r\n");
        } else if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
            report += QStringLiteral("The check could not run: %1\r\n").arg(q.lastError().text());
        } else {
            // A sound database answers the single row "ok"; otherwise there is a row for each
            // problem found.
            while (q.next())
                report += q.value(0).toString() + QStringLiteral("\r\n");
            // next() also returns false on an error, so a check cut short is told apart here.
            if (q.lastError().type() != QSqlError::NoError)
                report += QStringLiteral("The check stopped: %1\r\n").arg(q.lastError().text());
        }
    }
    // QSaveFile replaces the old log only on commit, so a failed write leaves it in place.
    QSaveFile file(logPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(report.toUtf8());
    return file.commit();
}

} // namespace gw
