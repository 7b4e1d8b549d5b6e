#pragma once
// Showing a file or folder in the desktop's file manager: a new file manager window on the folder
// that holds it, with the item selected. Asks the file manager over D-Bus
// (org.freedesktop.FileManager1.ShowItems); where no file manager answers there, the folder that
// holds the item is opened as any folder is (ShellExec).

#include <QString>
#include <QUrl>

#include <functional>

namespace gw {

// Shows the item (a file or a folder, full path) selected in its folder. False when neither the
// file manager nor the desktop could show it.
bool showinfilemanager(const QString& path);

// What showinfilemanager asks the file manager: the item's file URL; true when the file manager
// took the request. Tests install a recorder; an empty function restores the D-Bus call.
using ShowItemsCall = std::function<bool(const QUrl& item)>;
ShowItemsCall setShowItemsCall(ShowItemsCall call);

} // namespace gw
