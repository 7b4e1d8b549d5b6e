#pragma once
// The light yellow that marks an empty mandatory field. Painting keeps the control's own colours
// so that clearing gives them back. Text boxes, drop-down lists and check boxes are painted: the
// field's area turns yellow and its text takes the palette's colour that reads best on it, so a
// painted field stays readable in a dark palette too.

#include <QColor>
#include <QPalette>

class QWidget;

namespace gw {

inline QColor mandatorycolor() { return QColor(255, 255, 128); }

// The colour a painted field's text is drawn in: of the palette's colours the one with the most
// contrast to the yellow (black when none has enough).
QColor mandatoryink(const QPalette& palette);
// The contrast ratio of two colours by their relative luminance (1 to 21).
double contrastratio(const QColor& a, const QColor& b);

void paintmandatory(QWidget* control);
void clearmandatory(QWidget* control);
bool mandatorypainted(const QWidget* control);

} // namespace gw
