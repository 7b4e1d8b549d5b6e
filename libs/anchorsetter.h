#pragma once
// Windows never shrink below their designed size and grow sensibly: text-like controls and
// buttons widen with the window but keep their height (a text box as wide as its content, such as
// a length or a date box, keeps its width); grids, lists, edit boxes, images,
// containers and page frames grow in both directions. The window's layouts do the resizing; the
// anchorsetter gives every control the size policy of its kind.
//
// A control may name its kind itself in the dynamic property "anchorKind" ("widen", "scale" or
// "none"), e.g. a row of buttons that should stay as it is.

#include <QObject>
#include <QSize>

class QWidget;

namespace gw {

enum class AnchorKind {
    None,   // keeps the policy it has (pages, button groups, anything else)
    Widen,  // labels, text boxes, combo boxes, check boxes, spinners, option groups and buttons
    Scale,  // grids, lists, edit boxes, images, lines, containers and page frames
};

AnchorKind anchorkind(const QWidget* control);

// Anchors the controls inside the control first (the pages of a page frame, the controls of a page
// or container), then the control itself by its kind.
void setanchor(QWidget* control);

// The member object of a window that anchors it: on creation it makes the window's present size
// (or, before the window was sized, the size its layout asks for) its minimum, and anchors every
// control directly on the window.
class anchorsetter : public QObject {
    Q_OBJECT
public:
    explicit anchorsetter(QWidget* window);

    // The size a window was designed with.
    static QSize designedSize(const QWidget* window);
};

} // namespace gw
