/*
 * Gives a window the system's general font and changes just the family of descendants that have
 * set a font themselves.
 */
#include "libs/uifont.h"

#include <QFontDatabase>
#include <QWidget>

namespace gw {

QFont uifont()
{
    // Read at the first call and kept, so a later change of the desktop font goes unnoticed.
    static const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    return font;
}

void applyuifont(QWidget* window)
{
    if (!window)
        return;
    const QFont ui = uifont();
    window->setFont(ui);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->testAttribute(Qt::WA_SetFont))
            continue;  // the rest inherit the window's font
        QFont own = w->font();
        own.setFamilies(ui.families());
        own.setFamily(ui.family());
        w->setFont(own);
    }
}

} // namespace gw
