// The index rebuild of dbcmaint: the chosen tables' index tags dropped and made again from
// IndexMetaData, their delete rules made equal to the stored-procedure file, the times kept in
// optimizlog, and on request the file packed afterwards.

#include "store/schema/dbcmaint.h"

#include "core/dialogs.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/schema/schema.h"
#include "store/schema/structurecheck.h"
#include "store/engine/transaction.h"
#include "store/connection/uselock.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace gw {

namespace {

// The rebuild keeps this table itself: rebuildindexes leaves it out of the table list, and its tag
// is made in repairOptimizlog, not in rebuildTags.
const QString kOptimizlog = QStringLiteral("optimizlog");
const QString kOptimizlogTag = QStringLiteral("filename");

// The log table: a table name of up to 25 characters and the time of its last rebuild.
TableMeta optimizlogMeta()
{
    TableMeta t;
    t.name = kOptimizlog;
    FieldMeta name;
    name.table = kOptimizlog;
    name.name = QStringLiteral("filename");
    name.type = FieldType::Text;
    name.width = 25;
    name.defaultValue = QString();
    FieldMeta time;
    time.table = kOptimizlog;
    time.name = QStringLiteral("lasttime");
    time.type = FieldType::Text;
    // Exactly the length of YYYY-MM-DDTHH:MM:SS: 10 for the date, 1 for the T, 8 for the time.
    time.width = 19;
    t.fields = {name, time};
    return t;
}

bool indexExists(const QString& table, const QString& tag)
{
    return liveIndexes(table).contains(tag, Qt::CaseInsensitive);
}

QString exclusiveText()
{
    return QStringLiteral("Could not open the Database for exclusive use--please ask other users to exit the application "
                          "and try again.");
}

} // namespace

bool dbcmaint::readIndexMetaData(const QList<TableMeta>& tables, QList<IndexMeta>* indexes, QStringList* skipped,
                                 QString* why) const
{
    // Entries are appended to skipped, so the caller clears that list first. Lines with a minus
    // sign in the tag are taken out before parsing; the parser sees the rest unchanged, comment
    // lines included.
    QFile file(metaPath(kIndexMetaDataFile));
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("the file is missing");
        return false;
    }
    // A tag named with a minus sign cannot be made by the rebuild: its line is set aside (as
    // "table|tag") and reported when the rebuild reaches its table.
    QStringList kept;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const QStringList columns = trimmed.split(QLatin1Char('|'));
        if (!trimmed.startsWith(QLatin1Char('#')) && columns.size() >= 2 && columns[0].contains(QLatin1Char('-'))) {
            // The columns change places here: a line starting "late-fee|Loans" is stored as
            // "Loans|late-fee", so that rebuildTags can match on the table first.
            skipped->append(columns[1].trimmed() + QLatin1Char('|') + columns[0].trimmed());
            continue;
        }
        kept << line;
    }
    return parseIndexMetaData(kept.join(QLatin1Char('\n')), tables, indexes, why);
}

bool dbcmaint::repairOptimizlog(QString* why)
{
    // Has to succeed before fillTableList, which queries and fills this table. A missing table is
    // created, an existing one is brought to the structure above with the changes logged, and then
    // the tag is added if it is not there.
    const TableMeta meta = optimizlogMeta();
    if (!tableExists(kOptimizlog)) {
        if (!runSchemaStatement(dialectOf().createTableSql(meta), why))
            return false;
    } else {
        const TableCheckOutcome outcome = checkTableStructure(meta);
        if (!outcome.ok) {
            *why = outcome.problem;
            return false;
        }
        log(outcome.changes);
    }
    if (!indexExists(kOptimizlog, kOptimizlogTag)) {
        IndexMeta tag;
        tag.tag = kOptimizlogTag;
        tag.table = kOptimizlog;
        tag.fields = {QStringLiteral("filename")};
        if (!runSchemaStatement(dialectOf().createIndexSql(tag), why))
            return false;
    }
    return true;
}

bool dbcmaint::fillTableList(const QStringList& tables, QString* why)
{
    m_tableList.clear();
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& name : tables) {
        TableListRow row;
        row.Table_Name = name;
        row.lasttime = now;
        QSqlQuery q(database());
        // Both sides are lowered because the spelling of a name in the metadata may differ in case
        // from the one stored at an earlier rebuild.
        q.prepare(QStringLiteral("SELECT lasttime FROM optimizlog WHERE lower(filename) = lower(?)"));
        q.addBindValue(name);
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
        if (q.next()) {
            // A stored NULL becomes an invalid time, which the chooser's rows use for "never
            // rebuilt".
            row.lasttime = q.value(0).isNull() ? QDateTime() : QDateTime::fromString(q.value(0).toString(), Qt::ISODate);
        } else {
            // The row must exist before the rebuild starts: rebuildTags records times with an
            // UPDATE, which would change nothing for a table without a row.
            QSqlQuery insert(database());
            insert.prepare(QStringLiteral("INSERT INTO optimizlog (filename, lasttime) VALUES (?, NULL)"));
            insert.addBindValue(name);
            if (!insert.exec()) {
                *why = insert.lastError().text();
                return false;
            }
        }
        m_tableList.append(row);
    }
    // The order of this list is both what the chooser shows and the order in which the tables are
    // rebuilt.
    std::sort(m_tableList.begin(), m_tableList.end(), [](const TableListRow& a, const TableListRow& b) {
        return a.Table_Name.compare(b.Table_Name, Qt::CaseInsensitive) < 0;
    });
    return true;
}

bool dbcmaint::rebuildTags(const QList<TableMeta>& tables, const QList<IndexMeta>& indexes, QString* why)
{
    // Every tag the rebuild reaches sets its table's time, a skipped one included.
    auto stamp = [&](const QString& table) {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("UPDATE optimizlog SET lasttime = ? WHERE lower(filename) = lower(?)"));
        q.addBindValue(optimizlogTime(QDateTime::currentDateTime()));
        q.addBindValue(table);
        if (!q.exec()) {
            *why = q.lastError().text();
            return false;
        }
        return true;
    };
    // Nothing is committed here. On false some tags may already be dropped and not yet made again,
    // so the caller must not commit.
    for (const TableListRow& row : m_tableList) {
        if (!row.lReindex)
            continue;
        const QString& table = row.Table_Name;
        if (!tableExists(table)) {
            // A table that has gone is made again from its metadata, empty.
            for (const TableMeta& t : tables) {
                if (t.name.compare(table, Qt::CaseInsensitive) == 0
                    && !runSchemaStatement(dialectOf().createTableSql(t), why))
                    return false;
            }
            // Still missing means that the table metadata has no entry to create it from; the
            // table is passed over without a new time.
            if (!tableExists(table))
                continue;
        }
        // Drops whatever indexes the table has now, not just those the metadata names, so a tag
        // that is absent from IndexMetaData does not come back.
        for (const QString& index : liveIndexes(table)) {
            if (!runSchemaStatement(dialectOf().dropIndexSql(index), why))
                return false;
        }
        notice(QStringLiteral("Rebuilding Table Indexes For: ") + table);
        for (const IndexMeta& index : indexes) {
            if (index.table.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            notice(QStringLiteral("Rebuilding Tag ") + index.tag + QStringLiteral(" For Table ") + table);
            // The time is set only after the tag was made. A table with three tags is stamped
            // three times and keeps the time of the last.
            if (!runSchemaStatement(dialectOf().createIndexSql(index), why) || !stamp(table))
                return false;
        }
        for (const QString& skipped : m_skippedTags) {
            // Section 0 is the table and the rest is the tag: "Loans|late-fee" gives "Loans" and
            // "late-fee".
            if (skipped.section(QLatin1Char('|'), 0, 0).compare(table, Qt::CaseInsensitive) != 0)
                continue;
            messagebox(QStringLiteral("Invalid \"Minus\" Character In Tag Name.\nIndex Skipped You Will Need To Create It "
                                      "Manually"),
                       QStringLiteral("Reindexer Warning"), MsgIcon::Information);
            log({QStringLiteral("%1: tag %2 skipped, its name has a minus sign")
                     .arg(table, skipped.section(QLatin1Char('|'), 1))});
            if (!stamp(table))
                return false;
        }
        // Comes after the table is sure to exist; one created anew above has no delete rules until
        // this call.
        if (!checktriggers(table)) {
            *why = QStringLiteral("the delete rules of %1 could not be made").arg(table);
            return false;
        }
    }
    return true;
}

bool dbcmaint::rebuildindexes(bool /*tlDeleteIndex*/)
{
    // When the structure check itself runs the rebuild, m_checking is set, and the branch below
    // must not start the check again, or the two would call each other without end.
    const QString file = datapath + dbcname + QStringLiteral(".db");
    // A library on a server has no file in the data folder.
    if (!m_checking && !libraryOnServer() && !QFile::exists(file)) {
        // Without a database there is nothing to index: the structure check makes it, and runs
        // this rebuild for every table.
        checktablestructures();
        return true;
    }
    // The use lock comes first: if it is refused, the database is not opened at all.
    if (!takeExclusive() || !openTheDatabase()) {
        messagebox(exclusiveText(), QStringLiteral("Could Not Open Database Exclusively"), MsgIcon::Stop);
        return false;
    }
    QList<TableMeta> tables;
    QString why;
    // Unreadable table metadata is replaced by the structure built into the program. The index
    // metadata below has no such substitute, and the rebuild stops without it.
    if (!readTableMetaData(&tables, &why))
        tables = shippedSchema().tables;
    QList<IndexMeta> indexes;
    m_skippedTags.clear();
    if (!readIndexMetaData(tables, &indexes, &m_skippedTags, &why)) {
        log({QStringLiteral("IndexMetaData cannot be read: ") + why});
        messagebox(QStringLiteral("The Indexing Metadata File Is Not Available. Unable To Rebuild Indexes"),
                   QStringLiteral("Indexing Error"), MsgIcon::Stop);
        return false;
    }
    QStringList names;
    // Gathers each table once, whatever the case of its name: three tags on "Loans" and one on
    // "loans" give a single entry.
    for (const IndexMeta& index : indexes) {
        if (index.table.compare(kOptimizlog, Qt::CaseInsensitive) != 0 && !names.contains(index.table, Qt::CaseInsensitive))
            names << index.table;
    }
    // A table whose tags were all set aside appears in no parsed index. Without this loop it would
    // not be visited and its warning would not be shown.
    for (const QString& skipped : m_skippedTags) {
        const QString table = skipped.section(QLatin1Char('|'), 0, 0);
        if (table.compare(kOptimizlog, Qt::CaseInsensitive) != 0 && !names.contains(table, Qt::CaseInsensitive))
            names << table;
    }
    const int mode = tnMode == 0 ? 1 : tnMode;
    // Without the chooser the whole rebuild is one transaction: a failure or a killed process
    // leaves the database as it was. With it, the log's new rows are kept before it is shown.
    std::optional<Transaction> whole;
    // In modes 2 and 3 the two blocks below work inside this outer transaction, so their own
    // commits become lasting only with the commit of whole near the end.
    if (mode != 1) {
        whole.emplace();
        if (!whole->active()) {
            messagebox(exclusiveText(), QStringLiteral("Could Not Open Database Exclusively"), MsgIcon::Stop);
            return false;
        }
    }
    {
        Transaction tx;
        if (!tx.active()) {
            messagebox(exclusiveText(), QStringLiteral("Could Not Open Database Exclusively"), MsgIcon::Stop);
            return false;
        }
        if (!repairOptimizlog(&why) || !fillTableList(names, &why) || !tx.commit()) {
            log({QStringLiteral("optimizlog could not be repaired: ") + why});
            return false;
        }
    }
    // Overwrites any earlier value of plPack: mode 3 packs, mode 2 does not, and in mode 1 the
    // chooser may turn it on.
    plPack = mode == 3;
    if (mode == 1 && chooser)
        chooser(m_tableList, plPack);
    // Also true of an empty list, when the metadata names no table. Rows start out selected, so
    // otherwise it takes the chooser to get here. In mode 1 the rows added to optimizlog stay, as
    // they were committed before the chooser opened.
    if (std::none_of(m_tableList.begin(), m_tableList.end(), [](const TableListRow& r) { return r.lReindex; }))
        return false;
    {
        Transaction tx;
        if (!tx.active()) {
            messagebox(exclusiveText(), QStringLiteral("Could Not Open Database Exclusively"), MsgIcon::Stop);
            return false;
        }
        if (!rebuildTags(tables, indexes, &why) || !tx.commit()) {
            const QString text = QStringLiteral("The indexes could not be rebuilt: %1. Nothing was changed.").arg(why);
            log({text});
            messagebox(text, QStringLiteral("Indexing Error"), MsgIcon::Stop);
            return false;
        }
    }
    // Its result does not affect the return value. In modes 2 and 3 it still belongs to the outer
    // transaction; in mode 1 the tags are already committed.
    rebuildstoredprocs();
    if (whole && !whole->commit()) {
        const QString text = QStringLiteral("The indexes could not be rebuilt: %1. Nothing was changed.")
                                 .arg(whole->lastError().text());
        log({text});
        messagebox(text, QStringLiteral("Indexing Error"), MsgIcon::Stop);
        return false;
    }
    // Packing waits until whole has committed. If a caller still holds a transaction of its own,
    // the pack is left out and the rebuild still counts as done.
    if (plPack && !inTransaction())
        packDatabase();
    return true;
}

} // namespace gw
