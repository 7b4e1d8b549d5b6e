// The mandatory-field check of a data form: which controls it finds, in which order, what counts
// as empty, the highlight and the messages.

#include "core/scripteddialogs.h"
#include "datafixture.h"
#include "libs/binding.h"
#include "core/developerbuild.h"
#include "libs/genform.h"
#include "libs/gengrid.h"
#include "libs/gigkit.h"
#include "libs/highlight.h"
#include "messages.h"
#include "widgettest.h"

#include <QDate>
#include <QVBoxLayout>

using namespace gw;

namespace {

// Makes a text box bound to source; the mode "M" is what makes it mandatory for the check. The
// parent owns the box, and the order of the calls is the order of the children.
txtgkbase* mandatoryBox(QWidget* parent, const QString& source)
{
    auto* box = new txtgkbase(parent);
    box->setcontrolsource(source);
    box->setCObjMode("M");
    // A parent without a layout still gets the box as its child, just not placed.
    parent->layout() ? parent->layout()->addWidget(box) : void();
    return box;
}

// Asks for the Active colours by name, so the result does not depend on whether the window has the
// focus.
QColor baseColour(const QWidget* w)
{
    return w->palette().color(QPalette::Active, QPalette::Base);
}

// A song form whose mandatory controls stand at every depth: directly on the window, in nested
// containers, on the second page of a page frame and in a grid column.
struct SongForm {
    // Declared before the form, so the folder exists before the form opens a table and goes only
    // after the form is gone.
    gwtest::DataFolder data;
    genform form;
    Cursor* songs = nullptr;
    txtgkbase* title = nullptr;
    txtgkbase* artist = nullptr;
    chkgkbase* active = nullptr;
    gengrid* grid = nullptr;
    txtgkbase* plain = nullptr;
    txtgkbase* length = nullptr;

    SongForm()
    {
        // artist, keyof and tempo are left out and so are empty, act_fk is 0 and isactive is
        // false. That makes five empty fields, each bound below to a mandatory control or grid
        // column; only the title has a value.
        gwtest::storeRows("tblSongs", {{{"pksongid", 1}, {"songtitle", "Alpha"}, {"songlength", "03:45"},
                                        {"isactive", false}, {"act_fk", 0}}});
        Workspace& ws = form.dataworkspace();
        form.setcalias("tblSongs");
        songs = gwtest::openBuffered(ws, "tblSongs");
        gwtest::openBuffered(ws, "tblSetlists");  // open, but past its last row: empty
        new QVBoxLayout(&form);

        title = mandatoryBox(&form, "tblsongs.songtitle");
        auto* outer = new cntgkbase(&form);
        new QVBoxLayout(outer);
        auto* inner = new cntgkbase(outer);
        new QVBoxLayout(inner);
        outer->layout()->addWidget(inner);
        form.layout()->addWidget(outer);
        artist = mandatoryBox(inner, "tblsongs.artist");
        // Put into outer after inner, so the check meets the artist box inside inner first and
        // lists act_fk second.
        mandatoryBox(outer, "tblsongs.act_fk");  // zero

        auto* pages = new pgfgkbase(&form);
        form.layout()->addWidget(pages);
        new QVBoxLayout(pages->page(2));
        active = new chkgkbase(pages->page(2));
        active->setcontrolsource("tblsongs.isactive");  // false
        active->setCObjMode("M");

        grid = new gengrid(&form);
        form.layout()->addWidget(grid);
        grid->setrecordsource("tblSongs");
        grid->setcctrlsourcestr("tblsongs.songtitle,tblsongs.keyof");
        // Columns count from 0, so this makes keyof mandatory and leaves the title column
        // optional.
        grid->setcolumnmode(1, "M");

        plain = mandatoryBox(&form, "lcname");                    // no dot: a plain variable
        // An open table without a current row adds nothing to the list, whereas the closed one
        // below is listed with the value NULL.
        mandatoryBox(&form, "tblSetlists.setdesc");               // past the last row
        mandatoryBox(&form, "tblAttach.attach_txt");              // not open
        auto* tempo = mandatoryBox(&form, "tblsongs.songtitle");  // the source to use names tempo
        // The property wins over the control source: songtitle has a value, yet the box is
        // reported, and under tblsongs.tempo.
        tempo->setProperty("usecontrolsource", "tblsongs.tempo");
        // Bound to the same empty field as the mandatory grid column, so keyof must be listed
        // once, not twice.
        length = new txtgkbase(&form);                            // not mandatory
        length->setcontrolsource("tblsongs.keyof");
        form.layout()->addWidget(length);
        form.refreshform();
    }
};

} // namespace

TEST(EmptyValue, NullBlanksZeroFalseAndNoDateAreEmpty)
{
    struct Case { QVariant value; bool empty; };
    // -2 and 0.5 show that only zero itself is empty, not a negative number or one that would be
    // cut to zero; " x " shows that blanks around a text do not make it empty.
    const Case cases[] = {
        {QVariant(), true},          {QVariant(QString()), true}, {QString("   "), true},
        {0, true},                   {qlonglong(0), true},        {0.0, true},
        {false, true},               {QDate(), true},             {QString(" x "), false},
        {1, false},                  {-2, false},                 {0.5, false},
        {true, false},               {QDate(2024, 1, 1), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isemptyvalue(c.value), c.empty) << c.value.toString().toStdString() << " " << c.value.typeName();
}

TEST(MandatoryCheck, FindsEmptyFieldsAtEveryDepthInTheirOrder)
{
    ScopedScriptedDialogs d;
    SongForm f;
    f.artist->setText("typed but not stored");  // the check reads the field, not the box
    EXPECT_FALSE(f.form.validateform());

    // Each entry pairs the source with the value as text. The variable lcname and the field of
    // tblSetlists are mandatory too but are passed over.
    const QList<EmptyField> expected{
        {"tblsongs.artist", ""},     {"tblsongs.act_fk", "0"},     {"tblsongs.isactive", "false"},
        {"tblsongs.keyof", ""},      {"tblAttach.attach_txt", "NULL"}, {"tblsongs.tempo", ""},
    };
    EXPECT_EQ(f.form.aemptyflds(), expected);

    ASSERT_EQ(d->messages().size(), 1u);
    gwtest::expectRequiredFields(d->messages()[0]);

    // Each empty one is painted yellow; the others keep their colours.
    EXPECT_EQ(baseColour(f.artist), mandatorycolor());
    // A check box has no text area to colour, so its Window colour is used, which a child widget
    // fills in only when autoFillBackground is on.
    EXPECT_EQ(f.active->palette().color(QPalette::Window), mandatorycolor());
    EXPECT_TRUE(f.active->autoFillBackground());
    EXPECT_EQ(f.grid->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), mandatorycolor());
    EXPECT_FALSE(f.grid->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(mandatorypainted(f.title));
    EXPECT_FALSE(mandatorypainted(f.plain));
    EXPECT_NE(baseColour(f.title), mandatorycolor());

    // Nothing was saved.
    EXPECT_TRUE(f.songs->currentRowChanged() == false);
}

TEST(MandatoryCheck, APaintedControlGetsItsColourBackOnceItsFieldHasAValue)
{
    ScopedScriptedDialogs d;
    SongForm f;
    const QColor before = baseColour(f.artist);
    EXPECT_FALSE(f.form.validateform());
    // The check itself never unpaints, even when run again.
    f.songs->setValue("artist", "Someone");
    f.songs->setValue("keyof", "G");
    // It fails again because act_fk, isactive, tempo and the field of the closed table are still
    // empty; artist and keyof now have values but keep their paint.
    EXPECT_FALSE(f.form.validateform());
    EXPECT_TRUE(mandatorypainted(f.artist));
    // The refresh takes the paint off, control by control: artist and the keyof cell are cleared,
    // while isactive stays yellow.
    f.form.refreshform();
    EXPECT_FALSE(mandatorypainted(f.artist));
    EXPECT_EQ(baseColour(f.artist), before);
    EXPECT_FALSE(f.grid->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    EXPECT_TRUE(mandatorypainted(f.active));  // still false
}

TEST(MandatoryCheck, ADeveloperBuildListsTheEmptyFields)
{
    ScopedScriptedDialogs d;
    setdeveloperbuild(true);
    SongForm f;
    // Four of the six empty fields are filled, which leaves artist and the field of the closed
    // table for the list.
    f.songs->setValue("isactive", true);
    f.songs->setValue("act_fk", 3);
    f.songs->setValue("keyof", "G");
    f.songs->setValue("tempo", "Fast");
    EXPECT_FALSE(f.form.validateform());
    // The switch outlives this test, so it is put back before the first ASSERT, which on failure
    // would leave the function and skip the reset.
    setdeveloperbuild(false);
    ASSERT_EQ(d->messages().size(), 2u);
    gwtest::expectRequiredFields(d->messages()[0]);
    // One line per field: the source, a tab and the value. The value of artist is empty, so its
    // line ends with the tab.
    gwtest::expectMessage(d->messages()[1], "tblsongs.artist\t\ntblAttach.attach_txt\tNULL",
                          "Developer Info: List of Empty Fields", MsgIcon::Information, MsgButtons::Ok);
}

TEST(MandatoryCheck, AFormWithoutMandatoryControlsAlwaysPasses)
{
    ScopedScriptedDialogs d;
    gwtest::DataFolder data;
    genform form;
    form.setcalias("tblSongs");
    gwtest::openBuffered(form.dataworkspace(), "tblSongs");
    auto* box = new txtgkbase(&form);
    box->setcontrolsource("tblsongs.songtitle");  // empty, but not mandatory
    EXPECT_TRUE(form.validateform());
    EXPECT_TRUE(form.aemptyflds().isEmpty());
    EXPECT_TRUE(d->messages().empty());
}

TEST(MandatoryCheck, StartsAtTheGivenPartOfTheWindow)
{
    ScopedScriptedDialogs d;
    SongForm f;
    // The parent of the artist box is the inner container, so act_fk, which stands in the outer
    // one, is not looked at.
    EXPECT_FALSE(f.form.chkmandatory(f.artist->parentWidget()));
    EXPECT_EQ(f.form.aemptyflds(), (QList<EmptyField>{{"tblsongs.artist", ""}}));
    // Drop the artist entry, so that the empty list after the next call speaks for the title
    // alone.
    f.form.resetemptyflds();
    EXPECT_TRUE(f.form.chkmandatory(f.title));
    EXPECT_TRUE(f.form.aemptyflds().isEmpty());
    // A grid can be the starting point itself; its mandatory column is then checked as it is from
    // the window.
    EXPECT_FALSE(f.form.chkmandatory(f.grid));
    EXPECT_EQ(f.form.aemptyflds(), (QList<EmptyField>{{"tblsongs.keyof", ""}}));
    EXPECT_TRUE(d->messages().empty());  // only validateform reports
}
