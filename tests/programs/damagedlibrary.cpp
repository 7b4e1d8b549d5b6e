/*
 * Builds a small SQLite library through the program's own open and schema calls, then lets a test
 * damage the file and read back what is left. The constructor fills songs, set lists and running
 * orders in one transaction and closes the database, so later page writes and cuts work on a file
 * this code no longer holds open. Damage and page counts are measured in whole kPage units, while
 * rows are read through a separate connection.
 */
#include "programs/damagedlibrary.h"

#include "core/globals.h"
#include "store/connection/database.h"
#include "store/schema/schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace programstest {

namespace {
constexpr int kPage = 4096;
}

Library::Library(int songs)
{
    m_folder.makeFolders();
    QString error;
    if (!gw::openDatabase(database(), &error) || !gw::ensureSchema(&error)) {
        ADD_FAILURE() << error.toStdString();
        return;
    }
    QSqlDatabase db = gw::database();
    // One transaction spans the whole fill; otherwise SQLite would commit each insert on its own,
    // which is far slower for thousands of rows.
    db.transaction();
    QSqlQuery song(db);
    song.prepare(QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, artist, lyrics_txt) VALUES (?, ?, ?, ?)"));
    QSqlQuery set(db);
    set.prepare(QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc) VALUES (?, ?)"));
    QSqlQuery entry(db);
    entry.prepare(QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, ?, ?, ?)"));
    for (int i = 1; i <= songs; ++i) {
        song.addBindValue(i);
        song.addBindValue(QStringLiteral("Song %1").arg(i));
        song.addBindValue(QStringLiteral("Artist %1").arg(i % 97));
        // Every fiftieth song has lyrics longer than a page, so its row continues on other pages.
        song.addBindValue(QStringLiteral("Verse of song %1. ").arg(i).repeated(i % 50 == 0 ? 400 : 4));
        if (!song.exec())
            ADD_FAILURE() << song.lastError().text().toStdString();
        // At i = 20 this writes set 2 with songs 11 to 20 at places 1 to 10. A last group of fewer
        // than ten songs gets no set.
        if (i % 10 == 0) {
            const int setId = i / 10;
            set.addBindValue(setId);
            set.addBindValue(QStringLiteral("Gig %1").arg(setId));
            set.exec();
            for (int k = 0; k < 10; ++k) {
                entry.addBindValue(i - 9 + k);
                entry.addBindValue(setId);
                entry.addBindValue(i - 9 + k);
                entry.addBindValue(k + 1);
                entry.exec();
            }
        }
    }
    db.commit();
    gw::closeDatabase();
}

QString Library::database() const
{
    return m_folder.file(QStringLiteral("Data/gigwright.db"));
}

QMap<qint64, QString> Library::rows(const QString& database, const QString& table)
{
    QMap<qint64, QString> result;
    const QString name = QStringLiteral("rows-") + QString::number(QRandomGenerator::global()->generate());
    {
        // The inner scope destroys the query and the handle before removeDatabase, which Qt
        // requires of a connection being removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            // Column 0 is the rowid, so the values start at 1. If the query or a step fails on a
            // damaged page, the loop ends and the rows read so far are returned.
            q.exec(QStringLiteral("SELECT rowid, * FROM ") + table);
            while (q.next()) {
                QStringList values;
                for (int i = 1; i < q.record().count(); ++i)
                    values.append(q.value(i).toString());
                result.insert(q.value(0).toLongLong(), values.join(QLatin1Char('|')));
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

void Library::overwritePages(int first, int count) const
{
    QFile f(database());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray garbage(kPage * count, '\0');
    for (char& c : garbage)
        c = char(QRandomGenerator::global()->bounded(256));
    // Pages count from 1: page 3 starts at byte 8192.
    f.seek(qint64(first - 1) * kPage);
    f.write(garbage);
}

void Library::truncateTo(double fraction) const
{
    QFile f(database());
    // The product is cut to whole pages: half of 7 pages leaves 3.
    ASSERT_TRUE(f.resize(qint64(pageCount() * fraction) * kPage));
}

int Library::pageCount() const
{
    return int(QFileInfo(database()).size() / kPage);
}

} // namespace programstest
