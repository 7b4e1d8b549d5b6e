/*
 * Rebuilds a SQLite database by copying whatever can still be read into a fresh file and putting
 * that file in the old one's place. salvageDatabase drives the work on a copy: it reads the
 * schema, creates each table, lets a TableCopier carry the rows over, raises the AUTOINCREMENT
 * counters and then makes the other schema objects. That order matters, because rows must go in
 * before triggers exist and counters are compared after the rows have set them. Both connections
 * are closed and the new file is checked before swapIn replaces the original. The SalvageReport
 * starts as Failed and becomes Repaired only at the very end.
 */
#include "store/schema/salvage.h"

#include "store/schema/dbfiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <limits>
#include <memory>

namespace gw {

namespace {

// The largest record number SQLite can hold. It doubles as a marker: nextReachable returns it when
// no further row can be reached, and as the second half of a lost stretch it means the loss runs
// to the end of the table.
constexpr qint64 kEnd = std::numeric_limits<qint64>::max();

// Owns one SQLite handle and closes it on every way out. sqlite3_close_v2 ignores null, so db may
// be closed early and set to null without being closed twice. A failed open normally still yields
// a handle, which carries the error text and needs closing too.
struct Connection {
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close_v2(db); }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(db)); }
};

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// An empty Statement means the SQL did not compile. The reason stays with the connection, so
// callers fetch sqlite3_errmsg before using that connection for anything else.
Statement prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    return Statement(stmt);
}

bool exec(sqlite3* db, const QString& sql, QString* error = nullptr)
{
    char* message = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_exec(db, text.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // SQLite allocated the message, so sqlite3_free has to release it; null is accepted.
    sqlite3_free(message);
    return rc == SQLITE_OK;
}

// Names cannot be bound as parameters, so they go into the statement text as quoted identifiers.
// Inner quotes are doubled: a"b becomes "a""b".
QString quoted(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A NULL column gives an empty string. The text is copied at once because SQLite's pointer does
// not outlive the next step of the statement.
QString text(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
}

// One row of sqlite_master. sql is empty for the indexes SQLite makes itself for UNIQUE and
// PRIMARY KEY constraints; those come back with their table's CREATE statement.
struct SchemaEntry {
    QString type, name, table, sql;
};

// The damaged file's schema as far as it can be read.
bool readSchema(sqlite3* db, QList<SchemaEntry>* entries, QString* error)
{
    Statement stmt = prepare(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid"));
    if (!stmt) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
        entries->append({text(stmt.get(), 0), text(stmt.get(), 1), text(stmt.get(), 2), text(stmt.get(), 3)});
    // Anything but a clean end counts as failure, even when some entries were already appended.
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Copies one table's readable rows, walking it in record-number order. Where a read fails the
// walk finds the next record number that can be reached again (doubling steps, then halving) and
// goes on from there; a row whose own content cannot be read is stepped over.
class TableCopier {
public:
    TableCopier(sqlite3* from, sqlite3* to, const QString& table)
        : m_from(from), m_to(to), m_table(table)
    {
    }

    // Builds the three statements of the walk and must return true before run is called. The table
    // has to exist in the target already, because the INSERT is compiled against it.
    bool prepare(QString* error)
    {
        Statement info = gw::prepare(m_from, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1)"));
        if (!info) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_from));
            return false;
        }
        const QByteArray name = m_table.toUtf8();
        sqlite3_bind_text(info.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        int keys = 0;
        bool integerKey = false;
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            m_columns.append(quoted(text(info.get(), 0)));
            // pk is 0 for a field outside the primary key and otherwise its position in the key,
            // so keys ends as the number of key fields.
            if (sqlite3_column_int(info.get(), 2) > 0) {
                ++keys;
                integerKey = text(info.get(), 1).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            }
        }
        if (m_columns.isEmpty()) {
            *error = QStringLiteral("its fields cannot be read");
            return false;
        }
        // With an INTEGER PRIMARY KEY the record number is that field; otherwise it is kept apart.
        const bool ownRowid = !(keys == 1 && integerKey);
        QStringList insertColumns = m_columns;
        if (ownRowid)
            insertColumns.prepend(QStringLiteral("rowid"));
        QStringList marks;
        for (int i = 1; i <= insertColumns.size(); ++i)
            marks.append(QLatin1Char('?') + QString::number(i));
        // Column 0 of m_read is the rowid and the fields follow. For fields a and b with a
        // separate rowid the insert takes (rowid, a, b) and the offset is 0; when a is the INTEGER
        // PRIMARY KEY it takes (a, b), and offset 1 skips the leading rowid.
        m_offset = ownRowid ? 0 : 1;
        m_read = gw::prepare(m_from, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid")
                                         .arg(m_columns.join(QStringLiteral(", ")), quoted(m_table)));
        // Asks for the record number alone. It can therefore succeed on a row whose content, such
        // as long text on overflow pages, makes m_read fail; run relies on that difference.
        m_probe = gw::prepare(m_from, QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1")
                                          .arg(quoted(m_table)));
        m_insert = gw::prepare(m_to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(quoted(m_table), insertColumns.join(QStringLiteral(", ")),
                                              marks.join(QStringLiteral(", "))));
        // The message lies with the connection whose statement is missing: the target when
        // m_insert is null, otherwise the source.
        if (!m_read || !m_probe || !m_insert) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_insert ? m_from : m_to));
            return false;
        }
        return true;
    }

    // Alternates between copying and searching until the end of the table is reached or nothing
    // more can be read. next is the number to try and lastGood the last row read, which becomes
    // the open lower bound of a lost stretch. The lowest qint64 as lastGood means that no row was
    // read yet.
    void run(SalvagedTable* result)
    {
        qint64 next = std::numeric_limits<qint64>::min();
        qint64 lastGood = next;
        while (true) {
            const qint64 start = next;
            if (readFrom(&next, &lastGood, result))
                return;
            // The walk failed at the row after lastGood. Can that row be reached from the top?
            qint64 found = 0;
            const Probe p = probe(next, &found);
            if (p == Probe::End)
                return;
            if (p == Probe::Row) {
                // Only a pass that began at this very row and got no further proves the row itself
                // unreadable. If rows up to 41 were read and 42 fails, the first pass ends with
                // next at 42 and the walk restarts there; failing again, it records {41, 43} and
                // goes on at 43.
                if (next == start && found == start) {
                    // It can, but reading it fails again: its content is damaged. Step over it.
                    result->lost.append({lastGood, found + 1});
                    next = found + 1;
                } else {
                    next = found;
                }
                continue;
            }
            // Here even the record number cannot be fetched, so a page on the way to it is
            // unreadable and the search has to jump ahead.
            if (nextReachable(next, &found) == kEnd) {
                result->lost.append({lastGood, kEnd});
                return;
            }
            result->lost.append({lastGood, found});
            next = found;
        }
    }

private:
    enum class Probe { Row, End, Failed };

    // Copies rows from record number *next on; true when the end of the table was reached.
    bool readFrom(qint64* next, qint64* lastGood, SalvagedTable* result)
    {
        // A statement must be reset before a new value can be bound, also after a step that
        // failed.
        sqlite3_reset(m_read.get());
        sqlite3_bind_int64(m_read.get(), 1, *next);
        int rc;
        while ((rc = sqlite3_step(m_read.get())) == SQLITE_ROW) {
            const qint64 rowid = sqlite3_column_int64(m_read.get(), 0);
            sqlite3_reset(m_insert.get());
            // With offset 0, column 0 goes to parameter 1; with offset 1, column 1 does. Binding
            // the value itself keeps its type, so integers, text, blobs and NULL need no separate
            // handling.
            for (int i = m_offset; i <= m_columns.size(); ++i)
                sqlite3_bind_value(m_insert.get(), i + 1 - m_offset, sqlite3_column_value(m_read.get(), i));
            if (sqlite3_step(m_insert.get()) == SQLITE_DONE)
                ++result->saved;
            *lastGood = rowid;
            // Adding 1 to the highest record number would overflow, and no row can follow it.
            if (rowid == kEnd)
                return true;
            *next = rowid + 1;
        }
        return rc == SQLITE_DONE;
    }

    // Finds the first row at or after the given number. found is written only for Row, which lets
    // callers tell a proper end of the table from a read error.
    Probe probe(qint64 at, qint64* found)
    {
        sqlite3_reset(m_probe.get());
        sqlite3_bind_int64(m_probe.get(), 1, at);
        const int rc = sqlite3_step(m_probe.get());
        if (rc == SQLITE_ROW) {
            *found = sqlite3_column_int64(m_probe.get(), 0);
            return Probe::Row;
        }
        return rc == SQLITE_DONE ? Probe::End : Probe::Failed;
    }

    // The smallest record number after `from` at which a read succeeds again; kEnd when none.
    qint64 nextReachable(qint64 from, qint64* found)
    {
        // bad is a number at which reading failed, good one at which it worked. From 100 the steps
        // 1, 2, 4 and 8 try 101, 103, 107 and 115, so a wide damaged stretch is crossed in few
        // reads.
        qint64 step = 1;
        qint64 good = kEnd;
        qint64 bad = from;
        while (true) {
            // Written as a subtraction so that bad + step cannot overflow.
            if (bad > kEnd - step)
                return kEnd;
            const qint64 at = bad + step;
            const Probe p = probe(at, found);
            if (p == Probe::End)
                return kEnd;
            if (p == Probe::Row) {
                good = at;
                break;
            }
            bad = at;
            step = step < (kEnd / 4) ? step * 2 : step;
        }
        // Narrows the gap until good directly follows bad. If 107 failed and 115 worked, 111 is
        // tried next; should that fail, 113 follows. This wins back rows the last doubling step
        // jumped over.
        while (good - bad > 1) {
            const qint64 mid = bad + (good - bad) / 2;
            qint64 at = 0;
            const Probe p = probe(mid, &at);
            if (p == Probe::Failed) {
                bad = mid;
            } else {
                good = mid;
                if (p == Probe::Row)
                    *found = at;
            }
        }
        probe(good, found);
        return good;
    }

    sqlite3* m_from;
    sqlite3* m_to;
    QString m_table;
    QStringList m_columns;
    int m_offset = 0;
    Statement m_read, m_probe, m_insert;
};

// Record numbers handed out before must not be handed out again: the counters of the damaged file
// are carried over where they are higher than what the saved rows give.
void carryCounters(sqlite3* from, sqlite3* to)
{
    // sqlite_sequence exists only in a database that has had an AUTOINCREMENT table. Without it in
    // either file the statements do not compile and there is nothing to carry over.
    Statement read = prepare(from, QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
    Statement write = prepare(to, QStringLiteral("UPDATE sqlite_sequence SET seq = ?2 WHERE name = ?1 AND seq < ?2"));
    Statement add = prepare(to, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 "
                                               "WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = ?1)"));
    if (!read || !write || !add)
        return;
    while (sqlite3_step(read.get()) == SQLITE_ROW) {
        // The update raises a counter that is too low: saved rows ending at 480 with an old
        // counter of 500 give 500. The insert then covers a table that has no counter row yet, for
        // instance because none of its rows were saved.
        for (sqlite3_stmt* s : {write.get(), add.get()}) {
            sqlite3_reset(s);
            sqlite3_bind_value(s, 1, sqlite3_column_value(read.get(), 0));
            sqlite3_bind_value(s, 2, sqlite3_column_value(read.get(), 1));
            sqlite3_step(s);
        }
    }
}

// Puts the repaired file in the damaged one's place. The damaged file stays reachable under the
// kept name at every moment, and the place itself always holds a whole database file.
bool swapIn(const QString& file, const QString& repaired, const QString& kept, QString* error)
{
    const QByteArray original = QFile::encodeName(file);
    const QByteArray keep = QFile::encodeName(kept);
    // A hard link gives the damaged file its second name without copying any data; the copy is for
    // file systems where linking fails. Neither overwrites an existing file, so a kept name
    // already in use ends the swap here.
    if (::link(original.constData(), keep.constData()) != 0 && !QFile::copy(file, kept)) {
        *error = QStringLiteral("The damaged file could not be kept as %1.").arg(kept);
        return false;
    }
    // SQLite finds these files by name and could apply the old log or journal to the repaired
    // database. They move along under the kept name, where they still match the damaged file.
    for (const char* suffix : {"-wal", "-journal"}) {
        const QString companion = file + QLatin1String(suffix);
        if (QFileInfo::exists(companion) && !QFile::rename(companion, kept + QLatin1String(suffix))) {
            *error = QStringLiteral("The file %1 could not be moved aside.").arg(companion);
            return false;
        }
    }
    QFile::remove(file + QStringLiteral("-shm"));
    // std::rename replaces an existing target in one step, whereas QFile::rename refuses to.
    if (std::rename(QFile::encodeName(repaired).constData(), original.constData()) != 0) {
        *error = QStringLiteral("The repaired file could not be put in place.");
        return false;
    }
    return true;
}

// A file cut short still names its full size in its header; the engine refuses a table whose
// first page lies past the end of the file. Padding the work copy back to that size with empty
// pages lets every table be opened, so that its pages that are still there can be read.
void padToHeaderSize(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return;
    const QByteArray header = f.read(100);
    if (header.size() < 100 || !header.startsWith("SQLite format 3"))
        return;
    // The header stores its numbers with the highest byte first. The page size is in bytes 16 and
    // 17, where 1 stands for 65536, and the page count is in bytes 28 to 31.
    const auto byte = [&](int i) { return quint32(quint8(header.at(i))); };
    quint32 pageSize = (byte(16) << 8) | byte(17);
    if (pageSize == 1)
        pageSize = 65536;
    const quint32 pages = (byte(28) << 24) | (byte(29) << 16) | (byte(30) << 8) | byte(31);
    const qint64 size = qint64(pageSize) * pages;
    // 1000 pages of 4096 bytes make 4096000, so a shorter file is extended to that size and a
    // longer one is left alone. The limit of 2^40 bytes keeps a garbled header from asking for an
    // enormous file.
    if (pageSize >= 512 && size > f.size() && size < (qint64(1) << 40))
        f.resize(size);
}

} // namespace

qint64 SalvageReport::savedRows() const
{
    qint64 total = 0;
    for (const SalvagedTable& t : tables)
        total += t.saved;
    return total;
}

QStringList SalvageReport::text() const
{
    QStringList lines;
    switch (outcome) {
    case Outcome::NotDamaged:
        lines << QStringLiteral("The database passed the integrity check: nothing needed repair.");
        return lines;
    case Outcome::Failed:
        lines << QStringLiteral("The database could not be repaired: %1").arg(error);
        lines << QStringLiteral("Nothing was changed.");
        return lines;
    case Outcome::Repaired:
        break;
    }
    lines << QStringLiteral("The database was repaired. %1 rows were saved.").arg(savedRows());
    for (const SalvagedTable& t : tables) {
        if (!t.error.isEmpty()) {
            lines << QStringLiteral("%1: nothing could be saved (%2).").arg(t.name, t.error);
            continue;
        }
        lines << QStringLiteral("%1: %2 rows saved.").arg(t.name).arg(t.saved);
        for (const auto& gap : t.lost) {
            // Both ends are rows outside the loss: {41, 43} reads as between record 41 and record
            // 43, which means that 42 is missing.
            const QString after = gap.first == std::numeric_limits<qint64>::min()
                                      ? QStringLiteral("the start")
                                      : QStringLiteral("record %1").arg(gap.first);
            const QString before = gap.second == kEnd ? QStringLiteral("the end of the table")
                                                      : QStringLiteral("record %1").arg(gap.second);
            lines << QStringLiteral("  Rows between %1 and %2 could not be read.").arg(after, before);
        }
    }
    for (const QString& object : lostObjects)
        lines << QStringLiteral("%1 could not be made again.").arg(object);
    lines << QStringLiteral("The damaged file was kept as %1.").arg(QDir::toNativeSeparators(keptFile));
    return lines;
}

// The name is only as fine as one second of local time; swapIn fails rather than overwrite a file
// that already has it.
QString keptDamagedName(const QString& file)
{
    return file + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

SalvageReport salvageDatabase(const QString& file, const SalvageProgress& progress, bool force)
{
    SalvageReport report;
    const IntegrityReport check = checkIntegrity(file);
    if (!QFileInfo(file).isFile()) {
        report.error = QStringLiteral("The file %1 does not exist.").arg(QDir::toNativeSeparators(file));
        return report;
    }
    report.damage = check.detail;
    if (check.ok && !force) {
        report.outcome = SalvageReport::Outcome::NotDamaged;
        return report;
    }

    // Work on a copy beside the file, so the damaged file is only ever read and the repaired file
    // can take its place in one rename.
    QTemporaryDir work(QFileInfo(file).absolutePath() + QStringLiteral("/.tablemend-XXXXXX"));
    // The directory and both work files are removed when this object goes out of scope. It is
    // declared before the connections, so they are closed first.
    if (!work.isValid()) {
        report.error = QStringLiteral("There is no room to work beside the file.");
        return report;
    }
    const QString source = work.filePath(QStringLiteral("damaged.db"));
    const QString repaired = work.filePath(QStringLiteral("repaired.db"));
    // The log may hold committed changes that are not in the main file yet. Its copy must be
    // called damaged.db-wal, since SQLite pairs the two by name.
    if (!QFile::copy(file, source)
        || (QFileInfo::exists(file + QStringLiteral("-wal"))
            && !QFile::copy(file + QStringLiteral("-wal"), source + QStringLiteral("-wal")))) {
        report.error = QStringLiteral("The file could not be copied to work on.");
        return report;
    }

    padToHeaderSize(source);

    Connection from;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        report.error = from.error();
        return report;
    }
    QList<SchemaEntry> schema;
    if (!readSchema(from.db, &schema, &report.error)) {
        report.error = QStringLiteral("the list of its tables cannot be read (%1)").arg(report.error);
        return report;
    }

    Connection to;
    if (sqlite3_open_v2(QFile::encodeName(repaired).constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK) {
        report.error = to.error();
        return report;
    }
    // Without a write-ahead log the finished database is a single file, which one rename can put
    // in place.
    exec(to.db, QStringLiteral("PRAGMA journal_mode=DELETE"));
    if (!exec(to.db, QStringLiteral("BEGIN"), &report.error))
        return report;

    QList<SchemaEntry> tables;
    for (const SchemaEntry& e : schema) {
        // SQLite creates its own sqlite_ tables when they are needed and refuses a CREATE for
        // those names.
        if (e.type == QLatin1String("table") && !e.name.startsWith(QLatin1String("sqlite_")) && !e.sql.isEmpty())
            tables.append(e);
    }
    int done = 0;
    for (const SchemaEntry& t : tables) {
        SalvagedTable saved;
        saved.name = t.name;
        QString error;
        // A table that cannot be created or read is reported with its reason, and the remaining
        // tables are still tried.
        if (!exec(to.db, t.sql, &error)) {
            saved.error = error;
        } else {
            TableCopier copier(from.db, to.db, t.name);
            if (copier.prepare(&error))
                copier.run(&saved);
            else
                saved.error = error;
        }
        report.tables.append(saved);
        if (progress && !progress(++done, int(tables.size()))) {
            exec(to.db, QStringLiteral("ROLLBACK"));
            report.error = QStringLiteral("The repair was cancelled.");
            return report;
        }
    }
    carryCounters(from.db, to.db);
    for (const SchemaEntry& e : schema) {
        // Indexes, triggers and views are made after all rows are in, so triggers do not fire on
        // the copied rows. One that fails, such as a unique index over duplicate values, is listed
        // and does not stop the repair.
        if (e.type == QLatin1String("table") || e.sql.isEmpty())
            continue;
        if (!exec(to.db, e.sql))
            report.lostObjects.append(QStringLiteral("The %1 %2").arg(e.type, e.name));
    }
    if (!exec(to.db, QStringLiteral("COMMIT"), &report.error))
        return report;
    // Closed here so that the check and the swap work on a file no connection still holds open.
    sqlite3_close_v2(to.db);
    to.db = nullptr;
    sqlite3_close_v2(from.db);
    from.db = nullptr;

    const IntegrityReport after = checkIntegrity(repaired);
    if (!after.ok) {
        report.error = QStringLiteral("the repaired copy did not pass the integrity check (%1)").arg(after.detail);
        return report;
    }
    report.keptFile = keptDamagedName(file);
    if (!swapIn(file, repaired, report.keptFile, &report.error))
        return report;
    report.outcome = SalvageReport::Outcome::Repaired;
    return report;
}

} // namespace gw
