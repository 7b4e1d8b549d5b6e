/*
 * Walks a window's tree of controls and gives each a size policy according to its kind, leaving
 * the actual resizing to the layouts. The constructor fixes the minimum size and calls setanchor()
 * for the window's direct controls; setanchor() descends through placedControls() and then asks
 * anchorkind() how to treat the control itself. The walk happens once, so controls must exist
 * before the anchorsetter is made; those added later keep their own policies.
 */
#include "libs/anchorsetter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace gw {

namespace {

// True when the box has direct child widgets and all are radio buttons. One other widget among
// them, or no child at all, makes it an ordinary container that grows both ways.
bool isOptionGroup(const QWidget* w)
{
    const auto* box = qobject_cast<const QGroupBox*>(w);
    if (!box)
        return false;
    const auto children = box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    return !children.isEmpty()
           && std::all_of(children.begin(), children.end(), [](QWidget* c) { return qobject_cast<QRadioButton*>(c); });
}

bool isLine(const QWidget* w)
{
    const auto* frame = qobject_cast<const QFrame*>(w);
    return frame && (frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine);
}

bool isImage(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && !label->pixmap().isNull();
}

// Controls whose child widgets are their own inner parts, not controls placed in them.
bool isLeafControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLabel*>(w)
           || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractSlider*>(w)
           || qobject_cast<const QProgressBar*>(w) || qobject_cast<const QTabBar*>(w)
           || (qobject_cast<const QAbstractScrollArea*>(w) && !qobject_cast<const QScrollArea*>(w));
}

// Covers tab pages too, because QTabWidget keeps its pages in an inner QStackedWidget.
bool isPage(const QWidget* w)
{
    return w->parentWidget() && qobject_cast<const QStackedWidget*>(w->parentWidget());
}

// Tab widgets, stacks and scroll areas are asked for their pages or content directly, since their
// child widgets include inner parts such as the tab bar or viewport. Leaf controls yield nothing,
// which keeps the line edit inside a spin box or an editable combo box from being anchored.
QList<QWidget*> placedControls(QWidget* w)
{
    QList<QWidget*> out;
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->widget(i);
        return out;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(w)) {
        for (int i = 0; i < stack->count(); ++i)
            out << stack->widget(i);
        return out;
    }
    if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
        if (scroll->widget())
            out << scroll->widget();
        return out;
    }
    if (isLeafControl(w))
        return out;
    // Dialogs and other windows parented here are skipped: they are not laid out inside this
    // control.
    for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            out << child;
    return out;
}

// How far a widening control grows: entry fields take the room, the rest grows when given some.
// A box that is as wide as its content (a length, a date, a short field) keeps that width.
QSizePolicy::Policy widenPolicy(const QWidget* w)
{
    const QSizePolicy::Policy own = w->sizePolicy().horizontalPolicy();
    // Fixed and Maximum lack the grow flag, so a line edit with either keeps its width.
    if (qobject_cast<const QLineEdit*>(w) && !(own & QSizePolicy::GrowFlag))
        return own;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return QSizePolicy::Expanding;
    return QSizePolicy::Preferred;
}

} // namespace

// The order of the tests decides. The control's own "anchorKind" comes first, and an unknown word
// there falls through to the tests by type. Images and lines must be caught before the label test,
// because a QLabel showing a pixmap would otherwise widen instead of scale.
AnchorKind anchorkind(const QWidget* w)
{
    const QString declared = w->property("anchorKind").toString().toLower();
    if (declared == QLatin1String("widen"))
        return AnchorKind::Widen;
    if (declared == QLatin1String("scale"))
        return AnchorKind::Scale;
    if (declared == QLatin1String("none"))
        return AnchorKind::None;

    if (isPage(w) || qobject_cast<const QDialogButtonBox*>(w))
        return AnchorKind::None;
    if (isImage(w) || isLine(w))
        return AnchorKind::Scale;
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractButton*>(w) || isOptionGroup(w))
        return AnchorKind::Widen;
    if (qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QTabWidget*>(w)
        || qobject_cast<const QStackedWidget*>(w))
        return AnchorKind::Scale;
    // Reached by sliders, progress bars and tab bars; the other leaf controls were settled above.
    if (isLeafControl(w))
        return AnchorKind::None;
    return AnchorKind::Scale;  // a container
}

void setanchor(QWidget* control)
{
    if (!control)
        return;
    for (QWidget* child : placedControls(control))
        setanchor(child);

    // Changing a copy of the present policy preserves its stretch factors and other flags.
    QSizePolicy policy = control->sizePolicy();
    switch (anchorkind(control)) {
    // Leaves just this control alone; the controls inside it were anchored above.
    case AnchorKind::None:
        return;
    case AnchorKind::Widen:
        policy.setHorizontalPolicy(widenPolicy(control));
        // A label that wraps needs the height its width gives it.
        if (const auto* label = qobject_cast<const QLabel*>(control); label && label->wordWrap())
            policy.setVerticalPolicy(QSizePolicy::Preferred);
        else
            policy.setVerticalPolicy(QSizePolicy::Fixed);
        break;
    case AnchorKind::Scale:
        if (const auto* frame = qobject_cast<const QFrame*>(control); frame && isLine(frame)) {
            // A line grows along its length only.
            const bool across = frame->frameShape() == QFrame::HLine;
            policy.setHorizontalPolicy(across ? QSizePolicy::Expanding : QSizePolicy::Fixed);
            policy.setVerticalPolicy(across ? QSizePolicy::Fixed : QSizePolicy::Expanding);
        } else {
            policy.setHorizontalPolicy(QSizePolicy::Expanding);
            policy.setVerticalPolicy(QSizePolicy::Expanding);
        }
        break;
    }
    control->setSizePolicy(policy);
}

// An explicit size wins. Otherwise the larger of the two hints is taken per dimension: a hint of
// 300x200 with a minimum of 320x150 gives 320x200. A window that was never sized would report a
// default size here, not its design.
QSize anchorsetter::designedSize(const QWidget* window)
{
    if (window->testAttribute(Qt::WA_Resized))
        return window->size();
    const QSize asked = window->sizeHint().expandedTo(window->minimumSizeHint());
    // A window without a layout asks for nothing: its present size is its design.
    return asked.isValid() ? asked : window->size();
}

anchorsetter::anchorsetter(QWidget* window) : QObject(window)
{
    setObjectName(QStringLiteral("Anchorsetter1"));
    if (!window)
        return;
    // Measured before any policy changes, because a layout's minimum size depends on the policies
    // of its items.
    window->setMinimumSize(designedSize(window));
    for (QWidget* child : placedControls(window))
        setanchor(child);
}

} // namespace gw
