/*
 * Checks how setanchor and anchorsetter give controls their size policies, and how a window then
 * behaves when resized. The first tests call setanchor on single widgets. The later ones build a
 * window completely, then construct an anchorsetter on it, which does its work in the constructor.
 * That order matters, because the setter works on the children and the size the window has at that
 * moment.
 */
#include "libs/anchorsetter.h"
#include "libs/daterange.h"
#include "libs/genbuttons.h"
#include "libs/txtdate.h"
#include "libs/txttimewc.h"
#include "widgettest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

#include <functional>

using namespace gw;
using gwtest::settle;
using gwtest::showActive;
using P = QSizePolicy;

namespace {

using Factory = std::function<QWidget*(QWidget*)>;

QWidget* radioGroup(QWidget* parent)
{
    // The buttons sit in a group box with its own layout. The table expects this box to keep a
    // fixed height, while the bare widget of the "container" row grows both ways.
    auto* box = new QGroupBox(QStringLiteral("Show"), parent);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(new QRadioButton(QStringLiteral("Active"), box));
    layout->addWidget(new QRadioButton(QStringLiteral("Inactive"), box));
    return box;
}

QWidget* line(QWidget* parent, QFrame::Shape shape)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(shape);
    return frame;
}

QWidget* image(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // A label with a picture is expected to expand both ways, unlike a text label, so the pixmap
    // must not be null.
    QPixmap pm(8, 8);
    pm.fill(Qt::red);
    label->setPixmap(pm);
    return label;
}

} // namespace

TEST(Anchoring, SizePolicyByKindOfControl)
{
    // Each row pairs a way to build a control with the horizontal and vertical policy expected
    // after setanchor. Some kinds share a Qt class but differ in state: a QFrame counts as an
    // across or upright line by its shape, and a QLabel as text or image by its content.
    struct Case { const char* kind; Factory make; P::Policy h, v; };
    const Case cases[] = {
        {"label", [](QWidget* p) { return new QLabel(QStringLiteral("Act:"), p); }, P::Preferred, P::Fixed},
        {"text box", [](QWidget* p) { return new QLineEdit(p); }, P::Expanding, P::Fixed},
        // As wide as their content, whatever the window's width.
        {"date box", [](QWidget* p) { return new txtdate(p); }, P::Fixed, P::Fixed},
        {"length box", [](QWidget* p) { return new txttimewc(p); }, P::Fixed, P::Fixed},
        {"combo box", [](QWidget* p) { return new QComboBox(p); }, P::Expanding, P::Fixed},
        {"spinner", [](QWidget* p) { return new QSpinBox(p); }, P::Expanding, P::Fixed},
        {"date picker", [](QWidget* p) { return new QDateEdit(p); }, P::Expanding, P::Fixed},
        {"check box", [](QWidget* p) { return new QCheckBox(QStringLiteral("Fave"), p); }, P::Preferred, P::Fixed},
        {"button", [](QWidget* p) { return new cmdsave(p); }, P::Preferred, P::Fixed},
        {"picture button", [](QWidget* p) { return new cmdarrowup(p); }, P::Preferred, P::Fixed},
        {"option group", radioGroup, P::Preferred, P::Fixed},
        {"grid", [](QWidget* p) { return new QTableView(p); }, P::Expanding, P::Expanding},
        {"list", [](QWidget* p) { return new QListWidget(p); }, P::Expanding, P::Expanding},
        {"edit box", [](QWidget* p) { return new QPlainTextEdit(p); }, P::Expanding, P::Expanding},
        {"rich edit box", [](QWidget* p) { return new QTextEdit(p); }, P::Expanding, P::Expanding},
        {"page frame", [](QWidget* p) { return new QTabWidget(p); }, P::Expanding, P::Expanding},
        {"container", [](QWidget* p) { return new QWidget(p); }, P::Expanding, P::Expanding},
        {"date range", [](QWidget* p) { return new daterange(p); }, P::Expanding, P::Expanding},
        {"image", image, P::Expanding, P::Expanding},
        {"across line", [](QWidget* p) { return line(p, QFrame::HLine); }, P::Expanding, P::Fixed},
        {"upright line", [](QWidget* p) { return line(p, QFrame::VLine); }, P::Fixed, P::Expanding},
    };
    for (const auto& c : cases) {
        // A new window for each case owns the control and deletes it at the end of the round.
        QWidget window;
        QWidget* w = c.make(&window);
        setanchor(w);
        EXPECT_EQ(w->sizePolicy().horizontalPolicy(), c.h) << c.kind;
        EXPECT_EQ(w->sizePolicy().verticalPolicy(), c.v) << c.kind;
    }
}

TEST(Anchoring, OtherKindsAndDeclaredKindsKeepOrTakeTheirPolicy)
{
    QWidget window;
    auto* bar = new QProgressBar(&window);
    // A progress bar is a kind setanchor does not handle, so its policy must come out exactly as
    // Qt set it.
    const P before = bar->sizePolicy();
    setanchor(bar);
    EXPECT_EQ(bar->sizePolicy(), before);

    auto* row = new QWidget(&window);
    // The anchorKind property overrides the kind derived from the class, and must be set before
    // setanchor runs. With "none" the widget keeps Minimum, where a plain container would get
    // Expanding.
    row->setProperty("anchorKind", "none");
    row->setSizePolicy(P::Preferred, P::Minimum);
    auto* grid = new QTableView(&window);
    // "widen" turns the grid's usual Expanding height into Fixed.
    grid->setProperty("anchorKind", "widen");
    setanchor(row);
    setanchor(grid);
    EXPECT_EQ(row->sizePolicy().verticalPolicy(), P::Minimum);
    EXPECT_EQ(grid->sizePolicy().verticalPolicy(), P::Fixed);

    // A wrapping label keeps the height its width needs.
    auto* note = new QLabel(QStringLiteral("A long note"), &window);
    // Word wrap changes the vertical result from Fixed, as for a one-line label, to Preferred,
    // because a wrapped text's height depends on its width.
    note->setWordWrap(true);
    setanchor(note);
    EXPECT_EQ(note->sizePolicy().horizontalPolicy(), P::Preferred);
    EXPECT_EQ(note->sizePolicy().verticalPolicy(), P::Preferred);
}

TEST(Anchoring, ReachesControlsOnPagesAndInNestedContainersButNotInnerParts)
{
    QWidget window;
    auto* tabs = new QTabWidget(&window);
    // The page starts without a parent; addTab puts it into the tab widget, which then owns it.
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("List"));
    // Minimum differs from the Expanding a container would get, so the check below can tell an
    // untouched page from an anchored one.
    page->setSizePolicy(P::Minimum, P::Minimum);
    auto* outer = new QWidget(page);
    auto* inner = new QGroupBox(QStringLiteral("Details"), outer);
    auto* name = new QLineEdit(inner);
    auto* range = new daterange(inner);
    auto* combo = new QComboBox(inner);
    // lineEdit() is null until the combo box is editable. Ignored again serves as a mark that
    // would be lost if the setter reached the inner editor.
    combo->setEditable(true);
    combo->lineEdit()->setSizePolicy(P::Ignored, P::Ignored);

    anchorsetter setter(&window);
    EXPECT_EQ(tabs->sizePolicy().verticalPolicy(), P::Expanding);
    EXPECT_EQ(page->sizePolicy(), P(P::Minimum, P::Minimum));  // a page has no anchor of its own
    EXPECT_EQ(outer->sizePolicy().verticalPolicy(), P::Expanding);
    EXPECT_EQ(inner->sizePolicy().verticalPolicy(), P::Expanding);
    EXPECT_EQ(name->sizePolicy().verticalPolicy(), P::Fixed);
    // The date range is a compound too, but its boxes are real controls and must be reached,
    // unlike the combo box's editor.
    EXPECT_EQ(range->txtThrough()->sizePolicy().verticalPolicy(), P::Fixed);
    EXPECT_EQ(combo->lineEdit()->sizePolicy(), P(P::Ignored, P::Ignored));  // the combo's own part
    // The setter names itself although the test gave it no name.
    EXPECT_EQ(setter.objectName(), "Anchorsetter1");
}

TEST(Anchoring, AWindowGrowsSensiblyAndNeverShrinksBelowItsDesign)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* form = new QHBoxLayout;
    form->addWidget(new QLabel(QStringLiteral("Act:"), &window));
    auto* name = new QLineEdit(&window);
    form->addWidget(name);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    auto* save = new cmdsave(&window);
    auto* undo = new cmdundo(&window);
    buttons->addWidget(save);
    buttons->addWidget(undo);
    layout->addLayout(buttons);
    auto* grid = new QTableView(&window);
    auto* notes = new QPlainTextEdit(&window);
    layout->addWidget(grid);
    layout->addWidget(notes);
    // The size must be set before the setter is made, because the setter takes it as the window's
    // minimum.
    window.resize(420, 360);

    anchorsetter setter(&window);
    EXPECT_EQ(window.minimumSize(), QSize(420, 360));
    showActive(window);
    settle();
    // Geometries are read only after the window is shown and events have run; before that the
    // layout has not placed the controls.
    const QRect n0 = name->geometry(), s0 = save->geometry(), g0 = grid->geometry(), e0 = notes->geometry();

    // Both directions double. The text box and the buttons may only gain width, while the grid and
    // the notes must also share in the added height.
    window.resize(840, 720);
    settle();
    EXPECT_GT(name->width(), n0.width());
    EXPECT_EQ(name->height(), n0.height());
    EXPECT_GT(save->width(), s0.width());
    EXPECT_EQ(save->height(), s0.height());
    // Buttons in one row stay equally wide, although their captions differ.
    EXPECT_EQ(save->width(), undo->width());
    EXPECT_GT(grid->width(), g0.width());
    EXPECT_GT(grid->height(), g0.height());
    EXPECT_GT(notes->width(), e0.width());
    EXPECT_GT(notes->height(), e0.height());

    // A request for 100 by 80 is held at the minimum of 420 by 360.
    window.resize(100, 80);
    settle();
    EXPECT_EQ(window.size(), QSize(420, 360));
}

TEST(Anchoring, AWindowNotYetSizedIsDesignedAtWhatItsLayoutAsksFor)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLineEdit(&window));
    layout->addWidget(new QTableView(&window));
    // The hint is read before the setter changes any policy. The window is never resized here, so
    // the minimum must come from this hint and not from a default window size.
    const QSize wanted = window.sizeHint();
    anchorsetter setter(&window);
    EXPECT_EQ(window.minimumSize(), wanted);
}
