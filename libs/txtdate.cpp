/*
 * Turns the masked text into a stored date and back: leaving() parses what was typed and hands it
 * to setDate(), which rewrites the text before it compares and signals.
 */
#include "libs/txtdate.h"

#include "core/datetext.h"
#include "core/dialogs.h"

namespace gw {

txtdate::txtdate(QWidget* parent) : txtentrybase(parent)
{
    setInputMask(QStringLiteral("99/99/9999; "));
    setSelectOnEntry(true);
    setText(QString());
    // As wide as its content; the layout does not stretch it.
    setSizePolicy(QSizePolicy::Fixed, sizePolicy().verticalPolicy());
}

void txtdate::setDate(const QDate& date)
{
    const QDate d = date.isValid() ? date : QDate();
    setText(dateText(d));
    // Retyping the same date still tidies the display but sends no signal.
    if (d != m_date) {
        m_date = d;
        emit valueChanged(m_date);
    }
}

bool txtdate::leaving()
{
    QString typed = displayText();
    typed.remove(u' ');
    // The mask's slashes stay in an untouched box: blanks removed, it reads "//", then nothing, so
    // it counts as empty and not as invalid.
    if (QString(typed).remove(u'/').isEmpty()) {
        setDate(QDate());
        return true;
    }
    const QDate d = parseDateText(typed);
    if (!d.isValid()) {
        notice(QString::fromLatin1(kInvalidText));
        return false;
    }
    setDate(d);
    return true;
}

} // namespace gw
