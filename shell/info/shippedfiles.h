#pragma once
// Files the program ships for the user's working folder: the manual (the folder "help") and
// release_notes.txt. They are built into the program and copied out at start-up when missing; a
// copy already there, whatever the case of its name, is never overwritten, so a user's own
// changes stay.

#include <QString>
#include <QStringList>

namespace gw {

// Copies every shipped file that is missing from workingFolder. False (with the reason) when one
// could not be written; the others are copied all the same.
bool installshippedfiles(const QString& workingFolder, QString* error = nullptr);

// The shipped files, as paths relative to the working folder ("help/index.html", ...).
QStringList shippedfilenames();

} // namespace gw
