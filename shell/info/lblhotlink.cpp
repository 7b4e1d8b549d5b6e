/*
 * Makes a label act as a link: its text is both what is shown and what is opened. Left click and
 * keys end in follow, which hands the text to ShellExec. The colour is written into the label's
 * own palette, so changeEvent has paintlink work it out again when the palette or font changes.
 */
#include "shell/info/lblhotlink.h"

#include "store/shellexec.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace gw {

lblhotlink::lblhotlink(const QString& address, QWidget* parent) : lblgkbase(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTextFormat(Qt::PlainText);
    setaddress(address);
    paintlink();
}

void lblhotlink::setaddress(const QString& address)
{
    setText(address);
    setAccessibleName(address);
    setAccessibleDescription(QStringLiteral("Link: opens %1 in the web browser").arg(address));
    setToolTip(QStringLiteral("Open %1").arg(address));
}

int lblhotlink::follow()
{
    return ShellExec(text().trimmed());
}

void lblhotlink::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the label does not count, so dragging off it cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        follow();
        event->accept();
        return;
    }
    lblgkbase::mouseReleaseEvent(event);
}

void lblhotlink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        follow();
        event->accept();
        return;
    }
    lblgkbase::keyPressEvent(event);
}

void lblhotlink::changeEvent(QEvent* event)
{
    lblgkbase::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        paintlink();
}

QColor readablelink(const QPalette& palette, QPalette::ColorRole background)
{
    QColor link = palette.color(QPalette::Link);
    const QColor behind = palette.color(background);
    // Both must be dark: pure blue, lightness about 127, is replaced on black but kept on white.
    if (behind.lightness() < 128 && link.lightness() < 150)
        link = QColor(0x7a, 0xb4, 0xff);
    return link;
}

// The link colour of the current palette (it differs between light and dark themes), underlined.
void lblhotlink::paintlink()
{
    QFont f = font();
    // Setting the font or palette leads back here through changeEvent; the two comparisons end
    // that loop once nothing differs.
    if (!f.underline()) {
        f.setUnderline(true);
        setFont(f);
    }
    const QColor link = readablelink(palette());
    if (palette().color(QPalette::WindowText) != link) {
        QPalette p = palette();
        p.setColor(QPalette::WindowText, link);
        setPalette(p);
    }
}

} // namespace gw
