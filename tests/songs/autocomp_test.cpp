// The auto-complete store and its text boxes: values remembered when a box is left are offered
// by the same box in the next run, alphabetically and each once, never by another box; the
// store's file keeps any text; and copies of the program remembering at the same moment lose
// nothing (real processes).

#include "songdetailstest.h"

#include "core/globals.h"
#include "songs/autocompstore.h"
#include "songs/txtautocomp.h"
#include "store/engine/cursor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

using namespace songstest;

namespace {

class AutoComplete : public SongDetailsTest {
protected:
    void SetUp() override
    {
        SongDetailsTest::SetUp();
        addSongs({{"Autumn Leaves"}, {"Blue Bossa"}});
    }
    static gw::txtautocomp* box(gw::frmsongdetails& w, const char* field)
    {
        return w.findChild<gw::txtautocomp*>(QStringLiteral("txt") + QLatin1String(field));
    }
    static void typeAndLeave(gw::frmsongdetails& w, const char* field, const QString& text)
    {
        gw::txtautocomp* b = box(w, field);
        b->setFocus(Qt::TabFocusReason);
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, text);
        if (b->completer()->popup()->isVisible())
            b->completer()->popup()->hide();
        w.titlebox()->setFocus(Qt::TabFocusReason);
    }
};

} // namespace

TEST_F(AutoComplete, ValuesTypedInOneRunAreOfferedInTheNextInAlphabeticalOrder)
{
    {
        DetailsCaller caller;
        ASSERT_TRUE(caller.position(1));
        auto w = openDetails(caller);
        for (const char* v : {"Van Morrison", "abba", "Eagles", "Van Morrison", "  Cream  "})
            typeAndLeave(*w, "artist", QString::fromLatin1(v));
        typeAndLeave(*w, "style", "Jazz");
        w->close();
    }
    ASSERT_TRUE(QFile::exists(gw::g().autocomppath));

    // The next run: a new window over a new caller, the same store file.
    DetailsCaller caller;
    ASSERT_TRUE(caller.position(2));
    auto w = openDetails(caller);
    gw::txtautocomp* artist = box(*w, "artist");
    artist->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(artist->offered(), (QStringList{"abba", "Cream", "Eagles", "Van Morrison"}));
    EXPECT_EQ(box(*w, "style")->completerOf()->model()->rowCount(), 0);  // not yet entered
    box(*w, "style")->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box(*w, "style")->offered(), QStringList{"Jazz"});
    box(*w, "album")->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(box(*w, "album")->offered().isEmpty());

    // Typing offers the matching values, without regard to case, in order.
    artist->setFocus(Qt::TabFocusReason);
    artist->clear();
    QTest::keyClicks(artist, "e");
    QCompleter* c = artist->completer();
    QStringList offers;
    for (int i = 0; c->setCurrentRow(i); ++i)
        offers << c->currentCompletion();
    EXPECT_EQ(offers, QStringList{"Eagles"});
    artist->clear();
    QTest::keyClicks(artist, "A");
    offers.clear();
    for (int i = 0; c->setCurrentRow(i); ++i)
        offers << c->currentCompletion();
    EXPECT_EQ(offers, QStringList{"abba"});
    // Taking an offer puts it into the song.
    emit c->activated(QStringLiteral("abba"));
    EXPECT_EQ(caller.songs()->value("artist").toString(), "abba");
    caller.songs()->revertAll();
    w->close();
}

TEST_F(AutoComplete, TheStoreKeepsAnyTextAndEachBoxApart)
{
    const gw::AutoCompleteStore store(gw::g().autocomppath);
    const QString odd = QStringLiteral("Tab\there\\ and\nbreak ü");
    EXPECT_TRUE(store.remember("Artist", odd));
    EXPECT_TRUE(store.remember("artist", "Zed"));
    EXPECT_TRUE(store.remember("album", "Zed"));
    EXPECT_FALSE(store.remember("artist", "   "));
    EXPECT_TRUE(store.remember("artist", "Zed"));  // already there: kept once
    EXPECT_EQ(gw::AutoCompleteStore(gw::g().autocomppath).values("ARTIST"), (QStringList{odd, "Zed"}));
    EXPECT_EQ(store.values("album"), QStringList{"Zed"});
    // A line cut off by a copy that ended while writing is no entry.
    QFile f(gw::g().autocomppath);
    ASSERT_TRUE(f.open(QIODevice::Append));
    ASSERT_GT(f.write("artist\tHalf a li"), 0);
    f.close();
    EXPECT_EQ(store.values("artist").size(), 2);
    // Without a store nothing is remembered or offered.
    EXPECT_FALSE(gw::AutoCompleteStore(QString()).remember("artist", "x"));
    EXPECT_TRUE(gw::AutoCompleteStore(QString()).values("artist").isEmpty());
}

TEST_F(AutoComplete, CopiesOfTheProgramRememberingAtOnceLoseNoValue)
{
    constexpr int kCopies = 4;
    constexpr int kValues = 150;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(gwtest::binDir() + "/autocomp_worker",
                 {gw::g().autocomppath, "artist", QStringLiteral("Copy%1-").arg(i), QString::number(kValues)});
        ASSERT_TRUE(p->waitForStarted(10000));
        copies.push_back(std::move(p));
    }
    for (auto& p : copies) {
        while (!p->canReadLine())
            ASSERT_TRUE(p->waitForReadyRead(10000));
        ASSERT_EQ(p->readLine().trimmed(), "ready");
    }
    // This copy remembers values of its own meanwhile.
    for (auto& p : copies)
        p->write("go\n");
    for (auto& p : copies)
        p->waitForBytesWritten(5000);
    const gw::AutoCompleteStore store(gw::g().autocomppath);
    for (int i = 0; i < kValues; ++i)
        EXPECT_TRUE(store.remember("artist", QStringLiteral("Here-%1").arg(i, 4, 10, QLatin1Char('0'))));
    for (auto& p : copies) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const QStringList values = store.values("artist");
    EXPECT_EQ(values.size(), (kCopies + 1) * kValues);
    for (int c = 0; c < kCopies; ++c)
        for (int i = 0; i < kValues; i += 37)
            EXPECT_TRUE(values.contains(QStringLiteral("Copy%1-%2").arg(c).arg(i, 4, 10, QLatin1Char('0'))));
    // Every line of the file is whole.
    const QByteArray data = gwtest::readAll(gw::g().autocomppath);
    EXPECT_TRUE(data.endsWith('\n'));
    EXPECT_EQ(data.count('\n'), (kCopies + 1) * kValues);
}
