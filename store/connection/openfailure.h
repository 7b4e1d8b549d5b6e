#pragma once
// Why the program's database could not be opened, told apart the way the user needs it: a file
// that is no database at all, a database that is damaged (both may be repaired), and a file that
// cannot be opened for a reason outside the file (access refused, a folder in its place, a full
// disk, a missing or read-only folder), which no repair mends.

#include "core/errors.h"

#include <QString>

namespace gw {

enum class OpenProblem { None, NotADatabase, Damaged, CannotOpen };

struct OpenFailure {
    OpenProblem problem = OpenProblem::None;
    QString file;        // full path of the database file
    QString cause;       // what is wrong and what to do, in the user's words (whole sentences)
    QString engineText;  // the engine's own words, for the logs ("" for the checks made before it)
    int engineCode = 0;  // the engine's result code (extended), 0 for the checks made before it

    bool failed() const { return problem != OpenProblem::None; }
};

// What can be told before the engine is asked: a missing folder, a folder where the file should
// be, a file this user may not read and change, a folder in which the engine cannot create its
// working files (gigwright.db-wal and -shm with the write-ahead log, gigwright.db-journal with
// the rollback journal). problem is None when nothing is wrong.
OpenFailure checkBeforeOpen(const QString& file, bool writeAheadLog);

// The failure an engine result code means while opening the file.
OpenFailure openFailureFor(const QString& file, int engineCode, const QString& engineText, bool writeAheadLog);

// A setting the engine refused (journal mode, synchronous writes, trigger rules).
OpenFailure refusedSetting(const QString& file, const QString& setting, const QString& wanted, const QString& answer);

// The user's text of a failure that no repair mends: names the file, then the cause.
QString cannotOpenText(const OpenFailure& failure);

// The error to hand to the error routine: 2091 (repair question) for a file that is no database
// or is damaged, err::CannotOpen otherwise. file and engineCode are filled; the message names the
// file between single quotes.
ErrorInfo openFailureError(const OpenFailure& failure, const QString& lineText, const QString& routine);

} // namespace gw
