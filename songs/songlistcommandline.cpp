/*
 * Runs a song list export or import from a command line switch and turns the result into an exit
 * status. songListCommandLine recognises the switch, puts a dialog object in place that writes to
 * standard error, opens the working folder's data, and then calls exportTo or importFrom. Both
 * hand a ProgressLines object to the shared export and import code as its progress callback.
 * Afterwards the database is closed, the settings are dropped and the earlier dialogs are put
 * back, whether or not the work succeeded.
 */
#include "songs/songlistcommandline.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "shell/inimgr.h"
#include "shell/inistuff.h"
#include "songs/songlistexport.h"
#include "songs/songlistimport.h"
#include "store/connection/database.h"
#include "store/connection/databasesetting.h"
#include "store/connection/library.h"
#include "store/schema/schema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <memory>

namespace gw {

namespace {

// Converts to the local 8-bit encoding a terminal expects, and flushes so that a script reading
// the stream gets each line as soon as it is said.
void say(const QString& text)
{
    std::fputs(text.toLocal8Bit().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Without windows, every box and notice of the routines becomes a line on standard error; a
// question takes its default button and a wait is never cancelled.
class StandardErrorDialogs : public Dialogs {
public:
    MsgResult message(const MessageRequest& request) override
    {
        say(request.title.isEmpty() ? request.text : request.title + QStringLiteral(": ") + request.text);
        return buttonResult(request.buttons, request.defaultButton);
    }
    void notice(const QString& text) override { say(text); }
    // There is nobody to choose a file, so the answer is the empty name, which the menu routines
    // take as no file chosen.
    QString file(const FileRequest&) override { return {}; }
    std::unique_ptr<Wait> wait(const QString& text, const QString& title) override
    {
        say(title + QStringLiteral(": ") + text);
        class NoCancel : public Wait {
        public:
            bool cancelled() override { return false; }
            void progress(int) override {}
        };
        return std::make_unique<NoCancel>();
    }
};

// A line at most every interval (milliseconds), and the last one.
class ProgressLines {
public:
    ProgressLines(const QString& what, qint64 total, int interval = 250)
        : m_what(what), m_total(total), m_interval(interval)
    {
        m_clock.start();
    }
    // The progress callback itself. It returns true on both paths, so it never asks the work to
    // stop. With the interval at 250, a line written at 10 ms sets m_next to 260, and calls before
    // then stay silent unless they reach the total. With an interval of 0 every call writes a
    // line.
    bool operator()(qint64 done)
    {
        // A total of 0 means the total is not known. No call then counts as the last one, and
        // lines come by the interval alone.
        const bool last = m_total > 0 && done >= m_total;
        if (!last && m_clock.elapsed() < m_next)
            return true;
        m_next = m_clock.elapsed() + m_interval;
        say(m_total > 0 ? QStringLiteral("%1: %2 of %3 songs").arg(m_what).arg(done).arg(m_total)
                        : QStringLiteral("%1: %2 songs").arg(m_what).arg(done));
        return true;
    }

private:
    QString m_what;
    qint64 m_total;
    int m_interval;
    QElapsedTimer m_clock;
    // The clock time in milliseconds before which an ordinary call stays silent. Starting at 0
    // lets the first call write at once.
    qint64 m_next = 0;
};

} // namespace

// The order of steps matters: the settings object and the section name come first because the
// DATABASE setting is read through them, and the library must be configured before it is opened. A
// failure leaves the earlier steps in place, so the caller has to close and reset after false as
// well as after true.
bool openWorkingFolderWithoutWindows()
{
    setOini(std::make_unique<IniMgr>(QStringLiteral("GIGWRIGHT.ini")));
    g().pcsec = QStringLiteral("GIGWRIGHT");
    if (!ini_stuff()) {
        say(QStringLiteral("gigwright: the folders of the working folder ") + workingFolder()
            + QStringLiteral(" could not be made."));
        return false;
    }
    QString error;
    // The library the DATABASE setting names, as the program's own start opens it: the file in
    // the data folder is not the library when the setting names a server.
    if (!configureLibrary(oini()->GetValue(g().pcsec, databaseSettingKey()), &error)) {
        say(QStringLiteral("gigwright: the DATABASE setting in GIGWRIGHT.INI cannot be used: ") + error);
        return false;
    }
    // Worked out before the opening, so that a failure message can say which database was meant:
    // the setting's text for a server, the file's path otherwise.
    const QString library = librarySetting().onServer() ? databaseSettingText(librarySetting()) : databasePath();
    // The structure is looked at only when the opening succeeded, and whichever step fails leaves
    // its reason in the same error string.
    if (!openLibrary(&error) || !ensureSchema(&error)) {
        say(QStringLiteral("gigwright: the database ") + library + QStringLiteral(" could not be opened: ") + error);
        return false;
    }
    return true;
}

namespace {

// The count taken beforehand serves only as the total of the progress lines. The number in the
// closing line is the one the writer counted row by row.
int exportTo(const QString& path)
{
    const qint64 total = songCount();
    ProgressLines lines(QStringLiteral("Exporting"), total);
    const SongListWriteOutcome out = writeSongListFile(path, [&](qint64 done) { return lines(done); });
    if (!out.ok) {
        say(QStringLiteral("gigwright: ") + out.message);
        return 1;
    }
    say(QStringLiteral("Exported %1 songs to %2.").arg(out.rows).arg(path));
    return 0;
}

// Works in two phases on one staging object, which therefore has to outlive both. Until
// storeStagedSongs runs, only staged rows exist, so a failed reading can return straight away.
// Unlike the menu's import, this shows no preview and asks no question between the phases.
int importFrom(const QString& path)
{
    SongListStaging staging;
    // The number of rows is unknown until the file has been read, hence the total of 0.
    ProgressLines reading(QStringLiteral("Reading"), 0);
    const SongListReadOutcome read = stageSongListFile(path, staging, [&](qint64 done) { return reading(done); });
    if (!read.ok) {
        say(QStringLiteral("gigwright: ") + read.message);
        return 1;
    }
    // Every chunk of the insert is told: a script sees the one write transaction advance.
    ProgressLines storing(QStringLiteral("Storing"), staging.count(), 0);
    const SongListStoreOutcome stored = storeStagedSongs(staging, [&](qint64 done) { return storing(done); });
    // storeStagedSongs returns without a message when it gets no keys, and the progress callback
    // here never cancels, so an empty message is reported as the missing keys.
    if (!stored.ok) {
        say(QStringLiteral("gigwright: ")
            + (stored.message.isEmpty() ? QStringLiteral("no keys could be drawn for the songs. Nothing has been imported.")
                                        : stored.message));
        return 1;
    }
    say(QStringLiteral("Imported %1 songs from %2.").arg(staging.count()).arg(path));
    return 0;
}

} // namespace

// Returns -1 before any application object is made, because a Qt program may hold only one at a
// time and the normal start needs to make its own.
int songListCommandLine(int argc, char** argv)
{
    if (argc < 2)
        return -1;
    const bool exporting = std::strcmp(argv[1], "--export-csv") == 0;
    const bool importing = std::strcmp(argv[1], "--import-csv") == 0;
    if (!exporting && !importing)
        return -1;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Gigwright"));
    const QStringList args = QCoreApplication::arguments();
    // Exactly the program, the switch and the file name are accepted. A missing, extra or empty
    // argument ends here, before the dialogs, settings or database are touched.
    if (args.size() != 3 || args.at(2).isEmpty()) {
        say(QStringLiteral("Usage: gigwright %1 FILE").arg(args.at(1)));
        return 1;
    }
    // A relative name is resolved against the current directory now, and messages then show the
    // full path. The extension stays as typed, whereas the menu's export forces csv.
    const QString path = QFileInfo(args.at(2)).absoluteFilePath();
    std::unique_ptr<Dialogs> previous = setDialogs(std::make_unique<StandardErrorDialogs>());
    const int code = openWorkingFolderWithoutWindows() ? (exporting ? exportTo(path) : importFrom(path)) : 1;
    // Also runs when the opening failed halfway. The staging object was local to importFrom, so it
    // is already gone when the database closes. The dialogs go back last, so a box raised during
    // the closing still becomes a line on standard error.
    closeDatabase();
    setOini(nullptr);
    setDialogs(std::move(previous));
    return code;
}

} // namespace gw
