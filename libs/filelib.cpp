/*
 * Runs the file and folder dialogs and the checks on the names they yield. A browse click goes to
 * the window's own handler when there is one, otherwise to the virtual browse, which get_path
 * replaces with its folder dialog. A chosen name is stored first and the picker refreshed after
 * it, because storing alone does not update the box.
 */
#include "libs/filelib.h"

#include "core/dialogs.h"
#include "libs/pickchecks.h"
#include "libs/txtpickname.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

namespace gw::filelib {

get_file::get_file(QWidget* parent) : pickerbox(QStringLiteral("Command1"), parent)
{
    // Holds for the folder picker too, since get_path is built through this constructor.
    txtFile_Name()->setMaxLength(254);
}

void get_file::browseclicked()
{
    if (m_browseClick)
        m_browseClick();
    else
        browse();
}

void get_file::browse()
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = cbrowsecaption;
    request.caption = cbuttoncaption;
    request.label = cfilecaption;
    request.directory = QDir::currentPath();
    request.filters = pickchecks::filtersFor(fileext);
    const QString chosen = dialogs().file(request);
    if (chosen.isEmpty())
        return;
    setFile_name(chosen);
    refresh();
}

bool get_file::checkdir()
{
    return pickchecks::fileNameAndFolderReady(file_name());
}

bool get_file::doesfileexist(const std::optional<QString>& tcFileToCheck)
{
    // Only a missing argument falls back to the stored name; an empty text that was passed in
    // counts as empty and passes.
    const QString name = (tcFileToCheck ? *tcFileToCheck : m_fileName).trimmed();
    return name.isEmpty() || pickchecks::fileFoundOrSay(name);
}

bool get_file::checkfile()
{
    return pickchecks::fileFoundOrSay(file_name());
}

get_path::get_path(QWidget* parent) : get_file(parent) {}

void get_path::setPath_name(const QString& path)
{
    // An assign step of the window's own has to call storePath if path_name is to return the new
    // value; calling setPath_name from it would recurse.
    if (m_assign)
        m_assign(*this, path);
    else
        storePath(path);
}

bool get_path::checkdir()
{
    // No folder given is no folder chosen: nothing to create.
    const QString folder = path_name();
    return folder.isEmpty() || pickchecks::folderReady(folder);
}

void get_path::browse()
{
    FileRequest request;
    request.kind = FileDialogKind::Folder;
    request.title = QStringLiteral("Please select a folder");
    request.label = QStringLiteral("Folder Name");
    request.directory = path_name().isEmpty() ? QDir::currentPath() : path_name();
    const QString chosen = dialogs().file(request);
    if (chosen.isEmpty())
        return;
    setPath_name(chosen);
    refresh();
}

} // namespace gw::filelib
