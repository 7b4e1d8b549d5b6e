#pragma once
// The caption of a field: a label that is the field's buddy, and the field's accessible name
// taken from it, so a screen reader names the field as the caption does.

#include <QLabel>
#include <QString>

namespace gw::sendmod {

inline QLabel* caption(const QString& text, QWidget* buddy)
{
    auto* label = new QLabel(text);
    label->setBuddy(buddy);
    buddy->setAccessibleName(QString(text).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
    return label;
}

} // namespace gw::sendmod
