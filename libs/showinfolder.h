#pragma once
// "Open File Location" (and a folder shown in its parent): the desktop's file manager shows the folder of a file with the file
// selected, through the file manager interface of the desktop session
// (org.freedesktop.FileManager1.ShowItems over D-Bus). Where no file manager answers that
// interface, the folder is opened with the program the desktop associates with folders.

#include <QString>

#include <functional>

namespace gw {

// Asks the desktop's file manager to show the file selected; false when none answered.
using FileManagerShow = std::function<bool(const QString& file)>;
// Installs what showinfolder asks first (tests record the request); an empty function gives
// the D-Bus request back. Returns the previous one.
FileManagerShow setFileManagerShow(FileManagerShow show);

// Shows the file in the file manager, or opens its folder (ShellExec, with its failure notices).
// True when either was done.
bool showinfolder(const QString& file);

} // namespace gw
