#pragma once
// Comma-delimited text as spreadsheet programs write it (RFC 4180): values separated by commas,
// records ended by CR LF (a lone LF or CR is taken as well), a value in double quotes may hold
// commas, line breaks and doubled quotes. No widget code: the command line uses it too.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace gw {

// The text of a song list file. UTF-8, with or without its byte-order mark, is read as UTF-8;
// bytes that are not valid UTF-8 are read as Windows-1252, the encoding spreadsheet programs of
// western systems write. *encoding (when given) names the one used: "UTF-8" or "Windows-1252".
QString decodeSongListText(const QByteArray& bytes, QString* encoding = nullptr);
// Windows-1252 to text: the 27 printable characters of 0x80..0x9F, Latin-1 elsewhere.
QString fromWindows1252(const QByteArray& bytes);

// The longest value a record may hold: longer ones are a sign of a broken file (a quote that is
// never closed swallowing the rest of it), never of a song.
inline constexpr qsizetype kCsvMaxValueLength = 1024 * 1024;

struct CsvRecord {
    QStringList values;
    int line = 0;  // the line of the file the record starts on, from 1
};

class CsvReader {
public:
    enum class Problem { None, UnterminatedQuote, NulCharacter, ValueTooLong };

    explicit CsvReader(const QString& text);

    // The next record; false at the end of the text or at a problem (see problem()). Blank lines
    // are passed over: they hold no song.
    bool next(CsvRecord* record);

    Problem problem() const { return m_problem; }
    // The line the problem lies on (from 1).
    int problemLine() const { return m_problemLine; }
    // How far the reading has come, in characters of the text.
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_text.size(); }

private:
    bool fail(Problem problem, int line);

    QString m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    Problem m_problem = Problem::None;
    int m_problemLine = 0;
};

// The user's words for a problem of the reader ("a quoted value is never closed").
QString csvProblemText(CsvReader::Problem problem);

// One value for a line of comma-delimited text: quoted (inner quotes doubled) or as it stands.
QString csvQuoted(const QString& value);

} // namespace gw
