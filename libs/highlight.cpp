#include "libs/highlight.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <initializer_list>

namespace gw {

namespace {

const char* const kPainted = "gwMandatoryPainted";
const char* const kPalette = "gwPaletteBeforeMandatory";
const char* const kAutoFill = "gwAutoFillBeforeMandatory";
const char* const kNoBackground = "gwNoBackgroundBeforeMandatory";

// Entry fields show their value on the base colour; everything else on its window colour.
bool usesBase(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

double luminance(const QColor& c)
{
    auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

} // namespace

double contrastratio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor mandatoryink(const QPalette& palette)
{
    // The palette's own colour that reads best on the yellow: its text colour in a light palette,
    // its dark background colour in a dark one.
    QColor best = palette.color(QPalette::Active, QPalette::Text);
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Base, QPalette::Window, QPalette::Shadow})
        if (const QColor c = palette.color(QPalette::Active, role); contrastratio(c, mandatorycolor()) > contrastratio(best, mandatorycolor()))
            best = c;
    // A palette with nothing dark in it still gets a readable text.
    return contrastratio(best, mandatorycolor()) >= 7.0 ? best : QColor(Qt::black);
}

void paintmandatory(QWidget* control)
{
    if (!control)
        return;
    if (!mandatorypainted(control)) {
        control->setProperty(kPalette, control->testAttribute(Qt::WA_SetPalette) ? QVariant(control->palette()) : QVariant());
        control->setProperty(kAutoFill, control->autoFillBackground());
        control->setProperty(kNoBackground, control->testAttribute(Qt::WA_NoSystemBackground));
        control->setProperty(kPainted, true);
    }
    QPalette p = control->palette();
    const QColor yellow = mandatorycolor();
    const QColor ink = mandatoryink(p);
    // Every role the control draws its value, its frame or its box with gets the yellow, and every
    // role its text is drawn with the dark ink, so the field reads the same in light and dark
    // palettes: a text box its base, a drop-down list its button face as well, a check box its
    // whole area and the box of its mark.
    QList<QPalette::ColorRole> fills{QPalette::Base};
    QList<QPalette::ColorRole> inks{QPalette::Text, QPalette::PlaceholderText};
    const bool wholeArea = !usesBase(control);
    if (qobject_cast<QComboBox*>(control)) {
        fills << QPalette::Button;
        inks << QPalette::ButtonText;
    }
    if (wholeArea) {
        // Buttons (a check box is one) draw on their background role, which is not the window's.
        fills << QPalette::Window << control->backgroundRole();
        inks << QPalette::WindowText << QPalette::ButtonText << control->foregroundRole();
    }
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        for (auto role : fills)
            p.setColor(group, role, yellow);
        for (auto role : inks)
            p.setColor(group, role, ink);
    }
    control->setPalette(p);
    if (wholeArea) {
        control->setAttribute(Qt::WA_NoSystemBackground, false);
        control->setAutoFillBackground(true);
    }
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        area->viewport()->update();
    control->update();
}

void clearmandatory(QWidget* control)
{
    if (!mandatorypainted(control))
        return;
    const QVariant palette = control->property(kPalette);
    control->setPalette(palette.isValid() ? palette.value<QPalette>() : QPalette());
    control->setAutoFillBackground(control->property(kAutoFill).toBool());
    control->setAttribute(Qt::WA_NoSystemBackground, control->property(kNoBackground).toBool());
    control->setProperty(kPalette, QVariant());
    control->setProperty(kAutoFill, QVariant());
    control->setProperty(kNoBackground, QVariant());
    control->setProperty(kPainted, QVariant());
}

bool mandatorypainted(const QWidget* control)
{
    return control && control->property(kPainted).toBool();
}

} // namespace gw
