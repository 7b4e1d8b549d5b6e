/*
 * Brings a song list file into the library in two separate steps. stageSongListFile decodes the
 * whole file, takes it record by record from CsvReader, maps the values by position and adds them
 * to the staging table in batches. storeStagedSongs then draws keys for all staged rows and has
 * the staging object insert them. The caller passes the same staging object to both and goes on to
 * the second step only after the first reports ok.
 */
#include "songs/songlistimport.h"

#include "songs/csvparser.h"
#include "store/keys/newid.h"

#include <QFile>

namespace gw {

namespace {

// Rows staged per transaction; progress is reported between batches.
constexpr size_t kBatch = 5000;

// Lets a short record through: with three values, positions 3 to 12 all read as empty.
QString valueAt(const QStringList& values, int i)
{
    return i < values.size() ? values.at(i) : QString();
}

} // namespace

// Blanks around the value and its case do not matter, so " yes " is true, while "0", "F" and an
// empty value are false.
bool songListFlag(const QString& value)
{
    const QString v = value.trimmed().toUpper();
    return v == u"T" || v == u"TRUE" || v == u"Y" || v == u"YES" || v == u"1";
}

SongListRow songListRowFromValues(const QStringList& values)
{
    SongListRow r;
    // Text that is not a whole number, such as a heading, gives 0 and does not fail the record.
    r.pksongid = valueAt(values, 0).trimmed().toLongLong();
    r.songtitle = valueAt(values, 1);
    r.artist = valueAt(values, 2);
    r.songlength = valueAt(values, 3);
    r.keyof = valueAt(values, 4);
    r.style = valueAt(values, 5);
    r.tempo = valueAt(values, 6);
    r.notes = valueAt(values, 7);
    r.isactive = songListFlag(valueAt(values, 8));
    r.album = valueAt(values, 9);
    r.releaseyr = valueAt(values, 10);
    r.soloist = valueAt(values, 11);
    r.leadvox = valueAt(values, 12);
    return r;
}

QString importFailedTitle()
{
    return QStringLiteral("Import Failed");
}

SongListReadOutcome stageSongListFile(const QString& path, SongListStaging& staging,
                                      const SongListProgressFn& progress)
{
    SongListReadOutcome out;
    QString error;
    if (!staging.create(&error)) {
        out.message = QStringLiteral("The import could not begin: ") + error + QStringLiteral(".");
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.message = QStringLiteral("The file ") + path + QStringLiteral(" could not be read: ")
                      + file.errorString() + QStringLiteral(".");
        return out;
    }
    const QString text = decodeSongListText(file.readAll(), &out.encoding);
    file.close();

    CsvReader reader(text);
    CsvRecord record;
    std::vector<SongListRow> batch;
    batch.reserve(kBatch);
    qint64 done = 0;
    // Stages the collected rows and counts them in done only once the table has taken them. On
    // failure it leaves the reason in error, which the check after the loop relies on. An empty
    // batch is a success.
    auto flush = [&]() {
        if (batch.empty())
            return true;
        if (!staging.add(batch, &error))
            return false;
        done += qint64(batch.size());
        batch.clear();
        return true;
    };
    // The loop ends both at the end of the file and at a bad record, so the reader's problem has
    // to be asked for afterwards.
    while (reader.next(&record)) {
        batch.push_back(songListRowFromValues(record.values));
        // Progress is told for full batches only: 12,000 rows give calls at 5,000 and 10,000, and
        // the last 2,000 are staged after the loop without one.
        if (batch.size() == kBatch) {
            if (!flush())
                break;
            if (progress && !progress(done)) {
                // Making the table anew discards the batches already staged, so a cancelled
                // reading leaves no rows behind.
                staging.create(&error);
                out.cancelled = true;
                return out;
            }
        }
    }
    if (reader.problem() != CsvReader::Problem::None) {
        out.badLine = reader.problemLine();
        out.message = QStringLiteral("Line ") + QString::number(out.badLine) + QStringLiteral(" of the file ") + path
                      + QStringLiteral(" cannot be imported: ") + csvProblemText(reader.problem())
                      + QStringLiteral(". Nothing has been imported.");
        staging.create(&error);
        return out;
    }
    // A filled error means a batch failed inside the loop, and the remaining rows are then not
    // tried. Otherwise the last partial batch is staged here. The message is put together before
    // the table is made anew, because that call reports into the same string.
    if (!error.isEmpty() || !flush()) {
        out.message = QStringLiteral("The file ") + path + QStringLiteral(" could not be staged: ") + error
                      + QStringLiteral(". Nothing has been imported.");
        staging.create(&error);
        return out;
    }
    out.ok = true;
    return out;
}

SongListStoreOutcome storeStagedSongs(SongListStaging& staging, const SongListProgressFn& progress)
{
    SongListStoreOutcome out;
    const qint64 n = staging.count();
    // An empty file is a success that draws no keys, and firstKey stays 0.
    if (n == 0) {
        out.ok = true;
        return out;
    }
    // Every key at once, under the counter's lock; keys of an import that is then cancelled are
    // lost, as any drawn key that is never saved.
    out.firstKey = newids(QStringLiteral("tblsongs"), n);
    // Without keys the outcome is marked cancelled and carries no message. Callers that show
    // messages must allow for that: the menu shows its cancel text, the command line a text of its
    // own.
    if (out.firstKey == 0) {
        out.cancelled = true;
        return out;
    }
    QString error;
    if (!staging.insertInto(out.firstKey, progress, &out.cancelled, &error)) {
        if (!out.cancelled)
            out.message = QStringLiteral("The songs could not be stored: ") + error
                          + QStringLiteral(". Nothing has been imported.");
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace gw
