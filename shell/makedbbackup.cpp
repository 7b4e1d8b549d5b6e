#include "shell/makedbbackup.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/globals.h"
#include "shell/gkmenucommands.h"
#include "shell/mainwindow.h"
#include "shell/shutdown.h"
#include "store/connection/database.h"
#include "store/connection/library.h"
#include "store/connection/openfailure.h"

#include <QObject>

namespace gw {

void makedbbackup()
{
    // The backup program copies gigwright.db, or dumps the library on a server with the server's
    // own tools (it reads which from the settings); either way this program lets go of the library
    // first, so that its own use of it does not count as another user's.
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
