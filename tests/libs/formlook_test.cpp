// How the framework's controls look whatever the palette: the mandatory highlight on every kind of
// field, grids that scroll to long content, boxes as wide as what they hold, pictures in the
// palette's colour and in their small design, and caption-and-field rows.

#include "datafixture.h"
#include "libs/cmdbase.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/gigkit.h"
#include "libs/highlight.h"
#include "libs/icons.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "palettes.h"
#include "widgettest.h"

#include <QAccessible>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <QVBoxLayout>

#include <functional>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;

namespace {

using gwtest::darkPalette;
using gwtest::lightPalette;

// Asks for strong red and green with clearly less blue. (255, 255, 128) passes; white fails
// because its blue is 255, and the pale grey (210, 210, 185) fails because red exceeds blue by
// just 25.
bool nearYellow(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) < 190 && qRed(p) - qBlue(p) > 60;
}

// Share of the control's own pixels that show the highlight, and that are near black.
struct Shares {
    // Both are fractions from 0 to 1 of the whole picture, frame and text included.
    double yellow = 0;
    double black = 0;
};

Shares shares(QWidget* w)
{
    // grab() paints the control into a picture without reading the screen, so windows lying over
    // it do not matter. The conversion gives one known pixel format to read.
    const QImage image = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    int yellow = 0, black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparisons yield 0 or 1 and are added up as counts.
            yellow += nearYellow(p);
            black += qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40;
        }
    // Made a double so that the divisions below are not integer ones, which would turn nearly all
    // shares into 0. The control must have a size, or this is 0.
    const double all = double(image.width()) * image.height();
    return {yellow / all, black / all};
}

} // namespace

TEST(MandatoryHighlight, TextBoxesDropDownListsAndCheckBoxesAreYellowAndReadableInLightAndDarkPalettes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget window;
        // Fusion paints from the palette, whereas a native style may ignore the colours set here
        // and make the pixel counts depend on the desktop theme.
        window.setStyle(QStyleFactory::create("Fusion"));
        window.setPalette(dark ? darkPalette() : lightPalette());
        auto* layout = new QVBoxLayout(&window);
        auto* text = new txtgkbase;
        text->setText("Untitled");
        auto* combo = new cbogkbase;
        combo->setrowsource([] { return QList<ComboEntry>{{"The Quartet", 1}, {"Duo", 2}}; });
        combo->setCurrentIndex(0);
        auto* check = new chkgkbase;
        check->setText("Active song");
        for (QWidget* w : std::initializer_list<QWidget*>{text, combo, check}) {
            // Qt does not hand a style set on a widget down to its children, so the fields get it
            // one by one.
            w->setStyle(window.style());
            layout->addWidget(w);
        }
        showActive(window);
        // Pairs a control with the palette role its text is drawn in, because the highlight must
        // change the role that the control really uses.
        struct Field {
            QWidget* control;
            QPalette::ColorRole ink;
        };
        // A line edit draws with Text, a drop-down list that cannot be edited draws like a button
        // with ButtonText, and the check box is asked for its own role.
        for (const Field& f : {Field{text, QPalette::Text}, Field{combo, QPalette::ButtonText},
                               Field{check, check->foregroundRole()}}) {
            SCOPED_TRACE(f.control->metaObject()->className());
            paintmandatory(f.control);
            settle();
            const Shares s = shares(f.control);
            // The yellow share stays well below 1 because frame, text and arrow or tick box take
            // part of the picture.
            EXPECT_GT(s.yellow, 0.35);
            EXPECT_LT(s.black, 0.20);  // no dark bar over the field, only its text
            // Measured from the palette, not from pixels, since smoothed letter edges would blur
            // the result. In the dark palette the light ink has to be replaced to reach a ratio of
            // 7 on the highlight.
            EXPECT_GE(contrastratio(f.control->palette().color(QPalette::Active, f.ink), mandatorycolor()), 7.0);
            clearmandatory(f.control);
            settle();
            EXPECT_LT(shares(f.control).yellow, 0.05);
            // Removing the highlight must bring back the ink as well as the background: dark ink
            // left behind in the dark palette would be unreadable.
            EXPECT_EQ(f.control->palette().color(QPalette::Active, f.ink), window.palette().color(QPalette::Active, f.ink));
        }
    }
}

namespace {

// The member order carries meaning: the database opens before the window is built and closes after
// the window and its cursors are gone.
struct ActsList {
    gwtest::DataFolder data;
    frmgkbase window{nullptr, WorkspaceChoice::Private};
    gengrid* grid = new gengrid(&window);

    explicit ActsList(const QStringList& names)
    {
        gwtest::storeActs(names);
        gwtest::openBuffered(window.dataworkspace(), "tblAct");
        (new QVBoxLayout(&window))->addWidget(grid);
        // The grid needs its column count before a field is assigned to the column, and the record
        // source comes last.
        grid->setcolumncount(1);
        grid->setcctrlsourcestr("tblAct.act_nme");
        grid->setrecordsource("tblAct");
        window.resize(260, 200);
        showActive(window);
        // Called once the window is shown, because the fitted width depends on the real width of
        // the viewport.
        grid->setgrid();
        settle();
    }
};

} // namespace

TEST(ListGrid, LongContentScrollsSidewaysAndShortContentFillsTheWidth)
{
    struct Case {
        const char* name;
        bool stretchAsked;  // a window asked its header to stretch the last section
    };
    for (const Case& c : {Case{"plain grid", false}, Case{"header told to stretch", true}}) {
        SCOPED_TRACE(c.name);
        {
            // Each list sits in a block of its own, so its window and database are closed before
            // the next one opens.
            ActsList list({"Zydeco Kings and the Bayou Horns of the Lower Mississippi Delta Revue", "Duo"});
            // Stretching would squeeze the long column into the viewport and leave nothing to
            // scroll. The flag is set after the first layout and setgrid() runs again, which has
            // to restore the fit to the content.
            if (c.stretchAsked) {
                list.grid->horizontalHeader()->setStretchLastSection(true);
                list.grid->setgrid();
                settle();
            }
            EXPECT_EQ(list.grid->horizontalScrollMode(), QAbstractItemView::ScrollPerPixel);
            EXPECT_EQ(list.grid->verticalScrollMode(), QAbstractItemView::ScrollPerPixel);
            // The longest text is searched for instead of taken from a fixed row, so the test does
            // not depend on the order of the records.
            QString longest;
            for (int r = 0; r < list.grid->model()->rowCount(); ++r)
                if (const QString t = list.grid->model()->index(r, 0).data().toString(); t.size() > longest.size())
                    longest = t;
            // The long name has 69 characters; an empty or shortened list would make the width
            // checks below meaningless.
            ASSERT_GT(longest.size(), 30);
            // The advance is the bare text width without cell margins, so the column may be wider
            // but not narrower.
            const int need = list.grid->fontMetrics().horizontalAdvance(longest);
            EXPECT_GE(list.grid->columnWidth(0), need);
            EXPECT_GT(list.grid->horizontalScrollBar()->maximum(), 0);
        }
        {
            ActsList list({"Duo", "Trio"});
            if (c.stretchAsked) {
                list.grid->horizontalHeader()->setStretchLastSection(true);
                list.grid->setgrid();
                settle();
            }
            EXPECT_EQ(list.grid->columnWidth(0), list.grid->viewport()->width());
            EXPECT_EQ(list.grid->horizontalScrollBar()->maximum(), 0);
            // The window grows: the last column follows.
            list.window.resize(420, 200);
            // setgrid() is not called after the resize: the grid itself has to follow the new
            // viewport width.
            settle();
            EXPECT_EQ(list.grid->columnWidth(0), list.grid->viewport()->width());
        }
    }
}

TEST(BoxWidths, ShortBoxesFitTheirContentAndLongOnesTakeTheWindowsWidth)
{
    // A framework window: its anchoring gives the controls their size policies.
    gwtest::DataFolder data;
    frmgkbase window{nullptr, WorkspaceChoice::Private};
    window.setModal(false);
    auto* fields = new QGridLayout(&window);
    auto* length = new txttimewc;
    auto* date = new txtdate;
    auto* key = new txtgkbase;
    key->setMaxLength(5);
    auto* title = new txtgkbase;  // no maximum length
    int row = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{length, date, key, title}) {
        fields->addWidget(new QLabel("Caption:"), row, 0);
        // The row number advances here, after both the caption and its box have used it.
        fields->addWidget(w, row++, 1);
    }
    // The spare width of the window goes to the column of boxes, so a short box stays narrow
    // through its own limits and not for lack of room.
    fields->setColumnStretch(1, 1);
    window.resize(700, 200);
    showActive(window);
    settle();
    const QFontMetrics fm(length->font());
    struct Case {
        QLineEdit* box;
        QString content;
    };
    // Each sample is as long as its box allows, such as five characters for the key box. The 60
    // extra pixels leave space for frame and margins.
    for (const Case& c : {Case{length, "00:00"}, Case{date, "00/00/0000"}, Case{key, "x0Ab9"}}) {
        SCOPED_TRACE(c.content);
        EXPECT_GE(c.box->width(), fm.horizontalAdvance(c.content));
        EXPECT_LT(c.box->width(), fm.horizontalAdvance(c.content) + 60);
        EXPECT_LT(c.box->width(), 300);
    }
    EXPECT_GT(title->width(), 500);
    // A length shows whole in its box.
    length->setValue("23:59");
    EXPECT_GE(length->width(), fm.horizontalAdvance("23:59") + 4);
}

TEST(Icons, PicturesTakeTheColourOfTheButtonsPalette)
{
    // Averages the lightness, from 0 to 255, of pixels that are more than half opaque. Transparent
    // ones are skipped, as their hidden colour would distort the mean; -1 reports that there was
    // nothing to average.
    auto meanLightness = [](const QImage& image) {
        double sum = 0;
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb p = image.pixel(x, y); qAlpha(p) > 128) {
                    sum += QColor(p).lightness();
                    ++n;
                }
        return n ? sum / n : -1.0;
    };
    cmdsave save;
    save.setPalette(lightPalette());
    // The icon is asked for again after each change of palette, as a copy taken earlier could keep
    // the old colour. The same drawing must come out dark on the light palette and light on the
    // dark one.
    const double onLight = meanLightness(save.icon().pixmap(QSize(16, 16), 1.0).toImage());
    save.setPalette(darkPalette());
    const double onDark = meanLightness(save.icon().pixmap(QSize(16, 16), 1.0).toImage());
    EXPECT_LT(onLight, 80);
    EXPECT_GT(onDark, 180);
    // Coloured parts keep their colour: the red of Delete.
    const QImage red = icon("delete", Qt::white).pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    // Red parts need strong red and weak green. The white lines asked for above have green at 255
    // and are not counted, so the total measures the coloured part alone.
    int reddish = 0;
    for (int y = 0; y < red.height(); ++y)
        for (int x = 0; x < red.width(); ++x)
            reddish += qAlpha(red.pixel(x, y)) > 128 && qRed(red.pixel(x, y)) > 150 && qGreen(red.pixel(x, y)) < 120;
    EXPECT_GT(reddish, 10);
}

TEST(Icons, SmallPicturesUseTheirSixteenPixelDesign)
{
    // The small design draws straight lines on whole pixels; the large one squeezed to 16 pixels
    // smears them over two.
    for (const char* name : {"add", "disk", "page_add"}) {
        const QImage image = icon(name).pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
        int solid = 0, smeared = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // Opacity tells sharp from smeared: up to 25 counts as empty, 230 and more as
                // solid, and what lies between as a half-covered edge. A line one pixel wide gives
                // one solid pixel across its width when it lies on the pixel grid, but two
                // half-covered ones when it straddles it.
                const int a = qAlpha(image.pixel(x, y));
                solid += a >= 230;
                smeared += a > 25 && a < 230;
            }
        EXPECT_GT(solid, 2 * smeared) << name << " solid " << solid << " smeared " << smeared;
    }
    // Twice the size at pixel ratio 2 is still the small design, drawn sharp.
    const QImage two = icon("add").pixmap(QSize(16, 16), 2.0).toImage();
    // The picture has 32 real pixels a side for a logical size of 16, so the size of the image
    // shows that the pixel ratio was applied.
    EXPECT_EQ(two.size(), QSize(32, 32));
}
