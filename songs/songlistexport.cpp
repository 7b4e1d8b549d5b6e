/*
 * Formats songs as comma-separated lines and writes them to a file that appears only when
 * complete. writeSongListFile has readSongList pass each row to a callback, which appends the text
 * from songListLine to a buffer and sends the buffer to the file whenever it reaches a megabyte.
 * The commit at the end puts the new file in place, and every earlier return leaves the target
 * alone.
 */
#include "songs/songlistexport.h"

#include "songs/csvparser.h"

#include <QFileInfo>
#include <QSaveFile>

namespace gw {

namespace {

// Drops every kind of trailing white space, line breaks and tabs included, and keeps leading
// blanks. A text of nothing but blanks becomes empty.
QString trimmedRight(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    return s.left(end);
}

QString quoted(const QString& s)
{
    return csvQuoted(trimmedRight(s));
}

} // namespace

QString songListLine(const SongListRow& r)
{
    QString line;
    // Only a starting size to avoid regrowing the string. Notes are counted separately because
    // they can be long, and a longer line still fits.
    line.reserve(160 + r.notes.size());
    line += QString::number(r.pksongid);
    for (const QString* s : {&r.songtitle, &r.artist, &r.songlength, &r.keyof, &r.style, &r.tempo, &r.notes}) {
        line += u',';
        line += quoted(*s);
    }
    line += r.isactive ? QStringLiteral(",T,") : QStringLiteral(",F,");
    line += quoted(r.album);
    line += u',';
    line += r.releaseyrIsNumber ? trimmedRight(r.releaseyr) : quoted(r.releaseyr);
    line += u',';
    line += quoted(r.soloist);
    line += u',';
    line += quoted(r.leadvox);
    return line;
}

QString forceCsvExtension(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // Only the file name is searched, so a dot in a folder name does not count. A dot in first
    // place starts a name, not an extension: ".songs" gives ".songs.csv", while "a.b.txt" gives
    // "a.b.csv".
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = path.left(path.size() - name.size());
    return folder + base + QStringLiteral(".csv");
}

SongListWriteOutcome writeSongListFile(const QString& path, const SongListProgressFn& progress)
{
    SongListWriteOutcome out;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.message = QStringLiteral("The Song List could not be written to ") + path + QStringLiteral(": ")
                      + file.errorString() + QStringLiteral(".");
        return out;
    }
    QByteArray buffer;
    buffer.reserve(1 << 20);
    bool writeFailed = false;
    auto row = [&](const SongListRow& r) {
        buffer += songListLine(r).toUtf8();
        buffer += "\r\n";
        ++out.rows;
        if (buffer.size() >= (1 << 20)) {
            // The callback returns nothing and cannot stop the reading, so a failed write is
            // remembered and reported after the last row. Once it is set, no further write is
            // tried.
            writeFailed = writeFailed || file.write(buffer) != buffer.size();
            buffer.clear();
        }
    };
    QString error;
    if (!readSongList(row, progress, &error, &out.cancelled)) {
        file.cancelWriting();
        if (!out.cancelled)
            out.message = QStringLiteral("The Song List could not be read: ") + error + QStringLiteral(".");
        return out;
    }
    // Writes what is left below a full buffer. With no songs this writes zero bytes, which counts
    // as success and gives an empty file.
    writeFailed = writeFailed || file.write(buffer) != buffer.size();
    // The commit is reached only if every write succeeded, so a partly written file never replaces
    // the old one.
    if (writeFailed || !file.commit()) {
        out.message = QStringLiteral("The Song List could not be written to ") + path + QStringLiteral(": ")
                      + file.errorString() + QStringLiteral(".");
        file.cancelWriting();
        return out;
    }
    out.ok = true;
    return out;
}

} // namespace gw
