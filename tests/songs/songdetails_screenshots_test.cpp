// Pictures of every page of the song details window over a filled-in song (catalogue data, notes,
// lyrics, a chord sheet, three linked files, two set lists), at pixel ratios 1 and 2 in the light
// and a dark palette, written into the build folder's screenshots folder for a reviewer. Each
// picture is checked as a look at it would: every caption, button and drop-down gets its room
// and lies inside the window.

#include "songdetailstest.h"

#include "core/globals.h"
#include "support/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPalette>

using namespace songstest;

TEST_F(SongDetailsTest, ScreenshotsOfEveryPageInLightAndDarkAtPixelRatiosOneAndTwo)
{
    const int quartet = addAct("The Quartet");
    addAct("Acoustic Duo");
    addSongs({{"Moondance", "Van Morrison", "Moondance", "Jazz", "Medium Swing", true, quartet}});
    sql("UPDATE tblSongs SET releaseyr = '1970', songlength = '04:35', keyof = 'Am', leadvox = 'Maggie', "
        "soloist = 'Tom (sax)', fave_flg = 1, "
        "notes = 'Count in 1-2-3-4 on the hi-hat.\nSax solo after the second chorus; vamp on Am7 until cue.', "
        "lyrics_txt = 'Well, it''s a marvelous night for a moondance\nWith the stars up above in your eyes\n"
        "A fantabulous night to make romance\n''Neath the cover of October skies', "
        "tab_txt = 'Am7      Bm7      Am7      Bm7\nWell, it''s a marvelous night for a moondance\n\n"
        "e|-----0---2---3---|\nB|---1---1---1-----|' WHERE pksongid = 1");
    const QString att = QDir(gw::g().attachpath).absolutePath();
    for (const char* f : {"moondance.mp3", "moondance-chart.pdf", "moondance (live).ogg"})
        sql("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (1, ?)", {att + "/" + f});
    addSet(1, "Friday at the Blue Room", "2026-05-15", quartet, {1});
    addSet(2, "Summer Wedding Reception", "2026-07-04", quartet, {1});

    DetailsCaller caller;
    ASSERT_TRUE(caller.position(1));
    auto w = openDetails(caller);
    const QPalette light = QApplication::palette();
    const QPalette dark = gwtest::darkVariant(light);
    const char* names[] = {"general", "notes", "lyrics", "chords", "linkedfiles", "setlists"};
    for (const auto& [paletteName, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        QApplication::setPalette(palette);
        for (int page = 0; page < w->pageframe()->count(); ++page) {
            w->pageframe()->setCurrentIndex(page);
            gwtest::settle();
            gwtest::expectNothingClipped(*w);
            for (int ratio : {1, 2})
                gwtest::shoot(*w, QStringLiteral("songdetails-%1-%2").arg(QLatin1String(names[page]),
                                                                           QLatin1String(paletteName)),
                              ratio);
        }
    }
    QApplication::setPalette(light);
    EXPECT_TRUE(dialogs->shown().empty());
    w->close();
}
