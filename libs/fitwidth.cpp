#include "libs/fitwidth.h"

#include <QFontMetrics>
#include <QLineEdit>

namespace gw {

namespace {

// QLineEdit asks for the room of 17 "x" whatever it holds; the rest of its hint is frame,
// margins and the style's padding, which a fitted box keeps.
int paddingOf(const QLineEdit* box, int hintWidth)
{
    const QFontMetrics fm(box->font());
    return hintWidth - 17 * fm.horizontalAdvance(QLatin1Char('x'));
}

} // namespace

QSize fittedsize(const QLineEdit* box, const QString& sample)
{
    const QSize hint = box->QLineEdit::sizeHint();
    const QFontMetrics fm(box->font());
    const int cursorRoom = fm.horizontalAdvance(QLatin1Char('0'));
    return {paddingOf(box, hint.width()) + fm.horizontalAdvance(sample) + cursorRoom, hint.height()};
}

int fittedwidth(const QLineEdit* box, int characters)
{
    const QSize hint = box->QLineEdit::sizeHint();
    const QFontMetrics fm(box->font());
    return paddingOf(box, hint.width()) + fm.averageCharWidth() * characters + fm.horizontalAdvance(QLatin1Char('0'));
}

} // namespace gw
