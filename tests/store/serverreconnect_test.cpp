// A save on a server whose connection drops: between the load and the save, or in the middle of
// a many-row commit. The connection is made again and the whole save runs again, nothing of the
// broken transaction kept; a server that stays away is waited out through the error routine as
// a busy database is.

#include "backendfixture.h"
#include "storetest.h"

#include "core/errors.h"
#include "store/engine/cursor.h"
#include "store/postgres/serverdatabase.h"
#include "store/engine/workspace.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>

namespace {

using storetest::column;
using storetest::scalar;
using storetest::sql;

// A second connection to the same server, as its administrator would use it (to the server's
// own database, so that the library's database can be closed to connections).
class Administrator {
public:
    Administrator()
        : m_library(gw::database().databaseName())
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(gw::database(), kConnection);
        db.setDatabaseName(QStringLiteral("postgres"));
        EXPECT_TRUE(db.open()) << db.lastError().text();
    }
    ~Administrator()
    {
        QSqlDatabase::database(kConnection, false).close();
        QSqlDatabase::removeDatabase(kConnection);
    }
    // Ends the server process of the program's connection, as a restart of the server would.
    void endProgramsConnection(qint64 pid)
    {
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        ASSERT_TRUE(q.prepare("SELECT pg_terminate_backend(?)"));
        q.addBindValue(pid);
        ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text();
        ASSERT_TRUE(q.value(0).toBool()) << "the server ended the connection";
        // The server process is gone once it no longer shows in the activity list.
        for (int i = 0; i < 200; ++i) {
            QSqlQuery gone(QSqlDatabase::database(kConnection, false));
            gone.prepare("SELECT count(*) FROM pg_stat_activity WHERE pid = ?");
            gone.addBindValue(pid);
            if (gone.exec() && gone.next() && gone.value(0).toInt() == 0)
                return;
            QThread::msleep(10);
        }
        FAIL() << "the server process did not end";
    }
    // Lets connections to the database in or keeps them out.
    void allowConnections(bool allow)
    {
        QSqlQuery q(QSqlDatabase::database(kConnection, false));
        // The database's name is the tests' own, never data.
        ASSERT_TRUE(q.exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                               .arg(m_library, allow ? QStringLiteral("true") : QStringLiteral("false"))))
            << q.lastError().text();
    }

private:
    static constexpr const char* kConnection = "gwtest_administrator";
    QString m_library;
};

qint64 programsServerProcess()
{
    return scalar("SELECT pg_backend_pid()");
}

class ServerReconnect : public storetest::BackendTest {
protected:
    void TearDown() override
    {
        gw::setErrorRoutine({});
        storetest::BackendTest::TearDown();
    }
    gw::Workspace ws{"test"};
    std::vector<int> raised;
    void countErrors(gw::ErrorAction answer)
    {
        gw::setErrorRoutine([this, answer](const gw::ErrorInfo& e) {
            raised.push_back(e.number);
            return answer;
        });
    }
};

TEST_P(ServerReconnect, AConnectionEndedBetweenLoadAndSaveIsMadeAgainAndTheSaveStored)
{
    sql("INSERT INTO tblSongs (pksongid, songtitle) VALUES (1, 'Old'), (2, 'Other')");
    gw::Cursor* songs = ws.openTable("tblSongs");
    ASSERT_NE(songs, nullptr);
    songs->setBufferMode(5);
    songs->first();
    songs->setValue("songtitle", "New");
    Administrator admin;
    ASSERT_NO_FATAL_FAILURE(admin.endProgramsConnection(programsServerProcess()));

    countErrors(gw::ErrorAction::Continue);
    const gw::CommitResult r = songs->commit();
    EXPECT_TRUE(r.ok) << (r.failures.isEmpty() ? QString() : r.failures[0].message);
    EXPECT_TRUE(raised.empty()) << "one drop is mended without asking";
    EXPECT_FALSE(songs->hasPendingChanges());
    EXPECT_EQ(column("SELECT songtitle FROM tblSongs ORDER BY pksongid"), (QStringList{"New", "Other"}));
}

TEST_P(ServerReconnect, AConnectionEndedInTheMiddleOfACommitStoresEveryRowOnce)
{
    gw::Cursor* songs = ws.openTable("tblSongs");
    ASSERT_NE(songs, nullptr);
    songs->setBufferMode(5);
    constexpr int kRows = 1000;
    for (int i = 1; i <= kRows; ++i)
        ASSERT_TRUE(songs->append({{"pksongid", i}, {"songtitle", QStringLiteral("Song %1").arg(i)}}));
    Administrator admin;
    const qint64 pid = programsServerProcess();
    bool ended = false;
    songs->setCommitProgress([&](int done, int) {
        if (done == kRows / 2 && !ended) {
            ended = true;
            admin.endProgramsConnection(pid);
        }
    });
    countErrors(gw::ErrorAction::Continue);
    const gw::CommitResult r = songs->commit();
    ASSERT_TRUE(ended);
    EXPECT_TRUE(r.ok) << (r.failures.isEmpty() ? QString() : r.failures[0].message);
    EXPECT_TRUE(raised.empty());
    EXPECT_NE(programsServerProcess(), pid) << "a connection of its own again";
    EXPECT_EQ(scalar("SELECT count(*) FROM tblSongs"), kRows);
    EXPECT_EQ(scalar("SELECT count(DISTINCT pksongid) FROM tblSongs"), kRows);
    EXPECT_FALSE(songs->hasPendingChanges());
    // The cursor holds the record numbers the server gave the rows that were stored.
    songs->last();
    EXPECT_EQ(songs->recno(), scalar("SELECT max(recno) FROM tblSongs"));
}

struct StaysAwayCase {
    const char* name;
    gw::ErrorAction answer;  // what the error routine answers the first time
    bool stored;
};

TEST_P(ServerReconnect, AServerThatStaysAwayIsTheErrorRoutinesToWaitOut)
{
    const StaysAwayCase cases[] = {
        {"the routine waits for the server and asks to try again", gw::ErrorAction::Retry, true},
        {"the routine gives up", gw::ErrorAction::Continue, false},
    };
    for (const StaysAwayCase& c : cases) {
        SCOPED_TRACE(c.name);
        raised.clear();
        ws.closeAll();
        sql("DELETE FROM tblAct");
        sql("INSERT INTO tblAct (act_nme) VALUES ('Band')");
        gw::Cursor* acts = ws.openTable("tblAct");
        ASSERT_NE(acts, nullptr);
        acts->setBufferMode(5);
        acts->first();
        acts->setValue("act_nme", "Renamed");
        {
            Administrator admin;
            ASSERT_NO_FATAL_FAILURE(admin.allowConnections(false));
            ASSERT_NO_FATAL_FAILURE(admin.endProgramsConnection(programsServerProcess()));
            gw::setErrorRoutine([&](const gw::ErrorInfo& e) {
                raised.push_back(e.number);
                admin.allowConnections(true);  // the server is back
                return c.answer;
            });
            const gw::CommitResult r = acts->commit();
            admin.allowConnections(true);
            gw::setErrorRoutine({});
            EXPECT_EQ(r.ok, c.stored);
            EXPECT_EQ(raised, std::vector<int>{gw::err::FileInUse});
            EXPECT_EQ(acts->hasPendingChanges(), !c.stored) << "what was not stored stays in the buffer";
        }
        if (!c.stored) {
            // Given up on: the connection is still the broken one.
            QString error;
            ASSERT_TRUE(gw::reconnectServerDatabase(&error)) << error;
        }
        EXPECT_EQ(column("SELECT act_nme FROM tblAct"), QStringList{c.stored ? "Renamed" : "Band"});
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, ServerReconnect, ::testing::Values(gw::Backend::PostgreSQL),
                         storetest::backendName);

} // namespace
