#include "libs/highlight.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace gw {

namespace {

const char* const kPainted = "gwMandatoryPainted";
const char* const kPalette = "gwPaletteBeforeMandatory";
const char* const kAutoFill = "gwAutoFillBeforeMandatory";

// Entry fields show their value on the base colour; everything else on its window colour.
bool usesBase(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
           || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

} // namespace

void paintmandatory(QWidget* control)
{
    if (!control)
        return;
    if (!mandatorypainted(control)) {
        control->setProperty(kPalette, control->testAttribute(Qt::WA_SetPalette) ? QVariant(control->palette()) : QVariant());
        control->setProperty(kAutoFill, control->autoFillBackground());
        control->setProperty(kPainted, true);
    }
    QPalette p = control->palette();
    const QPalette::ColorRole role = usesBase(control) ? QPalette::Base : QPalette::Window;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(group, role, mandatorycolor());
    control->setPalette(p);
    if (role == QPalette::Window)
        control->setAutoFillBackground(true);
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        area->viewport()->update();
}

void clearmandatory(QWidget* control)
{
    if (!mandatorypainted(control))
        return;
    const QVariant palette = control->property(kPalette);
    control->setPalette(palette.isValid() ? palette.value<QPalette>() : QPalette());
    control->setAutoFillBackground(control->property(kAutoFill).toBool());
    control->setProperty(kPalette, QVariant());
    control->setProperty(kAutoFill, QVariant());
    control->setProperty(kPainted, QVariant());
}

bool mandatorypainted(const QWidget* control)
{
    return control && control->property(kPainted).toBool();
}

} // namespace gw
