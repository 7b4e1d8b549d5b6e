/*
 * Shows the files linked to the songs of the displayed set list, keeps the set list's media
 * folder, and opens files or copies them into that folder. On arrival enterpage takes the folder
 * from tblSetlists, has the window refill the running order, loads curAttach for the songs in it
 * and derives the file types from the result; each step needs the one before. The grid shows
 * curAttach, and its current row is the file that the open buttons act on. A changed folder is a
 * pending edit of the tblSetlists row, saved or reverted with it. m_taken holds the folder last
 * accepted.
 */
#include "setlists/setmediapage.h"

#include "core/dialogs.h"
#include "libs/doform.h"
#include "libs/filelib.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/gigkit.h"
#include "libs/txtpickname.h"
#include "libs/showinfolder.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "shell/inimgr.h"
#include "store/engine/cursor.h"
#include "store/shellexec.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace gw {

namespace {

// rebuildfiles refills this cursor but does not create it: it must already be in the workspace, or
// the page has no rows to show.
const QString kFiles = QStringLiteral("curAttach");
const QString kSongIds = QStringLiteral("curSongIds");
const QString kSection = QStringLiteral("GIGWRIGHT");
const QString kLastMediaPath = QStringLiteral("LASTMEDIAPATH");
const QString kAllFiles = QStringLiteral("*.* (All Files)");
// These two texts are names that tie a grid column to the function registered for it in build; the
// text itself is not worked out here. The column list is separated by commas, so neither may
// contain one.
const QString kFileName = QStringLiteral("justfname(attach_txt)");
const QString kFileFolder = QStringLiteral("justpath(attach_txt)");

std::filesystem::path fspath(const QString& path)
{
    return std::filesystem::path(path.toStdString());
}

QString errortext(const std::error_code& error)
{
    // The system's message comes as bytes in the local encoding, hence the conversion.
    return QString::fromLocal8Bit(error.message().c_str());
}

void showerror(const QString& text)
{
    messagebox(QStringLiteral("Error: ") + text, QStringLiteral("Error"), MsgIcon::Stop);
}

} // namespace

// Gives the part after the last dot, at most four characters, in its own case and without the dot:
// "/a/Song.flac" gives "flac", "/a/x.tar.gz" gives "gz", "/a/pic.jpeg2" gives "jpeg". A name
// without a dot gives an empty text.
QString fileextension(const QString& path)
{
    return QFileInfo(path.trimmed()).suffix().left(4);
}

SetMediaPage* SetMediaPage::add(frmsetlist* window, pgfgen* pages)
{
    auto* page = pages->addpage<SetMediaPage>(QStringLiteral("Linked Files"));
    page->m_window = window;
    page->setObjectName(QStringLiteral("Pggen4"));
    page->setcalias(QStringLiteral("tblSetlists"));
    page->setledittab(true);
    page->build();
    return page;
}

void SetMediaPage::build()
{
    auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new lblgkbase;
        l->setText(text);
        l->setBuddy(buddy);
        buddy->setAccessibleName(text);
        return l;
    };

    m_picker = new filelib::get_path;
    m_picker->setObjectName(QStringLiteral("Get_path1"));
    // Typing stores the text as it is; the folder is set (and checked) when the user leaves the box.
    m_picker->txtFile_Name()->setMaxLength(1024);
    // Compared with the folder last taken, so that leaving the box unchanged does not ask again
    // about a folder that is missing. The check answers true even when the folder was refused:
    // setmediafolder has then put the former one back, and the user is not held in the box.
    m_picker->txtFile_Name()->setCheck([this] {
        if (m_picker->path_name() != m_taken.trimmed())
            setmediafolder(m_picker->path_name());
        return true;
    });
    m_picker->setbrowseclick([this] { browsefolder(); });
    m_picker->Command1()->setToolTip(QStringLiteral("Choose the Media Folder for this Setlist"));

    m_ext = new cbogkbase;
    m_ext->setObjectName(QStringLiteral("cboExt"));
    m_ext->addItem(kAllFiles);
    // The signal comes from the user's choice, so refilling the box in filltypes does not filter
    // the grid.
    connect(m_ext, &QComboBox::activated, this, [this](int index) { applyfilter(index); });

    m_grid = new gengrid;
    m_grid->setObjectName(QStringLiteral("Gengrid1"));
    m_grid->setAccessibleName(QStringLiteral("Linked Files"));
    m_grid->setcolumncount(2);
    m_grid->setexpression(kFileName, [](const RowRef& r) {
        return QVariant(QFileInfo(r.value("attach_txt").toString().trimmed()).fileName().trimmed());
    });
    // Keeps the final slash: "/a/b/c.mp3" gives "/a/b/". A path without a slash has no folder to
    // show.
    m_grid->setexpression(kFileFolder, [](const RowRef& r) {
        const QString path = r.value("attach_txt").toString().trimmed();
        const int cut = path.lastIndexOf(QLatin1Char('/'));
        return QVariant(cut < 0 ? QString() : path.left(cut + 1).trimmed());
    });
    m_grid->setcheaderstr(QStringLiteral("File Name,File Location"));
    m_grid->setcctrlsourcestr(kFileName + QLatin1Char(',') + kFileFolder);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setdblclick([this] { openfile(); });

    auto button = [](cmdbase* b, const char* name, const QString& caption, std::function<void()> click) {
        b->setObjectName(QString::fromLatin1(name));
        if (!caption.isEmpty())
            b->setText(caption);
        b->setclick(std::move(click));
        return b;
    };
    auto* open = button(new cmdopen, "Cmdopen1", QStringLiteral("Open File"), [this] { openfile(); });
    auto* location = button(new cmdbase, "Cmdopen2", QStringLiteral("Open File Location"), [this] { openfilelocation(); });
    auto* folder = button(new cmdbase, "Cmdopen3", QStringLiteral("Open Folder"), [this] { openfolder(); });
    auto* copy = button(new cmdbase, "cmdCopy", QStringLiteral("Copy to Media Folder"), [this] { copytomediafolder(); });
    auto* playlist = button(new cmdappgo, "cmdPlaylist", QStringLiteral("Open Playlist in Media Player"),
                            [this] { openplaylist(); });
    // Saves the whole set list through the window, with its checks and its running order, not just
    // the folder.
    auto* save = button(new cmdsave, "Cmdsave1", {}, [this] {
        if (m_window)
            m_window->dosave();
    });
    save->setToolTip(QStringLiteral("Save the displayed Setlist"));
    auto* undobutton = button(new cmdundo, "Cmdundo1", {}, [this] { undo(); });
    undobutton->setToolTip(QStringLiteral("Discard any un-saved changes"));

    auto* fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("Media Folder for this Setlist:"), m_picker->txtFile_Name()), 0, 0);
    fields->addWidget(m_picker, 0, 1);
    fields->addWidget(folder, 0, 2);
    fields->addWidget(label(QStringLiteral("Display files of type:"), m_ext), 1, 0);
    auto* types = new QHBoxLayout;
    types->addWidget(m_ext);
    types->addStretch(1);
    fields->addLayout(types, 1, 1, 1, 2);
    fields->setColumnStretch(1, 1);
    m_ext->setMinimumContentsLength(16);

    auto* buttons = new QHBoxLayout;
    for (cmdbase* b : {open, location, copy, playlist})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(undobutton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Set last, when the columns and both of their functions are in place.
    m_grid->setrecordsource(kFiles);
}

// True when the window could put tblSetlists on the displayed set list. Ask this before media_val
// is read or written or the row is reverted, as those work on the current row.
bool SetMediaPage::positionset()
{
    return m_window && m_window->positiondisplayedset();
}

void SetMediaPage::Activate()
{
    // Fills the page on arrival from another one. Activating it while it is already number 4 keeps
    // the chosen file type and the current file.
    if (m_window && m_window->nactivepage() != 4) {
        enterpage();
        m_window->setnactivepage(4);
    }
    pggen::Activate();
}

void SetMediaPage::enterpage()
{
    if (!m_window)
        return;
    Workspace& ws = m_window->workspace();
    // The set list's own folder, checked as a folder the user sets; it stays shown when missing.
    QString stored;
    if (positionset())
        stored = ws.cursor(QStringLiteral("tblSetlists"))->value(QStringLiteral("media_val")).toString();
    // Forgets the folder of the set list shown before, so that it cannot serve as the one to fall
    // back on.
    m_taken.clear();
    setmediafolder(stored, true);

    // rebuildfiles takes its songs from the list on the screen, so that list has to be filled
    // first; filltypes in turn needs the myext values that rebuildfiles writes.
    m_window->getsetsongs();
    rebuildfiles();
    filltypes();
    if (Cursor* files = ws.cursor(kFiles))
        files->first();
    m_grid->setgrid();
    m_window->refreshform();
}

void SetMediaPage::rebuildfiles()
{
    Workspace& ws = m_window->workspace();
    // curSongIds: the song keys of the running order on the screen, one row per entry.
    Cursor* ids = ws.cursor(kSongIds);
    // Made once and then emptied and refilled on later visits. The selected alias is put back
    // after the cursor is created.
    if (!ids) {
        CursorField key;
        key.name = QStringLiteral("pksongid");
        key.type = FieldType::Integer;
        const QString selected = ws.selectedAlias();
        ids = ws.createCursor(kSongIds, {key});
        if (!selected.isEmpty())
            ws.select(selected);
    }
    QSet<qint64> shown;
    if (ids) {
        // Backwards, because deleting a row shifts those after it.
        for (int i = ids->visibleCount() - 1; i >= 0; --i)
            if (ids->goVisible(i))
                ids->deleteRow();
        const moverlist::lstbase* order = m_window->mover()->lstDestination();
        std::vector<QVariantList> rows;
        for (int r = 0; r < order->rowcount(); ++r) {
            const qint64 song = order->value(r, 2).toLongLong();
            // A song played twice gives two rows here but is in the set once, which is enough for
            // the test below.
            rows.push_back({song});
            shown.insert(song);
        }
        ids->appendRows(rows);
    }

    Cursor* files = ws.cursor(kFiles);
    if (!files)
        return;
    // A file type chosen earlier would hide rows from the loop below, and they would keep neither
    // the right songs nor an extension.
    files->setFilter({});
    if (!safeselect(ws, QStringLiteral("setmedia_attach"), {{QStringLiteral("set"), m_window->displayedsetid()}}, kFiles))
        return;
    // Fetched again, since the query may have replaced the cursor behind the alias.
    files = ws.cursor(kFiles);
    const QSignalBlocker block(files);
    for (int i = files->visibleCount() - 1; i >= 0; --i) {
        if (!files->goVisible(i))
            continue;
        // The query goes by the set list, but the running order on the screen decides: files of
        // songs not in it are dropped. The rest get their extension, which filltypes and
        // applyfilter read.
        if (!shown.contains(files->value(QStringLiteral("fksongid")).toLongLong()))
            files->deleteRow();
        else
            files->setValue(QStringLiteral("myext"), fileextension(files->value(QStringLiteral("attach_txt")).toString()));
    }
    files->first();
}

void SetMediaPage::filltypes()
{
    QStringList types;
    QSet<QString> seen;
    if (Cursor* files = m_window->workspace().cursor(kFiles)) {
        for (int i = 0, n = files->visibleCount(); i < n; ++i) {
            const QString ext = files->visibleRow(i).value("myext").toString();
            // Each extension is listed once. Files without one share an entry shown as "*.".
            if (!seen.contains(ext)) {
                seen.insert(ext);
                types << ext;
            }
        }
    }
    // Ascending by character code: extensions that differ in case are entries of their own.
    std::sort(types.begin(), types.end(), [](const QString& a, const QString& b) { return a < b; });
    // Holds the bare extensions in the order of the box, where entry 0 is all files: entry n
    // stands for m_types[n - 1]. The two must be filled together.
    m_types = types;
    const QSignalBlocker block(m_ext);
    m_ext->clear();
    m_ext->addItem(kAllFiles);
    for (const QString& ext : types)
        m_ext->addItem(QStringLiteral("*.") + ext);
    m_ext->setCurrentIndex(0);
}

void SetMediaPage::applyfilter(int entry)
{
    Cursor* files = m_window ? m_window->workspace().cursor(kFiles) : nullptr;
    if (!files)
        return;
    // Entry 0 and entries beyond the list show all files. With "mp3" and "wav" listed, entry 2
    // picks m_types[1], so "wav".
    if (entry <= 0 || entry > m_types.size()) {
        files->setFilter({});
    } else {
        const QString ext = m_types.at(entry - 1);
        // The extension is captured by value because the filter is used long after this method has
        // returned.
        files->setFilter([ext](const RowRef& r) { return r.value("myext").toString() == ext; });
    }
    if (m_ext->currentIndex() != entry) {
        const QSignalBlocker block(m_ext);
        m_ext->setCurrentIndex(std::max(0, entry));
    }
    // The row that was current may be hidden now, so the first one shown becomes current.
    files->first();
    m_grid->setgrid();
    m_window->refreshform();
}

bool SetMediaPage::setmediafolder(const QString& folder, bool entering)
{
    const QString value = folder.trimmed();
    // An empty folder passes without a question: it means that the set list has none.
    if (!value.isEmpty() && !QFileInfo(value).isDir()) {
        if (messagebox(QStringLiteral("Directory does not exist--do you want to create it?"),
                       QStringLiteral("Create Directory?"), MsgIcon::Question, MsgButtons::YesNo)
            == MsgResult::Yes) {
            std::error_code error;
            std::filesystem::create_directories(fspath(value), error);
            if (error)
                showerror(errortext(error));
        }
        // Looks at the disk again instead of going by the answer, which covers both a No and a
        // creation that failed. On entering the page a missing folder is kept, so that the stored
        // value is still shown.
        if (!QFileInfo(value).isDir() && !entering) {
            // Not taken: the picker shows the folder it had.
            m_picker->storePath(m_taken);
            m_picker->refresh();
            return false;
        }
    }
    m_picker->storePath(value);
    m_taken = value;
    m_picker->refresh();
    Cursor* sets = m_window ? m_window->workspace().cursor(QStringLiteral("tblSetlists")) : nullptr;
    // Written only when it differs from the stored value, so that merely visiting the page leaves
    // no pending edit. positionset comes first, as the comparison reads the current row.
    if (sets && positionset()
        && value.compare(sets->value(QStringLiteral("media_val")).toString().trimmed(), Qt::CaseInsensitive) != 0)
        sets->setValue(QStringLiteral("media_val"), value);
    return true;
}

void SetMediaPage::browsefolder()
{
    FileRequest request;
    request.kind = FileDialogKind::Folder;
    request.title = QStringLiteral("Please select a folder");
    request.label = QStringLiteral("Folder Name");
    // The dialog starts at the folder in the box, else at the one last copied to, else at the
    // current directory.
    request.directory = m_picker->path_name();
    if (request.directory.isEmpty() && oini())
        request.directory = oini()->GetValue(kSection, kLastMediaPath).trimmed();
    if (request.directory.isEmpty())
        request.directory = QDir::currentPath();
    const QString chosen = dialogs().file(request);
    // Cancelling the dialog changes nothing.
    if (chosen.isEmpty())
        return;
    setmediafolder(chosen);
    m_window->refreshform();
}

QString SetMediaPage::currentfile() const
{
    // Empty when there is no current row; the callers then do nothing.
    Cursor* files = m_window ? m_window->workspace().cursor(kFiles) : nullptr;
    if (!files || files->eof())
        return {};
    return files->value(QStringLiteral("attach_txt")).toString().trimmed();
}

void SetMediaPage::openfile()
{
    const QString file = currentfile();
    if (!file.isEmpty())
        ShellExec(file);
}

void SetMediaPage::openfilelocation()
{
    const QString file = currentfile();
    if (!file.isEmpty())
        showinfolder(file);
}

void SetMediaPage::openfolder()
{
    const QString folder = m_picker->path_name();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // Made absolute, as the folder may have been typed relative to the current directory.
    showinfolder(QFileInfo(folder).absoluteFilePath());
}

void SetMediaPage::copytomediafolder()
{
    const QString folder = m_picker->path_name();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        messagebox(QStringLiteral("The specified Media Folder does not exist."),
                   QStringLiteral("Directory Does Not Exist"), MsgIcon::Exclamation);
        return;
    }
    // The final slash is needed because the file name is joined on directly: "/gigs/" and "a.mp3"
    // give "/gigs/a.mp3".
    const QString target = QDir(folder).absolutePath() + QLatin1Char('/');
    Workspace& ws = m_window->workspace();
    Cursor* files = ws.cursor(kFiles);
    if (!files)
        return;
    // The loop moves the current row, which is also the grid's; it is put back afterwards.
    const qint64 remembered = files->recno();
    // Goes over the visible rows, so a chosen file type also limits what is copied.
    for (int i = 0, n = files->visibleCount(); i < n; ++i) {
        files->goVisible(i);
        const QString path = files->value(QStringLiteral("attach_txt")).toString().trimmed();
        const QFileInfo source(path);
        if (path.isEmpty() || !source.isFile())
            continue;  // a file that has gone is left out without a word
        notice(QStringLiteral("Copying file ") + path + QStringLiteral(" - please wait a moment..."));
        const std::filesystem::path to = fspath(target + source.fileName());
        std::error_code error;
        // A file already in the media folder is replaced; a file that is itself in the media
        // folder stays as it is.
        if (std::filesystem::exists(to, error) && std::filesystem::equivalent(fspath(path), to, error))
            continue;
        // Drops whatever the two tests above may have left, so that the code checked below is the
        // copy's own.
        error.clear();
        std::filesystem::copy_file(fspath(path), to, std::filesystem::copy_options::overwrite_existing, error);
        // The first failure ends the run. Files copied before it stay in the folder.
        if (error) {
            showerror(errortext(error));
            break;
        }
    }
    GoRec(ws, remembered, kFiles);
    // Remembered as the starting point for browsefolder, even when the copying stopped early.
    if (IniMgr* ini = oini())
        ini->SetValue(kSection, kLastMediaPath, folder);
    m_grid->refresh();
}

void SetMediaPage::openplaylist()
{
    if (!m_window)
        return;
    openform(QString::fromLatin1(kMediaPlayerWindow), m_window);
    m_window->refreshform();
}

void SetMediaPage::undo()
{
    if (Cursor* sets = m_window ? m_window->workspace().cursor(QStringLiteral("tblSetlists")) : nullptr;
        sets && positionset())
        sets->revertRow();
    // Reads the folder back from the reverted row and fills the page anew, which also resets the
    // file type to all files.
    enterpage();
}

} // namespace gw
