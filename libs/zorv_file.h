#pragma once
// A second family of file and folder pickers, and a picker that opens the chosen file. They differ
// from filelib's in small ways: no dialog captions, values read as stored (not trimmed), assigning
// a value shows it at once, a folder picker that never offers to create a folder, and
// checkforfilename for a required name.

#include "libs/pickerbox.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace gw {

class txtpickname;

namespace zorv_file {

// How a file is opened with the program the system associates with it. The program installs the
// shell's opener; tests install a recorder. The default asks the desktop to open the file.
using FileOpener = std::function<void(const QString& file)>;
void setFileOpener(FileOpener opener);

class get_file : public pickerbox {
    Q_OBJECT
public:
    explicit get_file(QWidget* parent = nullptr);

    // The file name as stored, blanks and all.
    QString file_name() const { return m_fileName; }
    // Stores the name and shows it at once.
    void setFile_name(const QString& name);
    // File types of the dialog ("txt;pdf"); empty: every file.
    QString fileext;

    // True when the file name is given and its folder exists (or the user had it created).
    virtual bool checkdir();
    // True without a name, for an empty name and for an existing file; otherwise "File Not Found".
    bool doesfileexist(const std::optional<QString>& tcFileToCheck = std::nullopt);
    // Opens the file with its associated program; nothing happens without a name.
    void openfile(const QString& tcFileToOpen = QString());
    // False, after "Please enter a path and file name.", when no file name is given.
    bool checkforfilename();

    // The browse click (cmdBrowse): the file dialog; a cancelled dialog changes nothing.
    virtual void browse();

    QPushButton* cmdBrowse() const { return browseButton(); }

protected:
    QString boundValue() const override { return m_fileName; }
    void storeTyped(const QString& text) override { m_fileName = text; }
    void browseclicked() override { browse(); }

private:
    QString m_fileName;
};

class get_path : public get_file {
    Q_OBJECT
public:
    explicit get_path(QWidget* parent = nullptr);

    QString path_name() const { return m_pathName; }
    // Stores the folder and shows it at once.
    void setPath_name(const QString& path);

    // False, after "The specified folder does not exist.", when a folder is given that does not
    // exist; it offers no creation.
    bool checkdir() override;
    // The folder dialog, starting at path_name only when that folder exists. Cancelling stores the
    // start folder, so a path_name naming a missing folder is cleared.
    void browse() override;

protected:
    QString boundValue() const override { return m_pathName; }
    void storeTyped(const QString& text) override { m_pathName = text; }

private:
    QString m_pathName;
};

// A name box with "Open" and "..." buttons: "Open" becomes usable once the box holds the name of
// an existing file (checked when the user leaves the box) and opens it; "..." picks a file from the
// attachments folder.
class openfile : public get_file {
    Q_OBJECT
public:
    explicit openfile(QWidget* parent = nullptr);

    // The name typed or chosen in the box.
    QString typedName() const;
    void refresh() override;
    // The "..." click.
    void browse() override;

    QPushButton* cmdOpenFile() const { return m_open; }

protected:
    // The box is not bound: typing changes nothing but the box.
    QString boundValue() const override { return typedName(); }
    void storeTyped(const QString&) override {}

private:
    bool nameLeft();
    void updateOpen();

    QPushButton* m_open;
};

} // namespace zorv_file
} // namespace gw
