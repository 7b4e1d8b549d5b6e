/*
 * Finds the container a control stands in by climbing its parents until one offers the wanted
 * interface.
 */
#include "libs/recordcontainer.h"

#include <QWidget>

namespace gw {

namespace {

template <typename T>
T* nearest(const QWidget* control)
{
    // The climb starts at the parent, so a control never finds itself. A null control gives null.
    for (QWidget* w = control ? control->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* found = dynamic_cast<T*>(w))
            return found;
    return nullptr;
}

} // namespace

RecordContainer* recordcontainer(const QWidget* control)
{
    return nearest<RecordContainer>(control);
}

ClearContainer* clearcontainer(const QWidget* control)
{
    return nearest<ClearContainer>(control);
}

} // namespace gw
