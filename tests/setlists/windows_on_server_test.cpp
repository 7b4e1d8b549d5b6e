// The program's own windows on a library of either engine, opened by name as the program opens
// them: a band's acts, songs and a set list stored first; then, as a user does, an act added in the
// acts window, a song added from the set list window through the song details window, a set list of
// three songs made and saved; and the rows read back on a second connection, with the keys the key
// counter handed out.

#include "store/backendfixture.h"

#include "acts/actswindows.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "core/windowregistry.h"
#include "libs/cmdbase.h"
#include "libs/genpageframe.h"
#include "libs/gigkit.h"
#include "libs/widgettest.h"
#include "reports/cntprint.h"
#include "reports/defaultlayouts.h"
#include "reports/frmreportbase.h"
#include "reports/reportrenderer.h"
#include "reports/reportwindows.h"
#include "setlists/findsetwindows.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "shell/inimgr.h"
#include "songs/frmsongdetails.h"
#include "store/keys/newid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <functional>
#include <memory>

using namespace gw;
using storetest::BackendTest;

namespace {

const QString kReader = QStringLiteral("windows_readback");

QSqlQuery run(QSqlDatabase db, const QString& text, const QVariantList& values = {})
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.prepare(text)) << text << ": " << q.lastError().text();
    for (const QVariant& v : values)
        q.addBindValue(v);
    EXPECT_TRUE(q.exec()) << text << ": " << q.lastError().text();
    return q;
}

QStringList rowsOf(QSqlDatabase db, const QString& text, const QVariantList& values = {})
{
    QSqlQuery q = run(db, text, values);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            cells << q.value(c).toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

qint64 scalarOf(QSqlDatabase db, const QString& text, const QVariantList& values = {})
{
    QSqlQuery q = run(db, text, values);
    return q.next() ? q.value(0).toLongLong() : -1;
}

// Once a modal window of type T runs, hands it to `act` (which closes it); gives up after 10 s.
template <typename T>
void whenModal(std::function<void(T&)> act)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [act, timer, poll] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            act(*w);
            return;
        }
        if (timer->elapsed() < 10000)
            QTimer::singleShot(20, *poll);
    };
    QTimer::singleShot(0, *poll);
}

class WindowsOnBothEngines : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (HasFatalFailure())
            return;
        setOini(std::make_unique<IniMgr>(folder.file(QStringLiteral("GIGWRIGHT.INI"))));
        g().gnActPK = 0;
        g().gcsongdisplay = QStringLiteral("A");
        g().glrefreshsongs = false;
        clearWindowRegistry();
        registerActsWindows();
        registerFindSetWindow();
        registerSetListWindow();
        registerSongDetailsWindow();
        storeBand();
    }
    void TearDown() override
    {
        windows.clear();
        if (QSqlDatabase::contains(kReader)) {
            QSqlDatabase::database(kReader, false).close();
            QSqlDatabase::removeDatabase(kReader);
        }
        clearWindowRegistry();
        setOini(nullptr);
        g().gnActPK = 0;
        BackendTest::TearDown();
    }

    // Two acts (their keys given by the database), five songs of the first, a set list of two of
    // them; the key counters moved past the stored keys.
    void storeBand()
    {
        QSqlDatabase db = database();
        for (const char* name : {"Harbour Lights", "Alder Street Trio"})
            run(db, QStringLiteral("INSERT INTO tblAct (act_nme, rpt_nme) VALUES (?, '')"), {QString::fromLatin1(name)});
        band = scalarOf(db, QStringLiteral("SELECT act_pk FROM tblAct WHERE act_nme = ?"), {QStringLiteral("Harbour Lights")});
        const QStringList titles = {"Autumn Leaves", "Blue Bossa", "Caravan", "Misty", "Summertime"};
        for (int i = 0; i < titles.size(); ++i)
            run(db, QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, act_fk, isactive) "
                                   "VALUES (?, ?, ?, ?, ?, 1)"),
                {i + 1, titles[i], QStringLiteral("Trad."), QStringLiteral("03:30"), band});
        run(db, QStringLiteral("INSERT INTO tblSetlists (pksetid, setdesc, dcreated, act_fk, fave_flg) VALUES (?, ?, ?, ?, 0)"),
            {1, QStringLiteral("Friday at the harbour"), QDate::currentDate().toString(Qt::ISODate), band});
        for (int i = 0; i < 2; ++i)
            run(db, QStringLiteral("INSERT INTO tblSetSongs (pksetsonid, fksetid, fksongid, norder) VALUES (?, ?, ?, ?)"),
                {i + 1, 1, i + 1, i + 1});
        for (auto [counter, last] : {std::pair{"tblsongs", 5}, {"tblsetlists", 1}, {"tblsetsongs", 2}}) {
            ASSERT_GT(newid(QString::fromLatin1(counter)), 0);
            run(db, QStringLiteral("UPDATE tblNextKeys SET iLastKey = ? WHERE cTable = ?"),
                {last, QString::fromLatin1(counter).toUpper()});
        }
    }

    template <typename T>
    T* opened(const QString& name, QWidget* parent)
    {
        QWidget* w = createWindow(name, parent);
        EXPECT_NE(w, nullptr) << name;
        windows.emplace_back(w);
        auto* typed = qobject_cast<T*>(w);
        EXPECT_NE(typed, nullptr) << name;
        return typed;
    }

    // The library seen through a connection of its own, as another computer sees it.
    QSqlDatabase reader()
    {
        if (!QSqlDatabase::contains(kReader)) {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(database(), kReader);
            EXPECT_TRUE(db.open()) << db.lastError().text();
        }
        return QSqlDatabase::database(kReader);
    }
    qint64 lastKey(const QString& counter)
    {
        return scalarOf(reader(), QStringLiteral("SELECT iLastKey FROM tblNextKeys WHERE cTable = ?"), {counter});
    }

    static void typeInto(QLineEdit* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, text);
    }
    template <typename T = QWidget>
    static T* onPage(frmsetlist* w, const char* name, int page)
    {
        QWidget* p = w->pages()->widget(page - 1);
        return p ? p->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    static bool goPage(frmsetlist* w, int page)
    {
        const bool ok = w->pages()->activatepage(page - 1);
        gwtest::settle();
        return ok;
    }
    // Copies the picker's song of that title to the end of the running order, as a double click does.
    static void pick(frmsetlist* w, const QString& title)
    {
        moverlist::lstbase* picker = w->mover()->lstSource();
        const int row = int(picker->texts().indexOf(title));
        ASSERT_GE(row, 0) << title << " in " << picker->texts().join(", ");
        picker->selectrows({row});
        w->mover()->dblclick(picker);
        gwtest::settle();
    }

    ScopedScriptedDialogs dialogs;
    std::vector<std::unique_ptr<QWidget>> windows;
    qint64 band = 0;
};

TEST_P(WindowsOnBothEngines, AnActASongAndASetListOfThreeMadeInTheWindowsAreStoredWithTheirKeys)
{
    auto* setlist = opened<frmsetlist>(QStringLiteral("frmsetlist"), nullptr);
    ASSERT_NE(setlist, nullptr);
    gwtest::showActive(*setlist);
    gwtest::settle();

    // An act added in the acts window, which works on the set list window's acts.
    {
        QWidget* acts = createWindow(QStringLiteral("frmacts"), setlist);
        ASSERT_NE(acts, nullptr);
        std::unique_ptr<QWidget> owner(acts);
        acts->show();
        gwtest::settle();
        auto* add = acts->findChild<cmdbase*>(QStringLiteral("Cmdadd1"));
        auto* save = acts->findChild<cmdbase*>(QStringLiteral("CMDSAVE1"));
        ASSERT_TRUE(add && save);
        add->click();
        gwtest::settle();
        typeInto(acts->findChild<QLineEdit*>(QStringLiteral("txtact_nme")), QStringLiteral("Zydeco Kings"));
        save->click();
        gwtest::settle();
        EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text;
    }

    // A song added from the set list window's editor page, named in the song details window.
    ASSERT_TRUE(goPage(setlist, 2));
    whenModal<frmsongdetails>([](frmsongdetails& details) {
        typeInto(qobject_cast<QLineEdit*>(details.titlebox()), QStringLiteral("Night and Day"));
        details.cmdOk()->click();
    });
    ASSERT_TRUE(setlist->press(2, QStringLiteral("Cmdadd1")));
    gwtest::settle();
    EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text;

    // A new set list of three songs in running order, saved.
    dialogs->answer(MsgResult::No);  // not a copy of the set list shown
    ASSERT_TRUE(setlist->press(2, QStringLiteral("Cmdnew1")));
    const qint64 set = setlist->displayedsetid();
    auto* act = onPage<cbogkbase>(setlist, "cboAct", 2);
    ASSERT_NE(act, nullptr);
    act->setCurrentIndex(act->findText(QStringLiteral("Harbour Lights")));
    emit act->activated(act->currentIndex());
    typeInto(onPage<QLineEdit>(setlist, "txtSetdesc", 2), QStringLiteral("Saturday at the mill"));
    for (const char* title : {"Misty", "Night and Day", "Autumn Leaves"})
        pick(setlist, QString::fromLatin1(title));
    ASSERT_TRUE(setlist->press(2, QStringLiteral("Cmdsave1")));
    gwtest::settle();
    ASSERT_EQ(dialogs->messages().size(), 1u);  // the copy question only

    // What another computer reads: the act under a key of the database's, the song and the set
    // list under the counters' last keys, the running order under the next three keys.
    QSqlDatabase db = reader();
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT act_nme FROM tblAct ORDER BY act_pk")),
              (QStringList{"Harbour Lights", "Alder Street Trio", "Zydeco Kings"}));
    const qint64 song = lastKey(QStringLiteral("TBLSONGS"));
    EXPECT_EQ(song, 6);
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT songtitle, isactive FROM tblSongs WHERE pksongid = ?"), {song}),
              QStringList{"Night and Day | 1"});
    EXPECT_EQ(lastKey(QStringLiteral("TBLSETLISTS")), set);
    EXPECT_EQ(set, 2);
    EXPECT_EQ(rowsOf(db, QStringLiteral("SELECT setdesc, act_fk FROM tblSetlists WHERE pksetid = ?"), {set}),
              QStringList{QStringLiteral("Saturday at the mill | %1").arg(band)});
    EXPECT_EQ(lastKey(QStringLiteral("TBLSETSONGS")), 5);
    EXPECT_EQ(rowsOf(db,
                     QStringLiteral("SELECT s.pksetsonid, s.norder, t.songtitle FROM tblSetSongs s "
                                    "JOIN tblSongs t ON t.pksongid = s.fksongid WHERE s.fksetid = ? ORDER BY s.norder"),
                     {set}),
              (QStringList{"3 | 1 | Misty", "4 | 2 | Night and Day", "5 | 3 | Autumn Leaves"}));
    // The set list stored first is untouched.
    EXPECT_EQ(scalarOf(db, QStringLiteral("SELECT COUNT(*) FROM tblSetSongs WHERE fksetid = 1")), 2);
}

TEST_P(WindowsOnBothEngines, TheStoredSetListIsBrowsedAndItsRunningOrderEditedAndSavedAgain)
{
    auto* setlist = opened<frmsetlist>(QStringLiteral("frmsetlist"), nullptr);
    ASSERT_NE(setlist, nullptr);
    gwtest::showActive(*setlist);
    gwtest::settle();
    auto* grid = setlist->pages()->widget(0)->findChild<QAbstractItemView*>(QStringLiteral("Gengrid1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "Friday at the harbour");
    EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "Harbour Lights");

    ASSERT_TRUE(goPage(setlist, 2));
    ASSERT_EQ(setlist->displayedsetid(), 1);
    EXPECT_EQ(setlist->mover()->lstDestination()->texts(), (QStringList{"Autumn Leaves", "Blue Bossa"}));
    // The first song out, a third one in at the end, saved.
    setlist->mover()->lstDestination()->selectrows({0});
    dialogs->answer(MsgResult::Yes);
    ASSERT_TRUE(setlist->press(2, QStringLiteral("cmdremove1")));
    pick(setlist, QStringLiteral("Summertime"));
    pick(setlist, QStringLiteral("Caravan"));
    ASSERT_TRUE(setlist->press(2, QStringLiteral("Cmdsave1")));
    gwtest::settle();
    ASSERT_EQ(dialogs->messages().size(), 1u);  // the remove question only

    // The kept row keeps its key, the removed one is gone, the new ones take the counter's next keys.
    EXPECT_EQ(rowsOf(reader(),
                     QStringLiteral("SELECT s.pksetsonid, s.norder, t.songtitle FROM tblSetSongs s "
                                    "JOIN tblSongs t ON t.pksongid = s.fksongid WHERE s.fksetid = 1 ORDER BY s.norder")),
              (QStringList{"2 | 1 | Blue Bossa", "3 | 2 | Summertime", "4 | 3 | Caravan"}));
    EXPECT_EQ(lastKey(QStringLiteral("TBLSETSONGS")), 4);
}

// Hands the report windows' previews to the test.
class KeptPreviews : public rpt::ReportPresenter {
public:
    explicit KeptPreviews(QStringList* pages) : m_pages(pages) {}
    bool preview(const rpt::RenderedReport& report, QString*) override
    {
        for (int p = 0; p < report.pageCount(); ++p)
            *m_pages << report.pageText(p);
        return true;
    }
    bool print(const rpt::RenderedReport&, QString*, bool*) override { return false; }

private:
    QStringList* m_pages;
};

struct ReportCase {
    const char* window;
    const char* shows;    // a text of the stored library the preview holds
    const char* without;  // a text it leaves out
};

const ReportCase kReports[] = {
    {"frmsetsrpt", "Friday at the harbour", "Summertime"},
    {"frmsongsrpt", "Summertime", "Friday at the harbour"},
    {"frmperfcount", "Blue Bossa", "Summertime"},
    {"frmnoperf", "Summertime", "Blue Bossa"},
};

TEST_P(WindowsOnBothEngines, EachReportWindowOpenedByNamePreviewsTheStoredLibrary)
{
    QString error;
    ASSERT_TRUE(rpt::installDefaultLayouts(&error)) << error;
    g().gcsetlistform = QStringLiteral("RPTSETLIST");
    g().gcsongform = QStringLiteral("RPTSONGSLIST");
    registerReportWindows();
    QStringList pages;
    auto previous = rpt::setReportPresenter(std::make_unique<KeptPreviews>(&pages));
    for (const ReportCase& c : kReports) {
        SCOPED_TRACE(c.window);
        pages.clear();
        dialogs->clear();
        auto* report = opened<frmreportbase>(QString::fromLatin1(c.window), nullptr);
        ASSERT_NE(report, nullptr);
        report->setWindowModality(Qt::NonModal);
        gwtest::showActive(*report);
        gwtest::settle();
        report->output()->setEntry(cntprint::Preview);
        report->okbutton()->click();
        gwtest::settle();
        EXPECT_TRUE(dialogs->messages().empty()) << dialogs->messages().front().text;
        const QString text = pages.join(QStringLiteral("\n"));
        EXPECT_FALSE(pages.isEmpty());
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.shows))) << text;
        EXPECT_FALSE(text.contains(QString::fromLatin1(c.without))) << text;
    }
    rpt::setReportPresenter(std::move(previous));
}

GW_ON_BOTH_BACKENDS(WindowsOnBothEngines);

} // namespace
