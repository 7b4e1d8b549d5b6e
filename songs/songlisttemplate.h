#pragma once
// The spreadsheet template songslist.xlt: one worksheet headed by the thirteen columns of the song
// list file in their order, for preparing a song list in a spreadsheet program.

#include <QString>
#include <QStringList>

namespace gw {

inline constexpr const char* kSongListTemplateName = "songslist.xlt";

// The column headers, in the file's column order.
QStringList songListTemplateHeaders();
// Writes the template into folder unless a file of its name is there already, whatever the case
// of that name: a user's copy is never replaced. False with a message when it could not be written.
bool installSongListTemplate(const QString& folder, QString* error = nullptr);
// The same into the program folder (the working folder), where the menu opens it.
bool installSongListTemplate();

} // namespace gw
