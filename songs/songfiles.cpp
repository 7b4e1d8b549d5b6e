/*
 * Lists and edits the files linked to one song through two workspace cursors: tblSongs tells which
 * song is current, tblAttach holds the links. activate limits the links to the song's key and must
 * run again for another song; release lifts the limit. Adding is a chain that can end at each
 * step: a stored song, a chosen file, a copy or the file's own path, then the new row. Deleting
 * and opening act on the row where the tblAttach cursor stands, which they check through
 * selectedpath.
 */
#include "songs/songfiles.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/workspaceof.h"
#include "libs/showinfolder.h"
#include "store/shellexec.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace gw {

namespace {

const QString kAttach = QStringLiteral("tblAttach");
const QString kSongs = QStringLiteral("tblSongs");

// Brings a folder to one spelling for joining and comparing: /data/x, /data/x/ and /data/./x all
// become /data/x/. The root already ends in a separator and gets no second one. An empty folder
// stands for the current directory.
QString withseparator(const QString& folder)
{
    QString f = QDir::cleanPath(QDir(folder).absolutePath());
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

QString attachtarget(const QString& folder, const QString& chosenFile)
{
    const QFileInfo chosen(chosenFile);
    const QString base = withseparator(folder);
    QString target = base + chosen.fileName();
    const QString stem = chosen.completeBaseName();
    // A name without an extension gets no stray dot: a second copy of notes becomes notes (1).
    const QString ext = chosen.suffix().isEmpty() ? QString() : QLatin1Char('.') + chosen.suffix();
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = base + stem + QStringLiteral(" (%1)").arg(n) + ext;
    return target;
}

bool samefolder(const QString& a, const QString& b)
{
    return withseparator(a).compare(withseparator(b), Qt::CaseInsensitive) == 0;
}

pagsongfiles::pagsongfiles(QWidget* parent) : paggkbase(parent)
{
    setObjectName(QStringLiteral("pagLinkedFiles"));
    m_grid = new gengrid(this);
    m_grid->setObjectName(QStringLiteral("grdAttach"));
    m_grid->setAccessibleName(QStringLiteral("Linked Files"));
    m_grid->setTabKeyNavigation(false);
    m_grid->setcheaderstr(QStringLiteral("File Name,File Location"));
    m_grid->setcctrlsourcestr(QStringLiteral("filename,location"));
    // Both columns are worked out from the one stored path: /data/a/b.mp3 shows b.mp3 here and
    // /data/a in the next.
    m_grid->setexpression(QStringLiteral("filename"), [](const RowRef& r) -> QVariant {
        return QFileInfo(r.value("attach_txt").toString()).fileName();
    });
    m_grid->setexpression(QStringLiteral("location"), [](const RowRef& r) -> QVariant {
        return QDir::toNativeSeparators(QFileInfo(r.value("attach_txt").toString()).path());
    });
    m_grid->setdblclick([this] { openfile(); });

    m_add = new cmdadd(this);
    m_add->setObjectName(QStringLiteral("cmdAdd"));
    m_add->setText(QStringLiteral("&Add"));
    m_add->setclick([this] { addfile(); });
    m_delete = new cmddelete(this);
    m_delete->setObjectName(QStringLiteral("cmdDelete"));
    m_delete->setText(QStringLiteral("&Delete"));
    m_delete->setclick([this] { deletefile(); });
    m_open = new cmdopen(this);
    m_open->setObjectName(QStringLiteral("cmdOpenFile"));
    m_open->setText(QStringLiteral("Open &File"));
    m_open->setclick([this] { openfile(); });
    m_location = new cmdopen(this);
    m_location->setObjectName(QStringLiteral("cmdOpenLocation"));
    m_location->setText(QStringLiteral("Open File &Location"));
    m_location->setclick([this] { openlocation(); });

    auto* buttons = new QHBoxLayout;
    for (cmdbase* b : {m_add, m_delete, m_open, m_location})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

pagsongfiles::~pagsongfiles() = default;

// Returns 0 when there is no song to speak of: no cursor, or one past its last row. songcommitted
// relies on this value.
qint64 pagsongfiles::songkey() const
{
    Cursor* songs = workspaceOf(this).cursor(kSongs);
    return songs && !songs->eof() ? songs->value("pksongid").toLongLong() : 0;
}

// A key alone is not enough: a row the cursor still reports as added does not count, and addfile
// then asks for a save first.
bool pagsongfiles::songcommitted() const
{
    Cursor* songs = workspaceOf(this).cursor(kSongs);
    return songs && !songs->eof() && songkey() != 0 && !songs->isAdded();
}

void pagsongfiles::activate()
{
    Cursor* attach = workspaceOf(this).cursor(kAttach);
    if (!attach)
        return;
    const qint64 key = songkey();
    // The filter holds a copy of the key, so it stays with this song even when the songs cursor
    // moves on.
    attach->setFilter([key](const RowRef& r) { return r.value("fksongid").toLongLong() == key; });
    attach->first();
    // The grid is tied to the table on the first visit only; later visits just refresh it.
    if (m_grid->recordsource().isEmpty())
        m_grid->setrecordsource(kAttach);
    m_grid->setgrid();
    m_grid->refresh();
}

void pagsongfiles::release()
{
    if (Cursor* attach = workspaceOf(this).cursor(kAttach))
        attach->setFilter({});
}

QString pagsongfiles::linkedpath(const QString& chosen)
{
    const QString folder = g().attachpath;
    // A file directly in the attachments folder is linked where it lies, without a question. One
    // in a subfolder is still asked about, since whole folder paths are compared.
    if (samefolder(QFileInfo(chosen).absolutePath(), folder))
        return chosen;
    switch (messagebox(QString::fromLatin1(kCopyToAttachmentsText), QString(), MsgIcon::Information,
                       MsgButtons::YesNoCancel)) {
    case MsgResult::Yes: break;
    case MsgResult::No: return chosen;
    // The empty path tells addfile to end without adding a row.
    default: return {};
    }
    // The name has to be free, because QFile::copy does not overwrite an existing file.
    const QString target = attachtarget(folder, chosen);
    notice(QString::fromLatin1(kCopyingFileText));
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(chosen, target) || !QFileInfo::exists(target)) {
        messagebox(QStringLiteral("The file could not be copied to ") + QDir::toNativeSeparators(target)
                       + QStringLiteral("."),
                   QString::fromLatin1(kCopyFailedTitle), MsgIcon::Stop);
        return {};
    }
    return target;
}

void pagsongfiles::addfile()
{
    if (!songcommitted()) {
        if (messagebox(QString::fromLatin1(kSaveBeforeAttachText), QString::fromLatin1(kSaveBeforeAttachTitle),
                       MsgIcon::Question, MsgButtons::YesNo)
            != MsgResult::Yes)
            return;
        // The add ends here when no save function was set or the save fails. The song's key is
        // read only later, at the append, so it is the one the song has after saving.
        if (!m_savesong || !m_savesong())
            return;
    }
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QString::fromLatin1(kAttachTitle);
    request.caption = QStringLiteral("Attach");
    request.label = QStringLiteral("Filename:");
    if (!g().attachpath.isEmpty() && QFileInfo(g().attachpath).isDir())
        request.directory = g().attachpath;
    const QString chosen = dialogs().file(request);
    if (chosen.isEmpty() || !QFileInfo(chosen).isFile())
        return;
    const QString linked = linkedpath(chosen);
    if (linked.isEmpty())
        return;
    Cursor* attach = workspaceOf(this).cursor(kAttach);
    if (!attach)
        return;
    attach->append({{QStringLiteral("fksongid"), songkey()}, {QStringLiteral("attach_txt"), linked}});
    // activate leaves the cursor on the song's first row, so the move to the last one must follow
    // it, and the grid is refreshed again to show that.
    activate();
    attach->last();
    m_grid->refresh();
}

QString pagsongfiles::selectedpath() const
{
    Cursor* attach = workspaceOf(this).cursor(kAttach);
    if (!attach || attach->eof() || attach->visibleCount() == 0)
        return {};
    return attach->value("attach_txt").toString();
}

void pagsongfiles::deletefile()
{
    Cursor* attach = workspaceOf(this).cursor(kAttach);
    // selectedpath is also empty when there is no cursor, so attach can be used without a further
    // check below.
    if (selectedpath().isEmpty())
        return;
    if (messagebox(QStringLiteral("Delete the selected record?"), QStringLiteral("Confirm Deletion"),
                   MsgIcon::Question, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    // The place is noted before the row goes. Deleting at 0 of three rows selects the new row 0;
    // deleting at 2 leaves two rows, and qMin(2, 1) selects the new last one.
    const int at = attach->visiblePosition();
    attach->deleteRow();
    const int left = attach->visibleCount();
    if (left > 0)
        attach->goVisible(qMin(at, left - 1));
    m_grid->refresh();
}

void pagsongfiles::openfile()
{
    const QString path = selectedpath();
    if (!path.isEmpty())
        ShellExec(path);
}

void pagsongfiles::openlocation()
{
    const QString path = selectedpath();
    if (!path.isEmpty())
        showinfolder(path);
}

} // namespace gw
