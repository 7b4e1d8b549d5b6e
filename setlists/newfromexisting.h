#pragma once
// Copying an earlier set list into a new one: the user picks a stored set list in the set finder
// (frmfindset, opened by name), and its running order and act are copied into the new set list.
//
// The set list window calls it after Add or New, with the new set list appended to its buffered
// tblSetlists (and tmpSet) and its key. Every stored running-order row of the chosen set list
// becomes a row of tblSetSongs for the new set list, with the same song and position and a new key
// from the tblsetsongs counter (passing over keys already stored in pksetsonid); the new set list
// takes the chosen one's act and keeps its own date and empty description. Nothing is written:
// the copies wait in the edit buffers (tblSetSongs is put into optimistic table buffering when it
// was not buffered) until the new set list is saved, and a revert discards them with it. The
// chosen set list is not changed.

#include <QString>

#include <functional>

class QWidget;

namespace gw {

class Workspace;

// Opens the finder over `window` in the workspace and copies the chosen set list into the set list
// with the key `newsetid`. Returns false when nothing was chosen (or the new set list is not in
// tblSetlists, or no running-order key could be drawn: the copies made so far are dropped again);
// true after copying, with tblSetlists on the new set list again, the window's caption
// "SetList: " followed by the new set list's description, and `getsetsongs` (the window's reload of
// the running order) run.
bool newfromexisting(Workspace& ws, qint64 newsetid, QWidget* window = nullptr,
                     const std::function<void()>& getsetsongs = {});

// The beginning of the window's caption after a copy.
inline constexpr const char* kCopiedCaption = "SetList: ";

} // namespace gw
