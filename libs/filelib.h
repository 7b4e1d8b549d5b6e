#pragma once
// File and folder pickers: a name box with a "Browse..." button, typed or chosen in the system's
// file or folder dialog, and checks that a caller runs before it uses the name.
// get_file takes a file name, get_path a folder. The pickers hold their value themselves; a window
// that stores the value elsewhere (a field of its record) replaces the folder picker's assign step,
// and may replace the browse click.

#include "libs/pickerbox.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace gw::filelib {

class get_file : public pickerbox {
    Q_OBJECT
public:
    explicit get_file(QWidget* parent = nullptr);

    // The chosen or typed file name, full path, without blanks at either end.
    QString file_name() const { return m_fileName.trimmed(); }
    // Stores the name; the box shows it at the next refresh.
    void setFile_name(const QString& name) { m_fileName = name; }

    // What the file dialog shows: file types ("txt;pdf", "Text:txt,log"), the caption of its name
    // field, of its confirming button, its button set (0: confirm and cancel) and its title.
    QString fileext, cfilecaption, cbuttoncaption, cbrowsecaption;
    int nbuttontype = 0;

    // True when a file name is given and its folder exists (or the user had it created).
    virtual bool checkdir();
    // True for an empty name and for an existing file; otherwise "File Not Found". Without a
    // name, file_name is checked.
    bool doesfileexist(const std::optional<QString>& tcFileToCheck = std::nullopt);
    // As doesfileexist for file_name, but an empty name counts as a missing file.
    bool checkfile();

    // The browse click: by default browse(); a window may give its own (which may call browse()).
    void setbrowseclick(std::function<void()> click) { m_browseClick = std::move(click); }
    // Opens the dialog and takes the chosen name; a cancelled dialog changes nothing.
    virtual void browse();

    QPushButton* Command1() const { return browseButton(); }

protected:
    QString boundValue() const override { return m_fileName; }
    void storeTyped(const QString& text) override { m_fileName = text; }
    void browseclicked() override;

private:
    QString m_fileName;
    std::function<void()> m_browseClick;
};

class get_path : public get_file {
    Q_OBJECT
public:
    // The assign step: how a value given to path_name is stored.
    using Assign = std::function<void(get_path& picker, const QString& value)>;

    explicit get_path(QWidget* parent = nullptr);

    // The chosen or typed folder, without blanks at either end.
    QString path_name() const { return m_pathName.trimmed(); }
    // Stores through the assign step (typing and browsing do too).
    void setPath_name(const QString& path);
    // Replaces the assign step; an empty function restores the plain one.
    void setPathAssign(Assign assign) { m_assign = std::move(assign); }
    // The plain store that the default assign step does.
    void storePath(const QString& path) { m_pathName = path; }

    // True when no folder is given or the folder exists (or the user had it created).
    bool checkdir() override;
    // The folder dialog, starting at path_name (or the current folder when there is none).
    void browse() override;

protected:
    QString boundValue() const override { return m_pathName; }
    void storeTyped(const QString& text) override { setPath_name(text); }

private:
    QString m_pathName;
    Assign m_assign;
};

} // namespace gw::filelib
