// Saves pictures of a data form at device pixel ratios 1 and 2 into the build folder
// (screenshots/), for a reviewer to look at, and checks that no caption is cut off.

#include "datafixture.h"
#include "libs/cntnav.h"
#include "libs/genbuttons.h"
#include "libs/genform.h"
#include "libs/gengrid.h"
#include "libs/gigkit.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "core/scripteddialogs.h"
#include "palettes.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"
#include "widgettest.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace gw;

namespace {

// A song entry form built wholly in its constructor: tables first, then captioned fields, grid and
// button row, and last the calls that fill them. The controls are created with the form as parent,
// so it deletes them.
class SongForm : public genform {
public:
    SongForm()
    {
        setWindowTitle("Song");
        setcalias("tblSongs");
        // Both tables are opened before any control names them: tblSongs feeds the fields and the
        // grid, tblAct the rows of the act list.
        gwtest::openBuffered(dataworkspace(), "tblAct");
        gwtest::openBuffered(dataworkspace(), "tblSongs");
        auto* layout = new QVBoxLayout(this);
        auto* fields = new QGridLayout;
        layout->addLayout(fields);
        auto addRow = [&](const QString& caption, QWidget* control) {
            auto* label = new lblgkbase(this);
            label->setText(caption);
            label->setBuddy(control);
            // Read once for both cells. Adding the label makes the grid longer, so asking again
            // for the control would put it one row below its caption.
            const int row = fields->rowCount();
            fields->addWidget(label, row, 0);
            fields->addWidget(control, row, 1);
        };
        auto* title = new txtgkbase(this);
        title->setcontrolsource("tblSongs.songtitle");
        title->setCObjMode("M");
        addRow("&Title:", title);
        auto* artist = new txtgkbase(this);
        artist->setcontrolsource("tblSongs.artist");
        addRow("A&rtist:", artist);
        auto* length = new txttimewc(this);
        bind(length, "tblSongs.songlength");
        addRow("&Length:", length);
        auto* act = new cbogkbase(this);
        act->setrowsource("tblAct", "act_nme", "act_pk");
        act->setcontrolsource("tblSongs.act_fk");
        act->setCObjMode("M");
        addRow("A&ct:", act);
        auto* active = new chkgkbase(this);
        active->setText("Active song");
        active->setcontrolsource("tblSongs.isactive");
        active->setCObjMode("M");
        // The check box carries its own caption, so it goes into the control column without a
        // label beside it.
        fields->addWidget(active, fields->rowCount(), 1);
        auto* grid = new gengrid(this);
        grid->setrecordsource("tblSongs");
        grid->setcheaderstr("Title,Artist,Length");
        // Headers and sources pair up by position, so both lists need the same order and length:
        // Length stands over songlength.
        grid->setcctrlsourcestr("songtitle,artist,songlength");
        layout->addWidget(grid);
        auto* buttons = new QHBoxLayout;
        auto* nav = new cntnav(this);
        nav->setccursor("tblSongs");
        nav->setcentity("Song");
        nav->setbeforeskip([] { return true; });
        buttons->addWidget(nav);
        buttons->addStretch();
        for (QWidget* b : std::initializer_list<QWidget*>{new cmdadd(this), new cmdsave(this), new cmdundo(this),
                                                          new cmddelete(this), new cmdexit(this)})
            buttons->addWidget(b);
        layout->addLayout(buttons);
        // Comes after the whole setup, when fields, grid and navigation bar know their sources;
        // the grid is set up after the refresh.
        refreshform();
        grid->setgrid();
    }
};

} // namespace

TEST(Screenshots, DataFormAtPixelRatiosOneAndTwoInLightAndDarkPalettes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the form is created and held for the whole pass, so the controls are built
        // and painted in this palette.
        gwtest::ScopedPalette palette(dark ? gwtest::darkPalette() : gwtest::lightPalette());
        gwtest::DataFolder data;
        ScopedScriptedDialogs dialogs;
        gwtest::storeActs({"The Quartet", "Duo"});
        gwtest::storeRows("tblSongs", {{{"pksongid", 1}, {"songtitle", "Autumn Leaves"}, {"artist", "J. Kosma"},
                                        {"songlength", "05:12"}, {"act_fk", 1}, {"isactive", true}},
                                       {{"pksongid", 2}, {"songtitle", "Blue Bossa"}, {"artist", "K. Dorham"},
                                        {"songlength", "04:30"}, {"act_fk", 1}, {"isactive", true}},
                                       {{"pksongid", 3}, {"songtitle", "Caravan"}, {"artist", "J. Tizol"},
                                        {"songlength", "06:01"}, {"act_fk", 2}, {"isactive", false}}});
        SongForm form;
        gwtest::showActive(form);
        gwtest::settle();

        // Nothing is cut off at the designed size: every caption gets the room it asks for.
        for (QWidget* w : form.findChildren<QWidget*>()) {
            // Hidden widgets are passed over, since their size need not come from the layout.
            // QAbstractButton covers the check box as well as push buttons.
            if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
                continue;
            EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->metaObject()->className();
            EXPECT_GE(w->height(), w->minimumSizeHint().height()) << w->metaObject()->className();
            // A position is relative to the widget's own parent, so it is mapped to the form
            // before the whole rectangle is tested.
            EXPECT_TRUE(form.rect().contains(QRect(w->mapTo(&form, QPoint(0, 0)), w->size())));
        }

        const QString folder = QDir(gwtest::binDir()).absoluteFilePath("../screenshots");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Writes one file per ratio, such as genform-dark_dpr2.png. A failed ASSERT leaves only
        // this lambda, so the test itself goes on.
        auto shoot = [&](const QString& name) {
            for (int ratio : {1, 2}) {
                // The pixmap is sized in device pixels: a 400 by 300 form needs 800 by 600 at
                // ratio 2. The ratio set next scales the painting; without it the form would fill
                // just the top left quarter.
                QPixmap picture(form.size() * ratio);
                picture.setDevicePixelRatio(ratio);
                picture.fill(form.palette().color(QPalette::Window));
                form.render(&picture);
                const QString file = folder + QStringLiteral("/%1-%2_dpr%3.png").arg(name, dark ? "dark" : "light").arg(ratio);
                ASSERT_TRUE(picture.save(file)) << file.toStdString();
                // Reading the file back proves that it can be loaded and has the full pixel size.
                EXPECT_EQ(QImage(file).size(), form.size() * ratio);
            }
        };
        shoot("genform");
        // A new row saved without its title: the mandatory fields show their highlight.
        form.donew();
        // Gives the mandatory check box a value at the cursor, behind the control's back, so the
        // form is refreshed before it is validated.
        form.dataworkspace().cursor("tblSongs")->setValue("isactive", false);
        form.refreshform();
        // Must run before the second picture, which is meant to show the outcome of this refused
        // validation.
        EXPECT_FALSE(form.validateform());
        gwtest::settle();
        shoot("genform-mandatory");
    }
}
