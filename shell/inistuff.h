#pragma once
// First-start defaults: the folder and layout settings read into the globals (defaults written
// back and the working folders made), and the run-time configuration file.

#include <QString>

namespace gw {

// Reads the settings into the globals, writing each missing one with its default, and creates the
// folders Data, Reports, Temp and Attachments when missing. False when a folder could not be made
// (the error has gone to the error handler).
bool ini_stuff();

// Writes config.fpw in the working folder when it is missing. False when it could not be written.
bool check_config();

// The working folder with a trailing separator.
QString workingFolder();

// Why nothing can be written to the working folder, in a few words ("" when a file can be made
// there). The file system is asked by making and removing a file, so a read-only mount, a full
// disk or a missing folder are found as well as missing permissions.
QString workingFolderWriteProblem();

// A file of the working folder found whatever the case of its name on disk ("" when none).
QString findInWorkingFolder(const QString& name);

} // namespace gw
