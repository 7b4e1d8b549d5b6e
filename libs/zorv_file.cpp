/*
 * Lets the user type or browse for a file or folder, checks the name and opens files. get_file and
 * get_path hold the value in a member and call refresh() after a setter changes it, while their
 * checks work on a trimmed copy. openfile works from the text in its box instead, and recomputes
 * its button from that text when the box is left, refreshed or filled by browsing. Opening runs
 * through a single replaceable function shared by every picker.
 */
#include "libs/zorv_file.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "libs/pickchecks.h"
#include "libs/txtpickname.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>

namespace gw::zorv_file {

namespace {

FileOpener& opener()
{
    static FileOpener instance = [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
    return instance;
}

} // namespace

void setFileOpener(FileOpener fileOpener)
{
    // An empty function restores the desktop default, so openfile() can call the opener without
    // testing it.
    opener() = fileOpener ? std::move(fileOpener)
                          : [](const QString& file) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
}

get_file::get_file(QWidget* parent) : pickerbox(QStringLiteral("cmdBrowse"), parent)
{
}

void get_file::setFile_name(const QString& name)
{
    m_fileName = name;
    refresh();
}

void get_file::browse()
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.filters = pickchecks::filtersFor(fileext);
    const QString chosen = dialogs().file(request);
    if (!chosen.isEmpty())
        setFile_name(chosen);
}

bool get_file::checkdir()
{
    return pickchecks::fileNameAndFolderReady(m_fileName.trimmed());
}

bool get_file::doesfileexist(const std::optional<QString>& tcFileToCheck)
{
    // A missing argument passes at once; the stored file name is not looked up in its place.
    if (!tcFileToCheck)
        return true;
    const QString name = tcFileToCheck->trimmed();
    return name.isEmpty() || pickchecks::fileFoundOrSay(name);
}

void get_file::openfile(const QString& tcFileToOpen)
{
    if (!tcFileToOpen.trimmed().isEmpty())
        opener()(tcFileToOpen.trimmed());
}

bool get_file::checkforfilename()
{
    if (!m_fileName.trimmed().isEmpty())
        return true;
    messagebox(QStringLiteral("Please enter a path and file name."), QStringLiteral("Required Field"),
               MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
}

get_path::get_path(QWidget* parent) : get_file(parent) {}

void get_path::setPath_name(const QString& path)
{
    m_pathName = path;
    refresh();
}

bool get_path::checkdir()
{
    const QString folder = m_pathName.trimmed();
    // An empty folder passes, so a caller that requires one must test for it separately.
    if (folder.isEmpty() || pickchecks::isFolder(folder))
        return true;
    messagebox(QStringLiteral("The specified folder does not exist."), QStringLiteral("Folder Not Found"),
               MsgIcon::Stop, MsgButtons::Ok);
    return false;
}

void get_path::browse()
{
    const QString start = pickchecks::isFolder(m_pathName.trimmed()) ? m_pathName : QString();
    FileRequest request;
    request.kind = FileDialogKind::Folder;
    request.title = QStringLiteral("Choose a Folder");
    request.label = QStringLiteral("Folder name:");
    request.directory = start;
    const QString chosen = dialogs().file(request);
    // Runs after a cancel too, so the box is refreshed either way.
    setPath_name(chosen.isEmpty() ? start : chosen);
}

openfile::openfile(QWidget* parent) : get_file(parent)
{
    // The cast is unchecked and relies on pickerbox having installed a QHBoxLayout.
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    m_open = new QPushButton(QStringLiteral("Open"), this);
    m_open->setObjectName(QStringLiteral("cmdOpenFile"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise trigger this one.
    m_open->setAutoDefault(false);
    m_open->setEnabled(false);
    layout->insertWidget(1, m_open);
    cmdBrowse()->setText(QStringLiteral("..."));
    // The box calls this from its leaving(), so a false result keeps the focus there.
    txtFile_Name()->setCheck([this] { return nameLeft(); });
    connect(m_open, &QPushButton::clicked, this, [this] {
        // Looks again at the click, because the file may have disappeared since the button was
        // enabled. The call below needs its get_file:: prefix: inside this class the plain name
        // openfile means the class itself.
        if (doesfileexist(typedName()))
            get_file::openfile(typedName());
    });
}

QString openfile::typedName() const
{
    return txtFile_Name()->text().trimmed();
}

// A blank name counts as found, so the user can leave the box, yet updateOpen() still disables the
// button. For a missing file both the refusal and the disabling happen.
bool openfile::nameLeft()
{
    const bool found = doesfileexist(typedName());
    updateOpen();
    return found;
}

void openfile::updateOpen()
{
    m_open->setEnabled(!typedName().isEmpty() && pickchecks::isFile(typedName()));
}

// Does not call the base version: the box is its own source, so just the button can be out of
// date.
void openfile::refresh()
{
    updateOpen();
}

void openfile::browse()
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.directory = g().attachpath;
    const QString chosen = dialogs().file(request);
    if (chosen.isEmpty())
        return;
    txtFile_Name()->setText(chosen);
    // With the focus in the box, the chosen name goes through nameLeft() when the user next leaves
    // it.
    txtFile_Name()->setFocus(Qt::OtherFocusReason);
    // Setting the text from code runs no leave check, so the button is updated here.
    refresh();
}

} // namespace gw::zorv_file
