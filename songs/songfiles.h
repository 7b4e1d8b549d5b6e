#pragma once
// The linked files of a song: the rule that names a copy in the attachments folder, and the page
// "Linked Files" of the song details window with its grid ("File Name", "File Location") over
// the linked-file table tblAttach limited to the song, and its buttons "Add", "Delete",
// "Open File" and "Open File Location". Linked-file rows are written at once, apart from the
// song's own save.

#include "libs/gigkit.h"

#include <QString>

#include <functional>

namespace gw {

class cmdbase;
class gengrid;

// The path a file chosen for linking is copied to in the folder: the folder plus the file's name;
// while a file of that path exists, the name's stem (without its last extension), a blank, the
// count 1, 2, 3... in parentheses and the extension: intro.mp3, intro (1).mp3, intro (2).mp3.
QString attachtarget(const QString& folder, const QString& chosenFile);
// Both paths name the same folder: compared without regard to case, each with a trailing separator.
bool samefolder(const QString& a, const QString& b);

class pagsongfiles : public paggkbase {
    Q_OBJECT
public:
    explicit pagsongfiles(QWidget* parent = nullptr);
    ~pagsongfiles() override;

    // Saves the song (the window's dosave); true when it was stored.
    void setsavesong(std::function<bool()> save) { m_savesong = std::move(save); }

    // Entering the page: the table is limited to the current song, its first file selected and
    // the grid refreshed.
    void activate();
    // The window closes: the linked-file table shows every row again.
    void release();

    // The buttons.
    void addfile();
    void deletefile();
    void openfile();
    void openlocation();

    gengrid* grid() const { return m_grid; }
    cmdbase* cmdAdd() const { return m_add; }
    cmdbase* cmdDelete() const { return m_delete; }
    cmdbase* cmdOpen() const { return m_open; }
    cmdbase* cmdLocation() const { return m_location; }

private:
    qint64 songkey() const;
    bool songcommitted() const;
    // The linked path of the chosen file; "" when nothing is to be linked.
    QString linkedpath(const QString& chosen);
    // The path of the selected file; "" when no row is selected.
    QString selectedpath() const;

    gengrid* m_grid;
    cmdbase* m_add;
    cmdbase* m_delete;
    cmdbase* m_open;
    cmdbase* m_location;
    std::function<bool()> m_savesong;
};

inline constexpr const char* kSaveBeforeAttachText = "Song must be saved before adding Attachments--save now?";
inline constexpr const char* kSaveBeforeAttachTitle = "Save Song";
inline constexpr const char* kAttachTitle = "Choose the file to attach";
inline constexpr const char* kCopyToAttachmentsText =
    "This file is not stored in the application's Attachments folder--do you want to copy it there?";
inline constexpr const char* kCopyingFileText = "Copying file--please wait a moment...";
inline constexpr const char* kCopyFailedTitle = "Copy Failed";

} // namespace gw
