#include "shell/makedbbackup.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/globals.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "shell/shutdown.h"
#include "store/database.h"
#include "store/library.h"
#include "store/openfailure.h"

#include <QObject>

namespace gw {

void makedbbackup()
{
    // The backup program copies the database file; a library on a server has no file here, and
    // copying gigwright.db instead would back up something that is not the library.
    if (librarySetting().onServer()) {
        messagebox(QObject::tr("The library is on a database server. Backup of a server library is not "
                               "available in Gigwright yet: back it up with the server's own dump tools."),
                   QObject::tr("Backup Database"), MsgIcon::Information, MsgButtons::Ok);
        return;
    }

    auto& gl = g();
    // Closing the last set list window must not end the program while the backup runs.
    const bool previous = gl.plNoClear;
    gl.plNoClear = true;

    // Each window closes as usual: a set list window stores its settings and drops its unsaved
    // edits without asking.
    closeallforms();
    closeDatabase();

    runtool(QStringLiteral("safecopy"), QObject::tr("backup program"), {}, true, QObject::tr("Backup Database"));

    QString error;
    if (!openLibrary(&error))
        raiseError(openFailureError(lastOpenFailure(), QStringLiteral("OPEN DATABASE gigwright SHARED"),
                                    QStringLiteral("makedbbackup")));
    if (MainWindow* frame = mainWindow())
        frame->openSubWindow(QStringLiteral("frmsetlist"));
    gl.plNoClear = previous;
}

void registerBackupRoutine()
{
    registerMenuRoutine(QStringLiteral("makedbbackup"), makedbbackup);
}

} // namespace gw
