// Pictures of the song filter window over a library of 40 songs (nothing chosen, some values
// chosen, an opened list) and of the filter toggle in both states, at pixel ratios 1 and 2 in the
// light and a dark palette, written into the build folder's screenshots folder for a reviewer.
// The test also checks what a look at them would: every control is as large as its text needs
// and lies inside its window.

#include "songstest.h"

#include "songs/cbodistinctvalues.h"
#include "songs/chkfilter.h"
#include "songs/frmfiltersongs.h"

#include "support/screenshots.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QStyleOptionComboBox>

#include <utility>

using namespace songstest;
using gw::SongField;

namespace {

QPalette darkPalette(QPalette p)
{
    const QColor window(0x20, 0x20, 0x24), base(0x2a, 0x2a, 0x2e), text(0xe8, 0xe8, 0xe8);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Window, window);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::AlternateBase, window);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::Button, QColor(0x35, 0x35, 0x3a));
        p.setColor(g, QPalette::ButtonText, text);
        p.setColor(g, QPalette::Highlight, QColor(0x3d, 0x6e, 0xb4));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::ToolTipBase, base);
        p.setColor(g, QPalette::ToolTipText, text);
    }
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    return p;
}

// Every entry of the drop-down fits its width, so no chosen value shows cut off.
void expectValuesFit(gw::cbodistinctvalues* box)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.rect = box->rect();
    const int field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
    for (int i = 0; i < box->count(); ++i)
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), field) << box->itemText(i);
}

class Screenshots : public SongsTest {};

} // namespace

TEST_F(Screenshots, TheFilterWindowAndTheToggleInLightAndDarkAtPixelRatiosOneAndTwo)
{
    addSongs(realisticLibrary());
    Caller caller;
    gw::frmfiltersongs window(caller.widget());
    gwtest::showActive(window);
    gwtest::settle();
    const QPalette light = QApplication::palette();
    const QPalette dark = darkPalette(light);

    // The toggle as it stands on the set editor page, off and on.
    QWidget strip;
    strip.setWindowTitle(QStringLiteral("toggle"));
    auto* row = new QHBoxLayout(&strip);
    auto* off = new gw::chkfilter(&strip);
    auto* on = new gw::chkfilter(&strip);
    on->setChecked(true);
    on->setcaption();
    row->addWidget(off);
    row->addWidget(on);
    row->addStretch(1);
    strip.show();
    gwtest::settle();

    for (const auto& [paletteName, palette] : {std::pair{"light", light}, std::pair{"dark", dark}}) {
        // The program's palette, which the drop-down's list (a window of its own) takes too.
        QApplication::setPalette(palette);
        for (SongField f : gw::kSongFilterFields)
            window.dropdown(f)->clearchoice();
        gwtest::settle();
        for (int ratio : {1, 2}) {
            const QString suffix = QStringLiteral("-%1").arg(QLatin1String(paletteName));
            gwtest::expectNothingClipped(window);
            gwtest::shoot(window, "songfilter-empty" + suffix, ratio);
            gwtest::shoot(strip, "songfilter-toggle" + suffix, ratio);
        }
        // The longest values of the library chosen.
        auto choose = [&](SongField f, const QString& v) {
            gw::cbodistinctvalues* box = window.dropdown(f);
            box->setCurrentIndex(box->findText(v));
            ASSERT_TRUE(box->haschoice()) << v;
        };
        choose(SongField::Artist, "Old Crow Medicine Show");
        choose(SongField::Album, "The Temptations Sing Smokey");
        choose(SongField::Style, "Soul");
        choose(SongField::Tempo, "Medium Shuffle");
        gwtest::settle();
        for (int ratio : {1, 2}) {
            gwtest::expectNothingClipped(window);
            gwtest::shoot(window, QStringLiteral("songfilter-chosen-%1").arg(QLatin1String(paletteName)), ratio);
        }
        for (SongField f : gw::kSongFilterFields)
            expectValuesFit(window.dropdown(f));
        // The album list opened: the empty entry first, then the albums in order, each in full.
        gw::cbodistinctvalues* albums = window.dropdown(SongField::Album);
        albums->setCurrentIndex(-1);
        albums->showPopup();
        gwtest::settle();
        QWidget* popup = albums->view()->window();
        ASSERT_TRUE(popup->isVisible());
        EXPECT_EQ(albums->view()->model()->rowCount(), 27);  // 26 albums and the empty entry
        for (int ratio : {1, 2})
            gwtest::shoot(*popup, QStringLiteral("songfilter-album-list-%1").arg(QLatin1String(paletteName)), ratio);
        albums->hidePopup();
        gwtest::settle();
    }
    QApplication::setPalette(light);
    window.cancel();
    EXPECT_TRUE(dialogs->shown().empty());
}
