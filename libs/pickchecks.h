#pragma once
// The checks the file and folder pickers share.

#include <QString>
#include <QStringList>

namespace gw::pickchecks {

// Dialog filters from a picker's file types: entries separated by ";", each a list of extensions
// separated by ",", optionally after a label and a colon ("Text:txt,log;pdf" gives
// "Text (*.txt *.log)" and "*.pdf"). No types: no filters (every file).
QStringList filtersFor(const QString& fileext);

// The folder part of a file name exists, or the user agreed to create it (and it was created).
// A name without a folder part stands in the current folder.
bool fileFolderReady(const QString& fileName);
// A file name is given (else "You must specify a file name to continue." is shown) and its folder
// is ready as fileFolderReady says.
bool fileNameAndFolderReady(const QString& fileName);
// The folder exists, or the user agreed to create it (and it was created).
bool folderReady(const QString& folder);
// An existing file, or else "File Not Found" is shown and false returned.
bool fileFoundOrSay(const QString& fileName);
bool isFile(const QString& fileName);
bool isFolder(const QString& folder);

} // namespace gw::pickchecks
