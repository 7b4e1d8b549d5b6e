#pragma once
// The texts the error handler writes: the errorlog.log entry, the module list and the error
// e-mail's mailto address.

#include "core/errors.h"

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

} // namespace gw
