/*
 * Turns the structure of an open SQLite database into the two column texts that parseTableMetaData
 * and parseIndexMetaData read. Both builders stop on a server backend, keep the leading # lines of
 * the old file, walk the same sorted table list and hand the finished text to writeFile. What
 * SQLite cannot tell about a field is looked up in the old table metadata, which therefore has to
 * be read before its file is replaced.
 */
#include "store/schema/metabuild.h"

#include "core/dialogs.h"
#include "store/connection/database.h"
#include "store/dialect.h"
#include "store/schema/dbcmaint.h"
#include "store/schema/schema.h"
#include "store/schema/structurecheck.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTextStream>

namespace gw {

namespace {

// The tables a metadata file describes: every table of the database but the engine's own and the
// rebuild's log.
QStringList describedTables()
{
    // isPlainIdentifier drops names the metadata parsers would refuse, and the sort makes the
    // file's order independent of the order in which the database lists its tables.
    QStringList tables;
    for (const QString& t : liveTables()) {
        if (t.compare(QLatin1String("optimizlog"), Qt::CaseInsensitive) != 0 && isPlainIdentifier(t))
            tables << t;
    }
    tables.sort(Qt::CaseInsensitive);
    return tables;
}

// The text goes to a .part file first, so a failed open, write or flush leaves the old file as it
// was.
bool writeFile(const QString& path, const QString& text)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0 || !file.flush())
        return false;
    file.close();
    // QFile::rename does not overwrite an existing file, so the old one has to go first.
    QFile::remove(path);
    return QFile::rename(path + QStringLiteral(".part"), path);
}

QString headerOf(const QString& path)
{
    // The explanation at the top of the file stays as it was.
    QFile file(path);
    QString header;
    if (file.open(QIODevice::ReadOnly)) {
        // Reading stops at the first line without a #. The blank line added at the end is
        // therefore not picked up by the next build, and repeated builds do not pile up blank
        // lines.
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1Char('#')))
                break;
            header += line + QLatin1Char('\n');
        }
    }
    return header.isEmpty() ? header : header + QLatin1Char('\n');
}

// The metadata is written from a reference database in the file gigwright.db: a server's columns
// carry no widths, so a library on a server cannot describe them.
bool refusedOnServer()
{
    // True means the user has already been told, so the callers just return.
    if (dialectOf().backend() != Backend::PostgreSQL)
        return false;
    messagebox(QStringLiteral("The metadata is built from a reference database in the file gigwright.db. The library is "
                              "on a database server: nothing was written."),
               QStringLiteral("Build Metadata"), MsgIcon::Information);
    return true;
}

bool autoincrementTable(const QString& table)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(table);
    return q.exec() && q.next() && q.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
}

} // namespace

bool buildindexmetadata(dbcmaint& maint)
{
    if (refusedOnServer())
        return false;
    notice(QStringLiteral("Building Reindexing Table"));
    // An error is remembered here instead of ending the loop: the file is still written with the
    // indexes that could be read, and the result is false.
    bool ok = true;
    bool minus = false;
    QString text = headerOf(maint.datapath + QString::fromLatin1(kIndexMetaDataFile));
    for (const QString& table : describedTables()) {
        QSqlQuery list(database());
        if (!list.exec(QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)))) {
            ok = false;
            continue;
        }
        QStringList lines;
        while (list.next()) {
            const QString tag = list.value(1).toString();
            // In index_list, column 1 is the name, 2 the unique mark and 3 the origin, where "c"
            // stands for an index made by CREATE INDEX.
            if (list.value(3).toString() != QLatin1String("c"))
                continue;  // the engine's own index of a key
            minus = minus || tag.contains(QLatin1Char('-'));
            QSqlQuery info(database());
            QStringList fields;
            if (!info.exec(QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(tag)))) {
                ok = false;
                continue;
            }
            while (info.next())
                fields << info.value(2).toString();
            // index_info gives NULL as the column name of an expression, which toString() turns
            // into an empty string.
            if (fields.contains(QString())) {
                ok = false;  // an index on an expression cannot be described
                continue;
            }
            // Prepending reverses the order of index_list. A unique index X on fields A and B of
            // table T becomes "X | T | A, B | unique".
            lines.prepend(QStringLiteral("%1 | %2 | %3 | %4")
                              .arg(tag, table, fields.join(QStringLiteral(", ")),
                                   list.value(2).toInt() ? QStringLiteral("unique") : QStringLiteral("regular")));
        }
        if (!lines.isEmpty())
            text += lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    if (minus)
        messagebox(QStringLiteral("There are invalid characters in one or more tag names: the minus sign can be used "
                                  "when an index is made by hand but not when the program re-creates the index."),
                   QStringLiteral("Reindexing Warning"), MsgIcon::Information);
    return writeFile(maint.datapath + QString::fromLatin1(kIndexMetaDataFile), text) && ok;
}

void buildtablemetadata(dbcmaint& maint)
{
    if (refusedOnServer())
        return;
    notice(QStringLiteral("Building Table Meta Data"));
    const QStringList tables = describedTables();
    // Returning here keeps the existing file from being replaced by one without tables, which
    // parseTableMetaData would reject.
    if (tables.isEmpty()) {
        messagebox(QStringLiteral("No tables found in DBC."), QStringLiteral("No Tables Found"), MsgIcon::Information);
        return;
    }
    QList<TableMeta> known;
    QString why;
    maint.readTableMetaData(&known, &why);
    // The pointer leads into known, which must not change while the loop below runs. nullptr means
    // the old metadata has no such field, and the declaration alone then decides.
    auto knownField = [&](const QString& table, const QString& field) -> const FieldMeta* {
        for (const TableMeta& t : known) {
            if (t.name.compare(table, Qt::CaseInsensitive) == 0)
                return t.field(field);
        }
        return nullptr;
    };
    static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
    QString text = headerOf(maint.datapath + QString::fromLatin1(kTableMetaDataFile));
    for (const QString& table : tables) {
        const bool autoinc = autoincrementTable(table);
        QStringList lines;
        int position = 0;
        for (const LiveColumn& c : liveColumnsOf(table)) {
            const FieldMeta* before = knownField(table, c.name);
            QString type = QStringLiteral("integer");
            int size = 0;
            QStringList options;
            const QString declared = c.declared.toUpper();
            // INT is tested before the width, so INT(11) is a whole number and its size stays 0,
            // as the parser demands of fields that are not text.
            if (declared.contains(QLatin1String("INT"))) {
                if (before && before->type == FieldType::Flag)
                    type = QStringLiteral("flag");
                // The parser accepts autoinc only on a table's first field. A key at a later
                // position is written as recno, which keeps it out of the field list.
                if (c.primaryKey && autoinc)
                    options << (position == 0 ? QStringLiteral("autoinc") : QStringLiteral("recno"));
            } else if (const QRegularExpressionMatch m = width.match(declared); m.hasMatch()) {
                // VARCHAR(40) gives text with size 40. VARCHAR(10) gives text with size 10, or
                // date with size 0 if the old metadata calls the field a date.
                size = m.captured(1).toInt();
                type = before && before->type == FieldType::Date && size == 10 ? QStringLiteral("date")
                                                                               : QStringLiteral("text");
                if (type == QLatin1String("date"))
                    size = 0;
            } else {
                type = QStringLiteral("longtext");
            }
            // Defaults come from the old metadata, not from the database. An empty text and 0 are
            // left out because the parser sets them itself.
            if (before && before->defaultValue.isValid() && !before->defaultValue.toString().isEmpty()
                && before->defaultValue.toString() != QLatin1String("0"))
                options << QStringLiteral("default=") + before->defaultValue.toString();
            lines << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6")
                         .arg(table, c.name, type)
                         .arg(size)
                         .arg(options.join(QLatin1Char(' ')), before ? before->comment : QString());
            ++position;
        }
        text += lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    }
    writeFile(maint.datapath + QString::fromLatin1(kTableMetaDataFile), text);
}

} // namespace gw
