#pragma once
// The text of a settings file, one key at a time: sections in square brackets, KEY=value lines
// below them, lines separated by CR LF. Section and key names match without regard to case.
// Everything but the one line a write touches stays byte for byte as it was.

#include <QString>

namespace gw::ini {

// The value of key in section, blanks at both ends and one pair of enclosing quotes removed;
// a null string when the section or the key is not there.
QString readValue(const QString& text, const QString& section, const QString& key);

// The text with key set to value: an existing line of the key in its section is replaced, a new
// key goes after the last non-blank line of its section, a new section goes at the end.
QString writeValue(const QString& text, const QString& section, const QString& key, const QString& value);

// The file on disk that the name stands for, whatever the case of its file name part; exact
// matches win. "" when there is no such file.
QString findOnDisk(const QString& path);

// How a file's bytes are read and written. A file that is valid UTF-8 (every plain ASCII file is)
// is read as UTF-8, so that folder names in any script survive; any other file is single-byte
// text, every byte one character. Either way untouched bytes are written back as they were.
enum class Charset { Utf8, Latin1 };

bool readText(const QString& path, QString* text, Charset* charset);

// Replaces the file's content through a temporary file, so that a failed write leaves the old
// content. Refuses a file that is not writable, and text that the charset cannot hold.
bool writeText(const QString& path, const QString& text, Charset charset);

// Creates a file that does not exist yet with the given content; false when it exists or cannot
// be made.
bool createText(const QString& path, const QString& text);

} // namespace gw::ini
