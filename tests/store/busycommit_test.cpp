// A save while another process reads the database past the busy time-out: in rollback-journal
// mode COMMIT must wait for the reader, and the error routine's Retry runs it again inside the
// engine until it is stored. On a server the reader holds the rows with a share lock, which the
// save's read-back for update has to wait out the same way.

#include "backendfixture.h"
#include "storetest.h"

#include "core/errors.h"
#include "core/scripteddialogs.h"
#include "store/engine/buffering.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QProcess>

namespace {

using storetest::column;
using storetest::sql;

using BusyCommit = storetest::BackendTest;

TEST_P(BusyCommit, AReaderHoldingTheDatabaseIsWaitedOutAndTheSaveIsStored)
{
    gw::ScopedScriptedDialogs dialogs;
    // The rollback journal, as on a network share: a writer's COMMIT waits for every reader.
    if (!onServer()) {
        QSqlQuery q(gw::database());
        ASSERT_TRUE(q.exec("PRAGMA journal_mode = DELETE") && q.next());
        ASSERT_EQ(q.value(0).toString(), "delete");
    }
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'Old')");
    gw::Workspace ws;
    ASSERT_TRUE(gw::usetable(ws, "tblSongs"));
    gw::setbuff(ws, 5);
    gw::Cursor* songs = ws.cursor("tblSongs");
    songs->first();
    songs->setValue("songtitle", "New");

    QProcess reader;
    QStringList args{gw::g().datapath, "hold-read", "1500"};
    if (onServer())
        args = QStringList{"--database", settingText} + args;
    reader.start(gwtest::binDir() + "/store_peer", args);
    ASSERT_TRUE(reader.waitForReadyRead(30000));
    ASSERT_EQ(reader.readAllStandardOutput().trimmed(), "holding");

    gw::setBusyTimeout(100);
    std::vector<int> raised;
    gw::setErrorRoutine([&](const gw::ErrorInfo& e) {
        raised.push_back(e.number);
        return e.number == gw::err::FileInUse ? gw::ErrorAction::Retry : gw::ErrorAction::Continue;
    });
    const bool saved = gw::zorvupdate(ws, 0);
    gw::setErrorRoutine({});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0);

    EXPECT_TRUE(saved);
    ASSERT_FALSE(raised.empty()) << "the reader held the database past the busy time-out";
    for (int number : raised)
        EXPECT_EQ(number, gw::err::FileInUse);
    EXPECT_FALSE(songs->hasPendingChanges());
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs"), QStringList{"New"});
    if (!onServer()) {
        EXPECT_EQ(column("PRAGMA integrity_check"), QStringList{"ok"});
    }
}

GW_ON_BOTH_BACKENDS(BusyCommit);

} // namespace
