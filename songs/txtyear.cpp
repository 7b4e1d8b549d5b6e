#include "songs/txtyear.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <QTimer>

namespace gw {

txtyear::txtyear(QWidget* parent) : txtgkbase(parent)
{
    // Four optional digits.
    setInputMask(QStringLiteral("0000"));
    setMaxLength(4);
}

void txtyear::focusInEvent(QFocusEvent* event)
{
    txtgkbase::focusInEvent(event);
    // After the click that may have brought the focus has placed the caret.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

void txtyear::mousePressEvent(QMouseEvent* event)
{
    txtgkbase::mousePressEvent(event);
    if (text().isEmpty())
        setCursorPosition(0);
}

void txtyear::mouseReleaseEvent(QMouseEvent* event)
{
    txtgkbase::mouseReleaseEvent(event);
    if (text().isEmpty())
        setCursorPosition(0);
}

} // namespace gw
