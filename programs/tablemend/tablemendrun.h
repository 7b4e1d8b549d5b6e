#pragma once
// What the repair program does, without its window: the command line, the check that nobody else
// uses the data folder, and the salvage itself.

#include "store/schema/salvage.h"

#include <QString>
#include <QStringList>

namespace gw::tablemend {

struct Command {
    enum class Mode { Window, Batch, Usage };
    Mode mode = Mode::Window;
    QString file;          // the database file ("" in the window: chosen there)
    bool fromProgram = false;  // started by Gigwright's error handler, which has closed the file
    QString problem;       // why the command line was refused (Mode::Usage)
};

// tablemend [FILE [true]] | tablemend --batch FILE
Command parseCommand(const QStringList& arguments);
QString usageText();

// The repair mends the SQLite file gigwright.db only. When the settings file of the file's data
// folder (GIGWRIGHT.INI in the current folder or beside the data folder, whose DATAPATH is that
// folder) names a database server in DATABASE, the library is on the server and the file is not
// it: "" when the repair may go on, else the reason in words.
QString serverLibraryRefusal(const QString& file);

// Nobody else may have the data folder open while its database is replaced, except the program
// that started the repair itself (it closed its database first). "" when the repair may go on,
// else the reason in words.
QString usePermission(const QString& file, bool fromProgram);

// The whole repair of one file: the server check, the use check, then the salvage.
SalvageReport repair(const QString& file, bool fromProgram, const SalvageProgress& progress = {});

// The exit status for a report: 0 when a sound database is in place (repaired, or not damaged).
int exitStatus(const SalvageReport& report);

} // namespace gw::tablemend
