#pragma once
// The texts the error handler writes: the errorlog.log entry, the module list and the error
// e-mail's mailto address.

#include "core/errors.h"
#include "shell/tablerepair.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace gw {

// One errorlog.log entry: an empty line, then eight labelled lines, every line ended by CR LF.
QByteArray errorLogEntry(const ErrorInfo& info, const QDateTime& when);

// The module list: the companion program file (the gigwright executable beside this one; name
// and date blank when it is absent), then each *.app file of the folder, one line each:
// NAME - MM/DD/YYYY, a blank and a carriage return.
QString moduleList(const QString& folder);

// "mailto:" address of the error e-mail. Every value is percent-encoded, so that &, #, blanks and
// line breaks in a message cannot cut the address short; the body's parts are joined by an
// encoded CR LF.
QString errorMailAddress(const QString& address, const ErrorInfo& info, const QDateTime& when,
                         const QString& modules);

// The repair question for a damaged database file; a file that is no database at all (engine
// code SQLITE_NOTADB) is named as such.
QString repairQuestion(const QString& file, int engineCode);

// What the user is told when a repair was agreed to but the database is still not usable, and the
// box's title.
QString repairFailureText(const QString& file, const RepairResult& repair);
QString repairFailureTitle(const RepairResult& repair);

// The last line of a message after which the program ends for want of its database.
inline const QString kClosingForNoDatabase = QStringLiteral("Gigwright cannot work without its database and will now close.");

} // namespace gw
