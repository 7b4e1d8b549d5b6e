// gigwright-demo: fills the demo library of a first look, in the current (demo) working folder,
// once its songs have come in through gigwright --import-csv. Through the program's own engine
// it adds two acts and gives each song its act, lyrics for some and chord sheets for a few, the
// cues a band puts in a running order (a set break that starts a new printed page, the band's
// introductions, a tune-up), a dozen set lists with their running orders and notes, and links
// the short audio files in the attachments folder to songs.
//
// Every text here was written for the demo; the songs are traditional or long in the public
// domain. Exit status 0 when the library is filled, 1 after a line on standard error.

#include "core/globals.h"
#include "songs/songlistcommandline.h"
#include "store/engine/cursor.h"
#include "store/connection/database.h"
#include "store/keys/newid.h"
#include "store/engine/workspace.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

using namespace gw;

namespace {

// Always returns false, so a caller can print and fail in one expression; main writes "return
// fail(...), 1", where the comma operator drops the false and leaves exit status 1.
bool fail(const QString& what)
{
    std::fprintf(stderr, "gigwright-demo: %s\n", qPrintable(what));
    return false;
}

// Stores what has been appended or changed in the cursor. The word given completes the message:
// "acts" gives "the acts could not be stored".
bool committed(Cursor* c, const char* what)
{
    const CommitResult r = c->commit();
    return r.ok || fail(QStringLiteral("the %1 could not be stored").arg(QLatin1String(what)));
}

// Keyed by song title, which must match the imported title exactly, with case and punctuation
// ("Oh! Susanna"); an entry whose title no song has is simply not used. The table is built on the
// first call and kept.
const QHash<QString, QString>& lyrics()
{
    static const QHash<QString, QString> texts = {
        {"Amazing Grace", "Amazing grace, how sweet the sound\nThat saved a wretch like me\nI once was lost, but now am found\n"
                          "Was blind, but now I see"},
        {"Down to the River to Pray", "As I went down in the river to pray\nStudying about that good old way\n"
                                      "And who shall wear the starry crown\nGood Lord, show me the way"},
        {"Oh! Susanna", "Oh! Susanna, oh don't you cry for me\nFor I come from Alabama\nWith my banjo on my knee"},
        {"Will the Circle Be Unbroken", "Will the circle be unbroken\nBy and by, Lord, by and by\n"
                                        "There's a better home a-waiting\nIn the sky, Lord, in the sky"},
        {"Swing Low, Sweet Chariot", "Swing low, sweet chariot\nComing for to carry me home\n"
                                     "Swing low, sweet chariot\nComing for to carry me home"},
        {"When the Saints Go Marching In", "Oh when the saints go marching in\nOh when the saints go marching in\n"
                                           "Lord, how I want to be in that number\nWhen the saints go marching in"},
        {"Red River Valley", "From this valley they say you are going\nWe will miss your bright eyes and sweet smile"},
    };
    return texts;
}

// Looked up by exact title like the lyrics. The spaces and line breaks are part of the sheet: they
// line up the bars.
const QHash<QString, QString>& chordSheets()
{
    static const QHash<QString, QString> sheets = {
        {"Amazing Grace", "3/4, key of G\n\n| G  | G  | C  | G  |\n| G  | G  | D  | D  |\n| G  | G7 | C  | G  |\n"
                          "| G  | D  | G  | G  |\n\nEnding: hold the last G, fiddle trill."},
        {"Cripple Creek", "Banjo in open G (gDGBD)\n\nA part:  | G | G | G D | G |  x2\nB part:  | G | C | G D | G |  x2\n\n"
                          "Solos: banjo, fiddle, mandolin, banjo out."},
        {"Sweet Georgia Brown", "Up tempo, key of Ab\n\n| F7   | F7   | F7   | F7   |\n| Bb7  | Bb7  | Bb7  | Bb7  |\n"
                                "| Eb7  | Eb7  | Ab   | Ab   |\n| C7   | C7   | Fm   | Fm   |\n| C7 | C7 | Fm | C7 |  (2nd ending: Ab | Eb7)"},
        {"House of the Rising Sun", "6/8, Am\n\nAm  C  D  F\nAm  C  E  E\nAm  C  D  F\nAm  E  Am  E\n\n"
                                    "Last verse: organ swell, slow down on the final Am."},
    };
    return sheets;
}

// A cue is stored as a row of the song table, so that a running order can refer to it by key just
// as it does to a song.
struct Cue {
    const char* title;
    const char* length;
    const char* notes;
    bool pageBreak;
};

// The order matters: main takes the keys by position, 0 for the set break, 1 for the introductions
// and 2 for the tune-up. A new cue belongs at the end, or those positions must change too.
const Cue kCues[] = {
    {"-- Set Break --", "15:00", "Fifteen minutes. Merch table open.", true},
    {"Band Introductions", "01:30", "Maggie introduces everyone; Tom thanks the venue.", false},
    {"Tune Up", "01:00", "", false},
};

// act is an index into both actKeys and songsOf in main, so it must be 0 or 1. month and day get
// their year when the program runs.
struct SetPlan {
    const char* desc;
    int act;      // 0: the Ramblers, 1: the Trio
    int month;
    int day;
    bool fave;
    const char* notes;
};

// A plan's position also decides its songs and the length of its sets, because main counts the
// plans in round; moving one changes its running order.
const SetPlan kSets[] = {
    {"Harvest Fair Main Stage", 0, 1, 17, true, "Outdoor stage, 45 minutes each set. Sound check at 5."},
    {"Riverside Library Matinee", 0, 2, 7, false, "Family audience: keep it short, sing-alongs first."},
    {"Old Mill Barn Dance", 0, 3, 14, true, "Caller does the dances; we play the tunes twice as long."},
    {"Church Hall Benefit", 0, 4, 25, false, "Gospel-heavy set. Acoustic, no amplification."},
    {"Porch Sessions Album Launch", 0, 6, 6, true, "Play the album in order; signing after."},
    {"County Folk Festival", 0, 8, 22, false, "Shared stage: 30 minutes, changeover 10."},
    {"Juniper Street Lounge, Friday", 1, 1, 23, true, "Three sets of 40. Requests on the napkins."},
    {"Art Museum Gala", 1, 2, 21, false, "Background first set, dance sets after dinner."},
    {"Ragtime Society Evening", 1, 3, 28, false, "Piano features up front; the society likes the rags."},
    {"Wedding: Park & Ortiz", 1, 5, 16, true, "First dance is It Had to Be You. No Tiger Rag (groom's request)."},
    {"Riverboat Cruise", 1, 7, 11, false, "Two sets, the boat leaves at 7 sharp."},
    {"New Year's Eve Ball", 1, 12, 31, true, "Countdown at midnight after the set break; Saints to close."},
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The folder must be open before the workspace below opens tables in it.
    if (!openWorkingFolderWithoutWindows())
        return 1;
    Workspace ws(QStringLiteral("demo"));
    QString error;

    // The two acts.
    Cursor* acts = ws.openTable(QStringLiteral("tblAct"), {}, &error);
    if (!acts)
        return fail(error), 1;
    acts->setBufferMode(5);
    const QStringList actNames = {QStringLiteral("The Riverbend Ramblers"), QStringLiteral("Juniper Street Jazz Trio")};
    for (const QString& name : actNames)
        acts->append({{QStringLiteral("act_nme"), name}});
    if (!committed(acts, "acts"))
        return 1;
    // The acts were appended without a key, so the rows are read again after the commit to learn
    // act_pk.
    acts->refresh();
    // Matched by name, not by row position, so other acts in the table do no harm: indexOf gives
    // -1 for them and they are passed over. The result follows the order of actNames, whatever the
    // order of the rows.
    QList<qint64> actKeys = {0, 0};
    for (int i = 0; i < acts->visibleCount(); ++i) {
        const int which = int(actNames.indexOf(acts->visibleRow(i).value(QStringLiteral("act_nme")).toString()));
        if (which >= 0)
            actKeys[which] = acts->visibleRow(i).value(QStringLiteral("act_pk")).toLongLong();
    }
    // A 0 still standing means that one of the two names was not found among the stored rows.
    if (actKeys.contains(0))
        return fail(QStringLiteral("the acts were not stored")), 1;

    // Each imported song gets its act, and some their lyrics and chord sheets.
    Cursor* songs = ws.openTable(QStringLiteral("tblSongs"), {}, &error);
    if (!songs)
        return fail(error), 1;
    songs->setBufferMode(5);
    // An empty song table stops the run before any cue or set list is made, but the two acts are
    // stored by then.
    if (songs->visibleCount() == 0)
        return fail(QStringLiteral("there are no songs: import songs/demo/songs.csv first")), 1;
    // songsOf holds the keys of the active songs for each act, the source of the running orders;
    // keyOf finds any imported song by its title, for the linked files.
    QList<qint64> songsOf[2];
    QHash<QString, qint64> keyOf;
    for (songs->first(); !songs->eof(); songs->skip()) {
        const QString title = songs->value(QStringLiteral("songtitle")).toString();
        const QString style = songs->value(QStringLiteral("style")).toString();
        // Only the exact styles "Jazz" and "Ragtime" go to the trio; any other, an empty one
        // included, goes to the Ramblers.
        const int act = (style == u"Jazz" || style == u"Ragtime") ? 1 : 0;
        songs->setValue(QStringLiteral("act_fk"), actKeys[act]);
        if (lyrics().contains(title))
            songs->setValue(QStringLiteral("lyrics_txt"), lyrics().value(title));
        if (chordSheets().contains(title))
            songs->setValue(QStringLiteral("tab_txt"), chordSheets().value(title));
        const qint64 key = songs->value(QStringLiteral("pksongid")).toLongLong();
        // Should two songs share a title, the later one's key replaces the earlier one's here,
        // while both can still be in songsOf.
        keyOf.insert(title, key);
        // An inactive song has its act and texts set like the others but is kept out of the set
        // lists.
        if (songs->value(QStringLiteral("isactive")).toBool())
            songsOf[act].append(key);
    }
    // The cues, for every act.
    QList<qint64> cueKeys;
    // Appended after the loop over the songs has finished, so the cues are not given an act there
    // and do not enter songsOf.
    for (const Cue& cue : kCues) {
        // The key is fetched before the row is written because the running orders need it below; 0
        // means none could be had.
        const qint64 key = newid(ws, QStringLiteral("tblsongs"));
        if (key == 0)
            return fail(QStringLiteral("no key for a cue")), 1;
        // The act key is 0 rather than one of the two acts, since both use the same cues.
        songs->append({{QStringLiteral("pksongid"), key}, {QStringLiteral("songtitle"), QString::fromUtf8(cue.title)},
                       {QStringLiteral("songlength"), QString::fromLatin1(cue.length)},
                       {QStringLiteral("notes"), QString::fromUtf8(cue.notes)}, {QStringLiteral("isactive"), true},
                       {QStringLiteral("place_flg"), true}, {QStringLiteral("pagebr_flg"), cue.pageBreak},
                       {QStringLiteral("act_fk"), 0}});
        cueKeys.append(key);
    }
    // One commit stores the changed songs and the new cues together, before any set list refers to
    // them.
    if (!committed(songs, "songs"))
        return 1;

    // A dozen set lists: two sets around the set break, the introductions after the opener.
    Cursor* sets = ws.openTable(QStringLiteral("tblSetlists"), {}, &error);
    Cursor* entries = ws.openTable(QStringLiteral("tblSetSongs"), {}, &error);
    if (!sets || !entries)
        return fail(error), 1;
    sets->setBufferMode(5);
    entries->setBufferMode(5);
    // In December the dates move to the next year: a run in December 2030 dates the sets in 2031,
    // from January 17 to December 31.
    const int year = QDate::currentDate().year() + (QDate::currentDate().month() == 12 ? 1 : 0);
    int round = 0;
    for (const SetPlan& plan : kSets) {
        // Taken before the rows are written, as each entry of the running order carries the key of
        // its set.
        const qint64 setKey = newid(ws, QStringLiteral("tblsetlists"));
        sets->append({{QStringLiteral("pksetid"), setKey}, {QStringLiteral("setdesc"), QString::fromUtf8(plan.desc)},
                      {QStringLiteral("dcreated"), QDate(year, plan.month, plan.day)},
                      {QStringLiteral("act_fk"), actKeys[plan.act]}, {QStringLiteral("fave_flg"), plan.fave},
                      {QStringLiteral("set_txt"), QString::fromUtf8(plan.notes)}});
        const QList<qint64>& pool = songsOf[plan.act];
        QList<qint64> order;
        // Sets of 6, 7 and 8 songs in turn: plans 0, 1 and 2 get 12, 14 and 16 songs for their two
        // sets.
        const int perSet = 6 + round % 3;
        // Steps through the act's songs by 3 from a start that moves on by 5 with each plan,
        // wrapping at the end. For round 1 and 20 songs the positions are 5, 8, 11, 14, 17, 0, 3
        // and so on.
        for (int i = 0; i < perSet * 2; ++i)
            order.append(pool.at((round * 5 + i * 3) % pool.size()));
        // The order of the three inserts matters, as each shifts what follows. With 6 songs a set,
        // the introductions go in at 1 and the tune-up then pushes them to 2, which puts the first
        // set's songs at 1 and 3 to 7. The break at 2 + 6 = 8 therefore falls right after the
        // sixth song.
        order.insert(1, cueKeys[1]);               // introductions after the opener
        order.insert(0, cueKeys[2]);               // tune up first
        order.insert(2 + perSet, cueKeys[0]);      // the set break, with its page break
        // norder counts from 1. A plan with 6 songs a set has 12 songs and 3 cues, numbered 1 to
        // 15.
        for (int n = 0; n < order.size(); ++n) {
            entries->append({{QStringLiteral("pksetsonid"), newid(ws, QStringLiteral("tblsetsongs"))},
                             {QStringLiteral("fksetid"), setKey}, {QStringLiteral("fksongid"), order.at(n)},
                             {QStringLiteral("norder"), n + 1}});
        }
        ++round;
    }
    // The set lists go first: if they cannot be stored, the running orders that refer to them are
    // not committed.
    if (!committed(sets, "set lists") || !committed(entries, "running orders"))
        return 1;

    // The audio files the demo script made, linked to songs.
    const QHash<QString, QString> links = {
        {QStringLiteral("count-in-120.wav"), QStringLiteral("Cripple Creek")},
        {QStringLiteral("tuning-a440.wav"), QStringLiteral("Tune Up")},
        {QStringLiteral("drone-d.wav"), QStringLiteral("Shenandoah")},
        {QStringLiteral("count-in-96.wav"), QStringLiteral("Sweet Georgia Brown")},
    };
    Cursor* attach = ws.openTable(QStringLiteral("tblAttach"), {}, &error);
    if (!attach)
        return fail(error), 1;
    attach->setBufferMode(5);
    // The folder comes from the program's settings, and the full path of the file is what gets
    // stored in the row.
    const QDir folder(g().attachpath);
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        const QString file = folder.absoluteFilePath(it.key());
        // The tune-up is a cue and so not in keyOf; its key comes from cueKeys. A title that was
        // not imported gives 0, and that link is left out, as is one whose file does not exist,
        // without failing the run.
        const qint64 song = it.value() == u"Tune Up" ? cueKeys[2] : keyOf.value(it.value());
        if (QFileInfo::exists(file) && song != 0)
            attach->append({{QStringLiteral("fksongid"), song}, {QStringLiteral("attach_txt"), file}});
    }
    if (!committed(attach, "linked files"))
        return 1;
    // Reached only when every commit has succeeded.
    closeDatabase();
    // The summary goes to standard error too, so standard output stays empty. The first number is
    // the count of different song titles plus the three cues.
    std::fprintf(stderr, "gigwright-demo: %d songs and cues, 2 acts, %d set lists\n", int(keyOf.size() + cueKeys.size()),
                 int(std::size(kSets)));
    return 0;
}
