/*
 * Checks and repairs a library's structure against the metadata files in its data folder, and
 * installs those files from the shipped texts. The main path, checktablestructures, takes
 * exclusive use, opens the database, reads the metadata, takes a copy and lets checkFields make
 * its changes in one transaction that ends with rebuildindexes. Delete rules are matched to the
 * stored-procedure file by checktriggers, which rebuildstoredprocs runs table by table. The object
 * holds the exclusive use and remembers whether it opened the database; its destructor gives up
 * both. A server library gets no file copy, and its delete rules are replaced rather than
 * compared.
 */
#include "store/schema/dbcmaint.h"

#include "core/dialogs.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/connection/library.h"
#include "store/schema/schema.h"
#include "store/schema/structurecheck.h"
#include "store/engine/transaction.h"
#include "store/connection/uselock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <optional>

namespace gw {

namespace {

constexpr int kTimeoutMs = 20000;

// An empty file still counts as found; only one that cannot be opened gives *found as false, so
// callers must test the flag and not the text.
QString readText(const QString& path, bool* found)
{
    QFile file(path);
    *found = file.open(QIODevice::ReadOnly);
    return *found ? QString::fromUtf8(file.readAll()) : QString();
}

// A table of an older metadata file gets the record number this release gives it: the engine
// addresses rows by it, and a table made without it would lose the numbers its rows have.
void addShippedRecno(TableMeta* table)
{
    if (!table->recno.isEmpty())
        return;
    const TableMeta* shipped = shippedSchema().table(table->name);
    if (!shipped || shipped->recno.isEmpty())
        return;
    // Where the shipped record number is one of the table's own fields, it is taken over only if
    // the older file has that field first; in any other position, or without the field, the table
    // is left unchanged.
    if (shipped->recnoIsField()) {
        const int i = table->fieldIndex(shipped->recno);
        if (i == 0) {
            table->fields[i].autoinc = true;
            table->recno = table->fields[i].name;
        }
        return;
    }
    // Here the record number is not an ordinary field, so a listed field of the same name is taken
    // out before recno claims the name.
    const int i = table->fieldIndex(shipped->recno);
    if (i >= 0)
        table->fields.removeAt(i);
    table->recno = shipped->recno;
}

// Makes two trigger texts comparable whatever their line breaks, spacing and letter case: "CREATE
// TRIGGER Abc" and "create trigger abc" come out equal.
QString simplified(const QString& sql)
{
    return sql.simplified().toLower();
}

bool onServer()
{
    return dialectOf().backend() == Backend::PostgreSQL;
}

// Runs statements made from metadata, one after the other; false with the first refusal.
bool runStatements(const QStringList& statements, QString* why)
{
    // Statements that ran before a refusal are not undone here; that is left to the caller's
    // transaction.
    for (const QString& sql : statements) {
        if (!runSchemaStatement(sql, why))
            return false;
    }
    return true;
}

// Removes a live delete rule of a table (on a server with its trigger function).
bool dropDeleteRule(const QString& table, const QString& name, QString* why)
{
    // Only the name and the table are filled in, as a live rule may have no counterpart in the
    // metadata to take the rest from.
    TriggerMeta rule;
    rule.name = name;
    rule.table = table;
    return runStatements(dialectOf().dropDeleteRuleSql(rule), why);
}

} // namespace

dbcmaint::dbcmaint(const QString& tcDBCName, const QString& tcStoredProcFile)
    : storedprocfile(tcStoredProcFile)
    , cOldDefa(QDir::currentPath())
{
    QString path = tcDBCName;
    if (path.trimmed().isEmpty()) {
        FileRequest request;
        request.kind = FileDialogKind::Open;
        request.title = QStringLiteral("What's The Database Container Name?");
        request.caption = QStringLiteral("OK");
        request.label = QStringLiteral("DBC Name");
        request.filters = {QStringLiteral("Database (*.db)")};
        path = dialogs().file(request);
    }
    // The path is split so that openTheDatabase can join it again: "/music/gigs.old.db" gives the
    // folder "/music/" and the name "gigs.old", since only the last suffix is dropped. The folder
    // always ends in a slash, because file names are appended to it directly.
    const QFileInfo info(path);
    dbcname = info.completeBaseName();
    datapath = QDir::cleanPath(info.absolutePath()) + QLatin1Char('/');
}

// The working directory noted by the constructor is restored, and the database is closed only if
// this object opened it; one that was already open stays open for the rest of the program.
dbcmaint::~dbcmaint()
{
    m_exclusive.reset();
    QDir::setCurrent(cOldDefa);
    if (m_openedHere)
        closeDatabase();
}

QString dbcmaint::metaPath(const char* name) const
{
    return datapath + QString::fromLatin1(name);
}

// May be called again at no cost: a use already granted is kept. A success lasts as long as the
// object, not just for one check, because only the destructor or a later failed attempt resets
// m_exclusive.
bool dbcmaint::takeExclusive()
{
    if (m_exclusive && m_exclusive->granted())
        return true;
    // The folder may not exist yet, and the lock's path lies in it.
    QDir().mkpath(datapath);
    // A library on a server is held through the server's use lock, not the data folder's file.
    m_exclusive = std::make_unique<ExclusiveUse>(currentUseLock(), libraryOnServer() ? QString() : useLockPath(datapath));
    if (m_exclusive->granted())
        return true;
    m_exclusive.reset();
    return false;
}

bool dbcmaint::openTheDatabase()
{
    // The library on a server is the program's library, not a file of the data folder.
    if (libraryOnServer()) {
        if (databaseOpen())
            return true;
        if (!openLibrary())
            return false;
        m_openedHere = true;
        return true;
    }
    const QString path = datapath + dbcname + QStringLiteral(".db");
    // Compared as files and not as strings, so another spelling of the same path does not close
    // and reopen the database.
    if (databaseOpen() && QFileInfo(database().databaseName()) == QFileInfo(path))
        return true;
    // The program works with one database at a time, so a different one has to be closed before
    // this one can be opened.
    if (databaseOpen())
        closeDatabase();
    if (!openDatabase(path))
        return false;
    m_openedHere = true;
    return true;
}

bool dbcmaint::readTableMetaData(QList<TableMeta>* tables, QString* why) const
{
    bool found = false;
    const QString text = readText(metaPath(kTableMetaDataFile), &found);
    if (!found) {
        *why = QStringLiteral("the file is missing");
        return false;
    }
    if (!parseTableMetaData(text, tables, why))
        return false;
    // Done for every table at this one point, so maketable, checktriggers and checkFields all work
    // from tables completed in the same way.
    for (TableMeta& table : *tables)
        addShippedRecno(&table);
    return true;
}

// Logging is a side service: if the file cannot be opened the lines are dropped and the caller
// carries on. All lines of one call share one time stamp, so they can be recognised as belonging
// together.
void dbcmaint::log(const QStringList& lines) const
{
    if (lines.isEmpty())
        return;
    QFile file(metaPath(kMaintLog));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&file);
    const QString stamp = optimizlogTime(QDateTime::currentDateTime());
    for (const QString& line : lines)
        out << stamp << QLatin1Char(' ') << line << QLatin1Char('\n');
}

// The result is false in every case, so that a caller can log, tell the user and fail in a single
// return statement.
bool dbcmaint::stopped(const QString& text)
{
    log({text});
    messagebox(text, QStringLiteral("Structure Check Stopped"), MsgIcon::Stop);
    return false;
}

bool dbcmaint::copyBeforeChange(QString* why)
{
    if (onServer()) {
        // The server's library has no file to copy here; the check's changes are one transaction
        // of the server, kept whole or not at all.
        log({QStringLiteral("No copy of the library was taken: it is on a database server.")});
        return true;
    }
    // SQLite refuses VACUUM INTO when the target already holds data, so a leftover .part is
    // removed first. It also refuses to run inside a transaction, so this method has to be called
    // before checkFields opens its own.
    const QString copy = metaPath(kPrecheckCopy);
    const QString part = copy + QStringLiteral(".part");
    QFile::remove(part);
    QSqlQuery q(database());
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(part);
    if (!q.exec()) {
        *why = q.lastError().text();
        QFile::remove(part);
        return false;
    }
    // The statement is released before the files are moved. The previous copy is deleted only now,
    // when the new one is complete, and it must be deleted because QFile::rename does not
    // overwrite.
    q.finish();
    QFile::remove(copy);
    if (!QFile::rename(part, copy)) {
        *why = QStringLiteral("the copy could not be renamed to ") + copy;
        return false;
    }
    return true;
}

// False has two meanings, told apart by *found: with *found false there is no file to go by, with
// *found true the file exists but could not be parsed, which is logged.
bool dbcmaint::loadTriggers(QList<TriggerMeta>* triggers, const QList<TableMeta>& tables, bool* found) const
{
    const QString text = readText(datapath + storedprocfile, found);
    if (!*found)
        return false;
    QString why;
    if (!parseStoredProcedures(text, tables, triggers, &why)) {
        log({QStringLiteral("%1 cannot be read: %2").arg(storedprocfile, why)});
        return false;
    }
    return true;
}

bool dbcmaint::maketable(const QString& tcTable)
{
    QList<TableMeta> tables;
    QString why;
    if (!readTableMetaData(&tables, &why))
        return false;
    // The name is matched without regard to case or surrounding blanks. A table the metadata does
    // not know gives false without a log line.
    for (const TableMeta& table : tables) {
        if (table.name.compare(tcTable.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        Transaction tx;
        if (!tx.active() || !runSchemaStatement(dialectOf().createTableSql(table), &why) || !tx.commit()) {
            log({QStringLiteral("%1 could not be made: %2").arg(table.name, why)});
            return false;
        }
        log({QStringLiteral("%1: made from its metadata").arg(table.name)});
        return true;
    }
    return false;
}

// Makes the live delete rules of one table match the stored-procedure file: first the rules that
// differ or are not wanted are dropped, then the wanted ones that are absent are made. Suppose a
// and b are live, the file gives a, b and c, and only b's text differs. SQLite keeps a, drops and
// remakes b, makes c, and logs three changes. A server drops and remakes a and b as well, but logs
// only c.
bool dbcmaint::checktriggers(const QString& tcTableName)
{
    QList<TableMeta> tables;
    QString why;
    // The table list is needed only to parse the procedures, so the shipped one stands in when the
    // folder's own cannot be read.
    if (!readTableMetaData(&tables, &why))
        tables = shippedSchema().tables;
    QList<TriggerMeta> triggers;
    bool found = false;
    if (!loadTriggers(&triggers, tables, &found))
        return !found;  // without the file the delete rules stay as they are
    QList<TriggerMeta> wanted;
    for (const TriggerMeta& t : triggers) {
        if (t.table.compare(tcTableName, Qt::CaseInsensitive) == 0)
            wanted << t;
    }
    Transaction tx;
    if (!tx.active())
        return false;
    QList<QPair<QString, QString>> live;
    if (onServer()) {
        // A server keeps a rule as a trigger and its function, not as the file's text: each rule
        // of the table is made anew from the file (its text is then the file's by construction).
        for (const QString& name : liveTriggers(tcTableName))
            live.append({name, QString()});
    } else {
        QSqlQuery q(database());
        q.prepare(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"));
        q.addBindValue(tcTableName);
        if (!q.exec())
            return false;
        while (q.next())
            live.append({q.value(0).toString(), q.value(1).toString()});
    }
    // Taken before anything is dropped, as it is the only record of which rules existed once the
    // loop below has run.
    const QStringList before = liveTriggers(tcTableName);
    QStringList changes;
    // A trigger the metadata does not give this table, or gives it otherwise, goes.
    for (const auto& [name, sql] : live) {
        bool same = false;
        for (const TriggerMeta& t : wanted)
            same = same || (t.name.compare(name, Qt::CaseInsensitive) == 0 && simplified(t.sql) == simplified(sql));
        if (same)
            continue;
        if (!dropDeleteRule(tcTableName, name, &why))
            return false;
        bool kept = false;
        for (const TriggerMeta& t : wanted)
            kept = kept || t.name.compare(name, Qt::CaseInsensitive) == 0;
        // On a server a wanted rule is dropped only to be made again below, so its removal is not
        // reported.
        if (!onServer() || !kept)
            changes << QStringLiteral("%1: trigger %2 removed").arg(tcTableName, name);
    }
    for (const TriggerMeta& t : wanted) {
        // The live rules are asked for afresh, so that rules dropped above count as absent. A
        // table that does not exist is passed over, since a trigger needs its table.
        if (tableExists(t.table) && !liveTriggers(t.table).contains(t.name, Qt::CaseInsensitive)) {
            const QStringList sql = dialectOf().deleteRuleSql(t, &why);
            if (sql.isEmpty() || !runStatements(sql, &why))
                return false;
            // A rule made again just as it was is no change.
            if (!onServer() || !before.contains(t.name, Qt::CaseInsensitive))
                changes << QStringLiteral("%1: trigger %2 made").arg(tcTableName, t.name);
        }
    }
    if (!tx.commit())
        return false;
    // Logged after the commit, so the log never reports changes that were refused.
    log(changes);
    return true;
}

void dbcmaint::addfieldcomments()
{
    // The database keeps no comments on its columns: the comments stay in TableMetaData beside it,
    // where the structure check reads them.
}

bool dbcmaint::rebuildstoredprocs()
{
    if (!QFile::exists(datapath + storedprocfile)) {
        notice(QStringLiteral("Warning! No Procedure File Found!"));
        return false;
    }
    QList<TableMeta> tables;
    QString why;
    if (!readTableMetaData(&tables, &why))
        tables = shippedSchema().tables;
    bool ok = true;
    for (const TableMeta& table : tables) {
        // checktriggers stands before "&& ok" so that it runs for every table; the other way
        // round, the first failure would skip all tables after it.
        if (tableExists(table.name))
            ok = checktriggers(table.name) && ok;
    }
    return ok;
}

bool dbcmaint::istag(const QString& tcTagName, const QString& tcTable)
{
    if (tcTable.trimmed().isEmpty()) {
        messagebox(QStringLiteral("No table parameter was passed & no table is currently selected."),
                   QStringLiteral("No Table Specified"), MsgIcon::Exclamation, MsgButtons::Ok, 1, 3000);
        return false;
    }
    return databaseOpen() && liveIndexes(tcTable.trimmed()).contains(tcTagName.trimmed(), Qt::CaseInsensitive);
}

// Returns true in two cases, told apart by *cancelled: the structure was brought up to date, or
// the user gave up waiting and nothing was touched. False means the check failed.
bool dbcmaint::checkFields(const QList<TableMeta>& tables, bool* cancelled)
{
    *cancelled = false;
    QString why;
    // Held as an optional so that each attempt starts a new transaction; one that failed to start
    // is discarded before the user is asked, and not kept while the message is open.
    std::optional<Transaction> tx;
    for (;;) {
        tx.emplace(Transaction::Kind::Immediate);
        if (tx->active())
            break;
        tx.reset();
        const MsgResult answer = messagebox(
            QStringLiteral("Cannot open file ") + tables.first().name.toUpper()
                + QStringLiteral(" exclusively--please ask all other users to exit out of software, and then click the "
                                 "'OK' button to try again."),
            QStringLiteral("Cannot Open Exclusively"), MsgIcon::Stop, MsgButtons::OkCancel);
        if (answer != MsgResult::Ok) {
            *cancelled = true;
            return true;
        }
    }
    // The delete rules name the tables; tables made anew below need them gone, and the rebuild
    // makes every one of them again from the stored-procedure file.
    QStringList changes;
    for (const TableMeta& table : tables) {
        for (const QString& trigger : liveTriggers(table.name)) {
            if (!dropDeleteRule(table.name, trigger, &why))
                return stopped(QStringLiteral("The delete rule %1 could not be removed: %2. The structure check changed "
                                              "nothing.")
                                   .arg(trigger, why));
        }
    }
    for (const TableMeta& table : tables) {
        notice(QStringLiteral("Checking structure of ") + table.name.toUpper() + QStringLiteral(" table--please wait..."));
        if (!tableExists(table.name)) {
            if (!runSchemaStatement(dialectOf().createTableSql(table), &why))
                return stopped(QStringLiteral("The table %1 could not be made: %2. The structure check changed nothing.")
                                   .arg(table.name.toUpper(), why));
            changes << QStringLiteral("%1: made from its metadata").arg(table.name);
            // A new table already has the structure of its metadata, so there is nothing to
            // compare; the rebuild below covers it along with the others.
            continue;
        }
        const TableCheckOutcome outcome = checkTableStructure(table);
        if (!outcome.ok) {
            // Rolled back before the message appears, so that the database is not held while the
            // user reads it. An empty outcome.field means the table as a whole failed, otherwise
            // the named field could not be converted.
            tx->rollback();
            if (outcome.field.isEmpty())
                return stopped(QStringLiteral("The table %1 could not be brought to its structure: %2. The structure "
                                              "check changed nothing.")
                                   .arg(table.name.toUpper(), outcome.problem));
            return stopped(QStringLiteral("The field %1.%2 cannot take its new type without losing data: %3. The "
                                          "structure check changed nothing.")
                               .arg(table.name.toUpper(), outcome.field.toUpper(), outcome.problem));
        }
        changes << outcome.changes;
    }
    // tnMode is shared state of the object: it is changed just for this call and put back before
    // the result is looked at, so a failed rebuild does not leave it altered.
    const int mode = tnMode;
    tnMode = 2;
    const bool rebuilt = rebuildindexes(true);
    tnMode = mode;
    if (!rebuilt) {
        tx->rollback();
        // Only this line is written; the changes gathered so far are dropped, because the rollback
        // has undone them.
        log({QStringLiteral("The structure check changed nothing: the index rebuild failed.")});
        return false;
    }
    addfieldcomments();
    if (!tx->commit())
        return stopped(QStringLiteral("The database refused the changes: %1. The structure check changed nothing.")
                           .arg(tx->lastError().text()));
    log(changes);
    return true;
}

// The order of the steps matters. Exclusive use comes before opening, the metadata is read before
// the copy so that an unreadable file does not cost the previous copy, and the copy is complete
// before the first change.
bool dbcmaint::checktablestructures()
{
    // A guard object, so that m_checking is cleared on every one of the returns below.
    struct Checking {
        bool& flag;
        explicit Checking(bool& f) : flag(f) { flag = true; }
        ~Checking() { flag = false; }
    } checking(m_checking);

    if (!takeExclusive()) {
        messagebox(QStringLiteral("Could not create database. Please be sure all users are out of the application and "
                                  "try again."),
                   QStringLiteral("Could Not Create Database"), MsgIcon::Stop, MsgButtons::Ok, 1, kTimeoutMs);
        return false;
    }
    if (!openTheDatabase()) {
        messagebox(QStringLiteral("The database ") + dbcname.toUpper() + QStringLiteral(" is not open."),
                   QStringLiteral("Database Not Open"), MsgIcon::Exclamation, MsgButtons::Ok, 1, kTimeoutMs);
        return false;
    }
    QList<TableMeta> tables;
    QString why;
    if (!readTableMetaData(&tables, &why))
        return stopped(QStringLiteral("The table metadata %1 cannot be read: %2. The structure check changed nothing.")
                           .arg(metaPath(kTableMetaDataFile), why));
    if (!copyBeforeChange(&why))
        return stopped(QStringLiteral("No copy of the database could be made in %1: %2. The structure check changed "
                                      "nothing.")
                           .arg(QDir::toNativeSeparators(datapath), why));
    bool cancelled = false;
    if (!checkFields(tables, &cancelled))
        return false;
    if (cancelled) {
        // The fields stay as they are; the indexes and delete rules are rebuilt all the same.
        const int mode = tnMode;
        tnMode = 2;
        rebuildindexes(true);
        tnMode = mode;
    }
    return true;
}

// Each file is handled on its own: a failure is remembered in the result, but the remaining files
// are still installed. Files that already match byte for byte are not rewritten.
bool installShippedMetadata(const QString& folder)
{
    bool ok = true;
    for (const char* name : {kTableMetaDataFile, kIndexMetaDataFile, kStoredProcFile}) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        const QByteArray shipped = shippedText(QString::fromLatin1(name)).toUtf8();
        QFile current(path);
        if (current.open(QIODevice::ReadOnly) && current.readAll() == shipped)
            continue;
        // The old file must not be held open when it is removed below, which Windows would refuse.
        current.close();
        // Written beside and renamed over, so that a failure leaves the old file whole.
        QFile part(path + QStringLiteral(".part"));
        // A short write counts as a failure too, and flush brings out errors that buffering would
        // hide, such as a full disk. Only a complete .part gets to replace the old file.
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate) || part.write(shipped) != shipped.size() || !part.flush()) {
            ok = false;
            continue;
        }
        part.close();
        // QFile::rename does not overwrite, so the old file has to go first. The rename stands
        // before "&& ok" so that it still runs after an earlier file has failed.
        QFile::remove(path);
        ok = QFile::rename(part.fileName(), path) && ok;
    }
    return ok;
}

// The parts have fixed widths and run from year to second, so log lines sort by time as plain
// text; five past nine and seven seconds ends in T09:05:07. No time zone is written.
QString optimizlogTime(const QDateTime& when)
{
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace gw
