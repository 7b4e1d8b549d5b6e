/*
 * Copies a whole library, table by table, from one database to another, and wraps that copy for
 * each direction. copyLibrary opens both ends, checks that the source has the tables of the
 * shipped schema and hands planOf's plans to a Copier. Copier::run counts, copies and verifies
 * inside a read transaction on the source and a write transaction on the target, with the commit
 * as its last step. Its helpers return false with the reason in m_error, and run turns that into a
 * MoveResult. A move to a file adds renames after the copy: the old file is set aside, then the
 * new one takes its name.
 */
#include "store/move/librarymove.h"

#include "store/schema/connectionschema.h"
#include "store/connection/database.h"
#include "store/move/librarymovesql.h"
#include "store/schema/metadata.h"
#include "store/connection/ownconnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <vector>

namespace gw {

namespace {

// Rows read from the source per page (keyset paging on the record number keeps memory small with
// a library of any size).
constexpr int kPageRows = 2000;

MoveResult failed(const QString& message)
{
    MoveResult r;
    r.outcome = MoveOutcome::Failed;
    r.message = message;
    return r;
}

bool openPlace(OwnConnection& c, const LibraryPlace& place, QString* error)
{
    return place.onServer() ? c.openServer(place.server, place.password, error) : c.openFile(place.file, error);
}

bool run(QSqlDatabase db, const QString& sql, QString* error)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// One table as the move reads and writes it: its fields, then its record number where that is
// no field of its own.
struct TablePlan {
    // Points into the list of shippedSchema(), which must stay in place as long as the plans are
    // in use.
    const TableMeta* table = nullptr;
    QStringList columns;
    QString order;  // the record number, or (for the counters) the counter name
    bool numbered = false;
    qint64 rows = 0;
};

// Plans follow the order of the shipped schema, not of sourceTables. A table the source lacks is
// left out, which copyLibrary rules out beforehand.
QList<TablePlan> planOf(const QStringList& sourceTables)
{
    QList<TablePlan> plans;
    for (const TableMeta& table : shippedSchema().tables) {
        if (!sourceTables.contains(table.name, Qt::CaseInsensitive))
            continue;
        TablePlan p;
        p.table = &table;
        for (const FieldMeta& f : table.fields)
            p.columns.append(f.name);
        // A record number that is no field has to be selected and inserted by name as well, or the
        // target would number the rows anew.
        if (!table.recno.isEmpty() && !table.recnoIsField())
            p.columns.append(table.recno);
        p.numbered = !table.recno.isEmpty();
        // Record numbers page the reading; a table without them is read in one go, sorted by its
        // first field, so its field list must not be empty.
        p.order = p.numbered ? table.recno : table.fields.first().name;
        plans.append(p);
    }
    return plans;
}

class Copier {
public:
    Copier(QSqlDatabase from, QSqlDatabase to, const MoveControl& control)
        : m_from(from), m_to(to), m_control(control), m_in(dialectOf(from)), m_out(dialectOf(to))
    {
    }

    MoveResult run(const QList<TablePlan>& plans);

private:
    bool cancelled() const { return m_control.cancel && m_control.cancel->load(); }
    void report() const
    {
        if (m_control.progress)
            m_control.progress(m_done, m_total);
    }
    bool count(TablePlan& plan);
    bool copyTable(const TablePlan& plan);
    bool flush(const TablePlan& plan, std::vector<QVariant>& values, int rows);
    QString insertSql(const TablePlan& plan, int rows) const;
    bool verify(const TablePlan& plan);

    QSqlDatabase m_from;
    QSqlDatabase m_to;
    const MoveControl& m_control;
    const Dialect& m_in;
    const Dialect& m_out;
    qint64 m_done = 0;
    qint64 m_total = 0;
    QString m_error;
    // Tells a cancel from an error, since flush returns false for both.
    bool m_cancelled = false;
    // The prepared INSERT of a whole batch, reused for every batch of the table, and of the
    // table's last shorter one. Members, so that they go only after the transaction ended.
    QSqlQuery m_batchInsert;
    QSqlQuery m_lastInsert;
};

bool Copier::count(TablePlan& plan)
{
    QSqlQuery q(m_from);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_in.quoteName(plan.table->name))) || !q.next()) {
        m_error = q.lastError().text();
        return false;
    }
    plan.rows = q.value(0).toLongLong();
    return true;
}

// Builds one INSERT for several rows: 3 columns and 2 rows give VALUES (?,?,?),(?,?,?), so six
// values are bound in row order.
QString Copier::insertSql(const TablePlan& plan, int rows) const
{
    QStringList columns;
    for (const QString& c : plan.columns)
        columns.append(m_out.quoteName(c));
    const QString one = QLatin1Char('(') + QStringList(plan.columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QLatin1Char(')');
    return QStringLiteral("INSERT INTO %1 (%2)%3 VALUES %4")
        .arg(m_out.quoteName(plan.table->name), columns.join(QStringLiteral(", ")),
             movesql::givenNumbersClause(m_out.backend()), QStringList(rows, one).join(QLatin1Char(',')));
}

// Writes the pending rows, laid out one after the other in values, and empties it for the next
// batch. Nothing pending is a success: with batches of 64, a table of 128 rows is written by two
// calls from the loop, and the closing call in copyTable finds 0 rows.
bool Copier::flush(const TablePlan& plan, std::vector<QVariant>& values, int rows)
{
    if (rows == 0)
        return true;
    // Must be worked out as in copyTable, because m_batchInsert has placeholders for exactly that
    // many rows. A batchRows of 0 or less counts as 1.
    const int batch = qMax(1, m_control.batchRows);
    QSqlQuery* q = &m_batchInsert;
    if (rows < batch) {
        // The table's last, shorter batch.
        m_lastInsert = QSqlQuery(m_to);
        if (!m_lastInsert.prepare(insertSql(plan, rows))) {
            m_error = m_lastInsert.lastError().text();
            return false;
        }
        q = &m_lastInsert;
    }
    for (int i = 0; i < rows * int(plan.columns.size()); ++i)
        q->bindValue(i, values[size_t(i)]);
    if (!q->exec()) {
        m_error = QStringLiteral("The table %1 could not be written: %2").arg(plan.table->name, q->lastError().text());
        return false;
    }
    m_done += rows;
    values.clear();
    report();
    // The flag is read after the progress call, so a callback that sets it stops the copy at this
    // very batch.
    if (cancelled()) {
        m_cancelled = true;
        return false;
    }
    return true;
}

// Reads page by page and writes batch by batch. The two sizes are independent: rows left over at a
// page's end wait in values for the next page. The number counter comes last, once the highest
// copied number is known.
bool Copier::copyTable(const TablePlan& plan)
{
    const int batch = qMax(1, m_control.batchRows);
    m_batchInsert = QSqlQuery(m_to);
    if (!m_batchInsert.prepare(insertSql(plan, batch))) {
        m_error = m_batchInsert.lastError().text();
        return false;
    }
    QStringList columns;
    for (const QString& c : plan.columns)
        columns.append(m_in.quoteName(c));
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")),
                                                                 m_in.quoteName(plan.table->name));
    const QString order = m_in.quoteName(plan.order);
    const int recnoAt = int(plan.columns.indexOf(plan.order));
    const int width = int(plan.columns.size());
    std::vector<QVariant> values;
    values.reserve(size_t(batch * width));
    int pending = 0;
    // Paging begins above 0, so it counts on record numbers being positive.
    qint64 after = 0;
    qint64 highest = 0;
    for (;;) {
        QSqlQuery page(m_from);
        page.setForwardOnly(true);
        if (plan.numbered) {
            // Each page starts after the last number read, so gaps from deleted rows do no harm
            // and no OFFSET has to be stepped over. The arg calls apply to the added text alone,
            // not to select with its names.
            page.prepare(select + QStringLiteral(" WHERE %1 > ? ORDER BY %1 LIMIT %2").arg(order).arg(kPageRows));
            page.addBindValue(after);
        } else {
            page.prepare(select + QStringLiteral(" ORDER BY ") + order);
        }
        if (!page.exec()) {
            m_error = QStringLiteral("The table %1 could not be read: %2").arg(plan.table->name, page.lastError().text());
            return false;
        }
        int read = 0;
        while (page.next()) {
            ++read;
            for (int i = 0; i < width; ++i)
                values.push_back(page.value(i));
            if (plan.numbered)
                after = highest = page.value(recnoAt).toLongLong();
            if (++pending == batch) {
                if (!flush(plan, values, pending))
                    return false;
                pending = 0;
            }
        }
        // A short page is the last: 4500 rows come as 2000, 2000 and 500. With exactly 4000, a
        // third, empty page ends the loop.
        if (!plan.numbered || read < kPageRows)
            break;
    }
    if (!flush(plan, values, pending))
        return false;
    m_batchInsert = QSqlQuery();
    m_lastInsert = QSqlQuery();
    if (!plan.numbered)
        return true;
    // The counter behind the record numbers stands where it stood on the source, so a row added
    // after the move gets the next number, never one a deleted row had.
    qint64 counter = 0;
    if (!movesql::readNumberCounter(m_from, plan.table->name, plan.table->recno, &counter, &m_error))
        return false;
    // With rows up to 97 and a source counter at 120, because later rows were deleted, the target
    // gets 120. Where the source has no counter entry, 0 was read and 97 is used.
    return movesql::writeNumberCounter(m_to, plan.table->name, plan.table->recno, qMax(counter, highest), &m_error);
}

// Runs on the connection that wrote the rows, so it sees them before the commit. It compares
// numbers of rows, not their contents.
bool Copier::verify(const TablePlan& plan)
{
    QSqlQuery q(m_to);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(m_out.quoteName(plan.table->name))) || !q.next()) {
        m_error = q.lastError().text();
        return false;
    }
    if (q.value(0).toLongLong() == plan.rows)
        return true;
    m_error = QStringLiteral("The table %1 holds %2 rows after the copy where %3 were read.")
                  .arg(plan.table->name)
                  .arg(q.value(0).toLongLong())
                  .arg(plan.rows);
    return false;
}

// Two guards roll back whatever an early return leaves open. They run in reverse order, the
// target's first, and each is armed only after its BEGIN succeeded.
MoveResult Copier::run(const QList<TablePlan>& source)
{
    QList<TablePlan> plans = source;
    // The source is read in one snapshot: a copy of the program saving meanwhile is either all
    // in the copy or not at all.
    if (!gw::run(m_from, movesql::beginSnapshotSql(m_in.backend()), &m_error))
        return failed(QStringLiteral("The library could not be read: ") + m_error);
    auto endRead = qScopeGuard([this] { gw::run(m_from, QStringLiteral("ROLLBACK"), nullptr); });
    // All tables are counted before the first write, so progress has its total from the start. In
    // SQLite a plain BEGIN fixes the snapshot only at the first read, which is the first count.
    for (TablePlan& plan : plans) {
        if (!count(plan))
            return failed(QStringLiteral("The library could not be read: ") + m_error);
        m_total += plan.rows;
    }
    if (!gw::run(m_to, m_out.beginWriteSql(), &m_error))
        return failed(QStringLiteral("The target database could not be written: ") + m_error);
    auto undo = qScopeGuard([this] { gw::run(m_to, QStringLiteral("ROLLBACK"), nullptr); });
    // Checked inside the write transaction: nobody fills the target between the check and the copy.
    const LibraryContents contents = libraryContentsOn(m_to);
    if (!contents.error.isEmpty())
        return failed(QStringLiteral("The target database could not be read: ") + contents.error);
    if (!contents.tableWithRows.isEmpty()) {
        MoveResult r;
        r.outcome = MoveOutcome::TargetNotEmpty;
        r.message = QStringLiteral("The target already holds a library: its table %1 has rows. A library is only "
                                   "moved into an empty database.")
                        .arg(contents.tableWithRows);
        return r;
    }
    // Made inside the write transaction, so a rollback removes the structure along with the rows;
    // both engines can undo CREATE TABLE.
    if (!makeSchemaOn(m_to, &m_error))
        return failed(QStringLiteral("The structure of the library could not be made in the target: ") + m_error);
    report();
    for (const TablePlan& plan : plans) {
        if (!copyTable(plan)) {
            if (m_cancelled) {
                MoveResult r;
                r.outcome = MoveOutcome::Cancelled;
                r.message = QStringLiteral("The move was cancelled; the target was left as it was.");
                r.rows = m_done;
                return r;
            }
            return failed(m_error);
        }
        if (!verify(plan))
            return failed(m_error);
    }
    // After a failed commit the undo guard is still armed and sends a ROLLBACK; only a successful
    // commit dismisses it.
    if (!gw::run(m_to, QStringLiteral("COMMIT"), &m_error))
        return failed(QStringLiteral("The target database did not keep the copy: ") + m_error);
    undo.dismiss();
    MoveResult r;
    r.outcome = MoveOutcome::Moved;
    r.rows = m_done;
    return r;
}

bool sameFile(const QString& a, const QString& b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The file with the journal files SQLite keeps beside it, renamed together.
bool renameWithJournals(const QString& from, const QString& to)
{
    if (!QFile::rename(from, to))
        return false;
    // SQLite finds these by the library's name, and a -wal file can hold committed rows that are
    // not in the library file yet, so x.db-wal must follow x.db to its new name.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = from + QLatin1String(suffix);
        if (QFile::exists(side))
            QFile::rename(side, to + QLatin1String(suffix));
    }
    return true;
}

} // namespace

LibraryPlace LibraryPlace::ofFile(const QString& path)
{
    LibraryPlace p;
    p.file = path;
    return p;
}

LibraryPlace LibraryPlace::ofServer(const DatabaseSetting& setting, const QString& password)
{
    LibraryPlace p;
    p.server = setting;
    p.password = password;
    return p;
}

MoveResult copyLibrary(const LibraryPlace& from, const LibraryPlace& to, const MoveControl& control)
{
    if (!shippedSchemaError().isEmpty())
        return failed(QStringLiteral("The shipped structure is damaged: ") + shippedSchemaError());
    OwnConnection source;
    OwnConnection target;
    QString error;
    // Tested before opening, because SQLite normally creates a missing file and the move would
    // then begin from an empty library.
    if (!from.onServer() && !QFile::exists(from.file))
        return failed(QStringLiteral("There is no library file %1.").arg(QDir::toNativeSeparators(from.file)));
    if (!openPlace(source, from, &error))
        return failed(error);
    if (!openPlace(target, to, &error))
        return failed(error);
    const LibraryContents have = libraryContentsOn(source.db());
    if (!have.error.isEmpty())
        return failed(QStringLiteral("The library could not be read: ") + have.error);
    // A missing table is refused here; planOf would drop it without a word and the copy would look
    // complete.
    for (const TableMeta& table : shippedSchema().tables) {
        if (!have.tables.contains(table.name))
            return failed(QStringLiteral("The library has no table %1; open it in the program once, then move it.")
                              .arg(table.name));
    }
    // Declared after the two connections, so its queries are destroyed before them.
    Copier copier(source.db(), target.db(), control);
    return copier.run(planOf(have.tables));
}

MoveResult moveLibraryToServer(const QString& file, const DatabaseSetting& server, const QString& password,
                               const MoveControl& control)
{
    return copyLibrary(LibraryPlace::ofFile(file), LibraryPlace::ofServer(server, password), control);
}

// Only the last suffix is split off: lib.old.db becomes lib.old-before-move.db. If that is taken,
// the numbering begins at 2.
QString keptFileName(const QString& file)
{
    const QFileInfo info(file);
    const QDir folder = info.absoluteDir();
    const QString base = info.completeBaseName() + QStringLiteral("-before-move");
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    QString candidate = folder.filePath(base + suffix);
    for (int n = 2; QFile::exists(candidate); ++n)
        candidate = folder.filePath(QStringLiteral("%1-%2%3").arg(base).arg(n).arg(suffix));
    return candidate;
}

MoveResult moveLibraryToFile(const DatabaseSetting& server, const QString& password, const QString& file,
                             const MoveControl& control)
{
    if (databaseOpen() && database().driverName() == QLatin1String("QSQLITE")
        && sameFile(database().databaseName(), file))
        return failed(QStringLiteral("The program is working on the library file %1 itself. Set the program to "
                                     "use the server, start it again, then move the library to this computer.")
                          .arg(QDir::toNativeSeparators(file)));
    const QFileInfo info(file);
    // Lies in the same folder as the file, so the final rename stays on one file system and need
    // not copy the data.
    const QString fresh = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral("-moving.")
                                                      + info.suffix());
    // What a move that stopped half way left behind is nobody's library: it never took the name.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(fresh + QLatin1String(suffix));
    MoveResult r = copyLibrary(LibraryPlace::ofServer(server, password), LibraryPlace::ofFile(fresh), control);
    if (!r.moved()) {
        QFile::remove(fresh);
        QFile::remove(fresh + QStringLiteral("-journal"));
        return r;
    }
    // QFile::rename does not replace an existing file, so the old library has to be moved away
    // first. With none there, keptFile stays empty.
    if (QFile::exists(file)) {
        r.keptFile = keptFileName(file);
        if (!renameWithJournals(file, r.keptFile))
            return failed(QStringLiteral("The copy is complete in %1, but %2 could not be renamed to %3.")
                              .arg(QDir::toNativeSeparators(fresh), QDir::toNativeSeparators(file),
                                   QDir::toNativeSeparators(r.keptFile)));
    }
    // When the new file cannot take the name, the old library is renamed back and the complete
    // copy stays under its -moving name.
    if (!QFile::rename(fresh, file)) {
        if (!r.keptFile.isEmpty())
            renameWithJournals(r.keptFile, file);
        return failed(QStringLiteral("The copy is complete in %1, but it could not be renamed to %2.")
                          .arg(QDir::toNativeSeparators(fresh), QDir::toNativeSeparators(file)));
    }
    return r;
}

} // namespace gw
