// Copying a song while another copy of the program holds the database: the running-order key
// waits for the counter, and a wait the user cancels adds nothing.

#include "movertest.h"

#include "core/globals.h"
#include "store/keys/newid.h"
#include "support/workfolder.h"

#include <QFileInfo>
#include <QProcess>

using namespace movertest;

namespace {

// Another process that holds the database's write lock until told to let go.
class Holder {
public:
    Holder() { m_process.start(gwtest::binDir() + "/newid_worker", {"hold", gw::g().datapath, "60000"}); }
    ~Holder()
    {
        release();
        m_process.waitForFinished(10000);
    }
    bool waitUntilHeld()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "held";
    }
    void release()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.write("go\n");
            m_process.waitForBytesWritten(5000);
        }
    }

private:
    QProcess m_process;
};

} // namespace

TEST_F(MoverTest, CancelledWaitForTheCounterAddsNoSong)
{
    if (!QFileInfo::exists(gwtest::binDir() + "/newid_worker"))
        GTEST_SKIP() << "newid_worker is not built";
    storeSongs({"Caravan", "Autumn Leaves"});
    MoverWindow window;
    gwtest::showActive(window);
    window.picker()->selectrows({0});
    ASSERT_EQ(window.mover()->moveitems(window.picker()), 1);
    const qint64 first = window.order()->value(0, 3).toLongLong();
    {
        Holder holder;
        ASSERT_TRUE(holder.waitUntilHeld());
        dialogs->cancelWaitAfter(2);
        window.picker()->selectrows({1});
        EXPECT_EQ(window.mover()->moveitems(window.picker()), 0);
        EXPECT_EQ(dialogs->waits(), 1);
        EXPECT_EQ(window.order()->texts(), QStringList({"Autumn Leaves"}));
    }
    // Once the other program lets go the song comes over with the next key.
    dialogs->clear();
    dialogs->cancelWaitAfter(-1);
    window.picker()->selectrows({1});
    EXPECT_EQ(window.mover()->moveitems(window.picker()), 1);
    EXPECT_EQ(window.order()->texts(), QStringList({"Autumn Leaves", "Caravan"}));
    EXPECT_EQ(window.order()->value(1, 3).toLongLong(), first + 1);
}
