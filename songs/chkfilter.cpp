/*
 * Keeps a toggle button and a filter held by another object in step. The filter is not stored
 * here: songfilter and setsongfilter read and write a property of the object filterowner finds. A
 * click flips the value first and then runs clickhandling, which changes the owner's filter, the
 * caption, the song picker and the listeners, in that order. The painting and sizing methods share
 * initbutton, so that what is measured is what is drawn.
 */
#include "songs/chkfilter.h"

#include "libs/doform.h"
#include "libs/icons.h"

#include <QStyleOptionButton>
#include <QStylePainter>

// Resources of a static library are registered explicitly; this must stand outside any namespace.
static void initSongFilterResources()
{
    Q_INIT_RESOURCE(songfilter);
}

namespace gw {

namespace {

constexpr const char* kFilterProperty = "cSongFilterExp";

bool holdsfilter(const QObject* o)
{
    // A property declared in the class is not among the dynamic names, and one added by
    // setProperty is not in the meta-object, so both are asked.
    return o->metaObject()->indexOfProperty(kFilterProperty) >= 0
        || o->dynamicPropertyNames().contains(QByteArray(kFilterProperty));
}

} // namespace

chkfilter::chkfilter(QWidget* parent) : chkgkbase(parent)
{
    initSongFilterResources();
    setToolTip(QString::fromLatin1(kFilterToggleTooltip));
    setIconSize(QSize(16, 16));
    setChecked(false);
    setcaption();
    // clicked comes after the value has flipped, and setChecked does not emit it, so clickhandling
    // can turn the toggle off without running again.
    connect(this, &QAbstractButton::clicked, this, [this] { clickhandling(); });
}

QObject* chkfilter::filterowner() const
{
    // m_owner turns null when the owner is destroyed; the search through the parents then takes
    // over.
    if (m_owner)
        return m_owner;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (holdsfilter(w))
            return w;
    return nullptr;
}

SongFilter chkfilter::songfilter() const
{
    QObject* owner = filterowner();
    return owner ? owner->property(kFilterProperty).value<SongFilter>() : SongFilter();
}

void chkfilter::setsongfilter(const SongFilter& filter)
{
    // Without an owner the filter is dropped.
    if (QObject* owner = filterowner())
        owner->setProperty(kFilterProperty, QVariant::fromValue(filter));
}

void chkfilter::clickhandling()
{
    if (isChecked()) {
        QObject* owner = filterowner();
        QWidget* over = qobject_cast<QWidget*>(owner);
        if (!over)
            over = window();
        // The window is modal: this waits until it closes, then takes what it left behind.
        SongFilter chosen;
        openform(QString::fromLatin1(kFilterWindowName), over, {QVariant::fromValue(songfilter())},
                 [&chosen](QWidget* form) { chosen = form->property(kFilterProperty).value<SongFilter>(); });
        // An empty result is stored as well, so the owner holds no filter whenever the toggle
        // falls back to off.
        setsongfilter(chosen);
        if (chosen.isEmpty())
            setChecked(false);
    } else {
        setsongfilter(SongFilter());
    }
    // After the possible fall back to off, so the caption shows the final value; the refill
    // follows once the owner has its new filter.
    setcaption();
    if (m_refill)
        m_refill();
    emit filterchanged();
}

void chkfilter::setcaption()
{
    setText(QString::fromLatin1(isChecked() ? kClearFilterCaption : kApplyFilterCaption));
    // The gw:: is needed: inside the class a bare icon would mean the button's own icon().
    setIcon(gw::icon(isChecked() ? QStringLiteral("filter_delete") : QStringLiteral("filter")));
    updateGeometry();
    update();
}

void chkfilter::initbutton(QStyleOptionButton* option) const
{
    // initFrom sets the state afresh, so the sunken and on/off flags must be added after it.
    option->initFrom(this);
    option->features = QStyleOptionButton::None;
    option->text = text();
    option->icon = icon();
    option->iconSize = iconSize();
    // Pressed while on: drawn sunk in, as a toggle button is.
    if (isDown() || isChecked())
        option->state |= QStyle::State_Sunken;
    option->state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
}

QSize chkfilter::sizeHint() const
{
    // Polishing first settles the font the captions are measured in.
    ensurePolished();
    QStyleOptionButton option;
    initbutton(&option);
    int w = 0;
    int h = 0;
    if (!icon().isNull()) {
        // The icon's 16 pixels and a gap of 4 add 20 to the caption's width; the style adds the
        // frame at the end.
        w += iconSize().width() + 4;
        h = iconSize().height();
    }
    // As wide as the longer caption, so the button keeps its size when its caption changes.
    QSize textSize;
    for (const char* caption : {kApplyFilterCaption, kClearFilterCaption})
        textSize = textSize.expandedTo(fontMetrics().size(Qt::TextShowMnemonic, QString::fromLatin1(caption)));
    w += textSize.width();
    h = std::max(h, textSize.height());
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(w, h), this);
}

QSize chkfilter::minimumSizeHint() const
{
    return sizeHint();
}

void chkfilter::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initbutton(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
}

bool chkfilter::hitButton(const QPoint& pos) const
{
    // The whole rectangle takes the click, since it is drawn as a button, not as a check mark with
    // a label.
    return rect().contains(pos);
}

} // namespace gw
