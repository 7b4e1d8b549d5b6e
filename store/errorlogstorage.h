#pragma once
// The error log table errorlog: one row for every error that reaches the error handler. It lives
// in its own SQLite file (errorlog.db in the working folder), apart from the program's database,
// so that an error of that database can still be recorded. Several program copies may append to
// it at once.

#include <QDateTime>
#include <QString>

#include <vector>

namespace gw {

struct ErrorLogRow {
    qint64 rowId = 0;     // 0 until stored
    int number = 0;
    QString name;         // company name; none is recorded
    QString message;      // cut to 75 characters when stored
    QString line;         // the failing source line, cut to 200
    int lineNo = 0;
    QString program;      // the failing routine, cut to 50
    QDateTime errorTime;
    QString respInit;     // initials of the responsible user; none are recorded
    QString callstack;
};

class ErrorLogStorage {
public:
    // Field widths of the table.
    static constexpr int kNameWidth = 60;
    static constexpr int kMessageWidth = 75;
    static constexpr int kLineWidth = 200;
    static constexpr int kProgramWidth = 50;
    static constexpr int kRespInitWidth = 3;

    // The log file in the given folder.
    static QString fileIn(const QString& folder);

    explicit ErrorLogStorage(const QString& file);
    ~ErrorLogStorage();
    ErrorLogStorage(const ErrorLogStorage&) = delete;
    ErrorLogStorage& operator=(const ErrorLogStorage&) = delete;

    // Opens the file (creating it and the table when missing). False, with the reason, when the
    // file cannot be opened or is no database; nothing is changed then.
    bool open(QString* error = nullptr);
    // Appends the row with its texts cut to the field widths; sets rowId. False when the row could
    // not be stored.
    bool add(ErrorLogRow& row, QString* error = nullptr);
    // Every row in the order added (none when the file cannot be opened).
    std::vector<ErrorLogRow> rows();

private:
    QString m_file;
    QString m_connection;
};

} // namespace gw
