/*
 * Holds the menu's export and import of the song list: the questions and boxes around work done
 * elsewhere. Each routine asks for a file, runs the work under a SongListProgress, ends that
 * display and then shows one closing box. The import has two stretches of work, staging and
 * storing, with a preview and a question between them. Results reach the user through the boxes
 * alone, as neither routine returns anything.
 */
#include "songs/songlistroutines.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "shell/gkmenucommands.h"
#include "songs/frmimportpreview.h"
#include "songs/songlistexport.h"
#include "songs/songlistimport.h"
#include "songs/songlistprogress.h"

#include <QApplication>
#include <QFileInfo>

namespace gw {

using namespace songlisttext;

namespace {

QString L(const char* text)
{
    return QString::fromUtf8(text);
}

// Empty until setSongListPreview fills it, and an empty hook means that the real preview window is
// shown.
SongListPreview& previewHook()
{
    static SongListPreview hook;
    return hook;
}

// The dialog both routines open: .csv files, "Filename:", "OK".
QString askFile(FileDialogKind kind, const char* title)
{
    FileRequest request;
    request.kind = kind;
    request.title = L(title);
    request.caption = QStringLiteral("OK");
    request.label = QStringLiteral("Filename:");
    request.filters = {QStringLiteral("CSV files (*.csv)")};
    // The export asks its own question about a file that is there already.
    request.confirmOverwrite = false;
    // A cancelled dialog and a name made of blanks both end up empty, so noFileName handles them
    // alike.
    return dialogs().file(request).trimmed();
}

// Tells the user itself when it returns true, so the caller has only to leave.
bool noFileName(const QString& path)
{
    if (!path.isEmpty())
        return false;
    messagebox(L(kNoFileText), L(kNoFileTitle), MsgIcon::Exclamation, MsgButtons::Ok);
    return true;
}

} // namespace

QString overwriteText(const QString& path)
{
    return QStringLiteral("The file ") + path + QStringLiteral(" already exists--do you want to overwrite it?");
}

QString exportDoneText(const QString& path)
{
    return QStringLiteral("The Song List has been exported to ") + path + QStringLiteral(".");
}

void setSongListPreview(SongListPreview preview)
{
    previewHook() = std::move(preview);
}

// exec() returns only when the window is closed, so the question whether to continue comes after
// the user has seen the rows.
void showImportPreview(std::vector<SongListRow> rows, const QString& path)
{
    frmimportpreview window(std::move(rows), path, QApplication::activeWindow());
    window.exec();
}

void exportsonglist()
{
    QString path = askFile(FileDialogKind::Save, kExportFileTitle);
    if (noFileName(path))
        return;
    // Done before the check for an existing file, so that the question is about the file really
    // written: for "songs.txt" it asks about "songs.csv".
    path = forceCsvExtension(path);
    if (QFileInfo::exists(path)
        && messagebox(overwriteText(path), L(kOverwriteTitle), MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    // fn() returns a callback that points back to this object, so the object has to live until the
    // writing returns.
    SongListProgress progress(L(kExportProgressText), L(kExportProgressTitle), songListProgressDelay());
    const SongListWriteOutcome out = writeSongListFile(path, progress.fn());
    progress.finish();
    // Tested before ok, because a cancelled export is not ok either and has no message to show.
    if (out.cancelled) {
        messagebox(L(kCancelledExportText), L(kCancelledTitle), MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    if (!out.ok) {
        messagebox(out.message, L(kExportFailedTitle), MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    messagebox(exportDoneText(path), L(kExportDoneTitle), MsgIcon::Information, MsgButtons::Ok);
}

void importsonglist()
{
    const QString path = askFile(FileDialogKind::Open, kImportFileTitle);
    if (noFileName(path))
        return;
    // Declared outside the block because the preview reads from it and the later storing uses the
    // same rows.
    SongListStaging staging;
    {
        // Lives only for the reading. The storing gets a new object, so time spent in the preview
        // does not count towards its delay.
        SongListProgress progress(L(kImportProgressText), L(kImportProgressTitle), songListProgressDelay());
        const SongListReadOutcome read = stageSongListFile(path, staging, progress.fn());
        progress.finish();
        if (read.cancelled) {
            messagebox(L(kCancelledImportText), L(kCancelledTitle), MsgIcon::Information, MsgButtons::Ok);
            return;
        }
        if (!read.ok) {
            messagebox(read.message, importFailedTitle(), MsgIcon::Stop, MsgButtons::Ok);
            return;
        }
    }
    messagebox(L(kPreviewText), L(kPreviewTitle), MsgIcon::Information, MsgButtons::Ok);
    QString error;
    // The preview receives rows of its own in memory. The storing works from the staging table, so
    // nothing done to these rows changes what is stored.
    std::vector<SongListRow> rows = staging.rows(&error);
    if (previewHook())
        previewHook()(std::move(rows), path);
    else
        showImportPreview(std::move(rows), path);
    // Up to here only staged rows exist. Any answer but Yes ends the import without a further box
    // and adds no songs.
    if (messagebox(L(kContinueText), L(kContinueTitle), MsgIcon::Question, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    SongListProgress progress(L(kImportProgressText), L(kImportProgressTitle), songListProgressDelay());
    const SongListStoreOutcome stored = storeStagedSongs(staging, progress.fn());
    progress.finish();
    // A failure to draw keys arrives here too, since storeStagedSongs reports it as cancelled and
    // without a message.
    if (stored.cancelled) {
        messagebox(L(kCancelledImportText), L(kCancelledTitle), MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    if (!stored.ok) {
        messagebox(stored.message, importFailedTitle(), MsgIcon::Stop, MsgButtons::Ok);
        return;
    }
    messagebox(L(kImportDoneText), L(kImportDoneTitle), MsgIcon::Information, MsgButtons::Ok);
}

// Hands both routines to the menu by name, each wrapped in a callback without arguments.
void registerSongListRoutines()
{
    registerMenuRoutine(QStringLiteral("exportsonglist"), [] { exportsonglist(); });
    registerMenuRoutine(QStringLiteral("importsonglist"), [] { importsonglist(); });
}

} // namespace gw
