/*
 * Shows the layout as a page of bands and elements and turns mouse, keyboard and palette drops
 * into changes of the DesignDocument. The graphics items are short-lived views: an edit sets
 * attributes on the document's nodes, its changed signal queues a rebuild, and the rebuild makes
 * new items and chooses the same nodes again. Moves, resizes, aligning and distributing work out
 * new rectangles and pass them through placeElement, in one undo step. Places are in points, an
 * element's measured from its band's corner, and are written to the nodes in millimetres. Failures
 * travel as an error text to the scene's problem signal or to the caller.
 */
#include "programs/layoutdraw/designscene.h"

#include "core/dialogs.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDrag>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPaintDevice>
#include <QStyleOptionGraphicsItem>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace gw::layoutdraw {

namespace {

constexpr double kHandle = 5;  // points: the corner that resizes

QFont screenFont(const rpt::FontSpec& face, const QPainter* painter)
{
    QFont font(face.family);
    // A painter without a device counts as 96 dpi. There a 10 point face is set to 7.5 points,
    // which Qt draws 7.5 * 96 / 72 = 10 pixels high, so 10 scene units at scale 1.
    const int dpi = painter->device() ? painter->device()->logicalDpiY() : 96;
    // One scene unit is one point: the font is scaled so that it prints as large as on paper.
    font.setPointSizeF(face.size * 72.0 / dpi);
    font.setBold(face.bold);
    font.setItalic(face.italic);
    font.setUnderline(face.underline);
    return font;
}

// An estimate for one line of text: a 12 point face gives 14.04 points.
double lineHeightOf(const rpt::FontSpec& face)
{
    return face.size * 1.17;
}

// The element's place and size in its band, as printed.
QRectF rectOf(const rpt::Element& e)
{
    // Normalised, because a line may run upwards or to the left. The direction is lost in the
    // rectangle, so placeElement takes it from the element's end points.
    if (e.kind == rpt::ElementKind::Line)
        return QRectF(e.from, e.to).normalized();
    QRectF r = e.rect;
    if (e.autoHeight && (e.kind == rpt::ElementKind::Text || e.kind == rpt::ElementKind::Label))
        r.setHeight(lineHeightOf(e.style.font));
    return r;
}

} // namespace

DesignScene::DesignScene(DesignDocument* doc, QObject* parent) : QGraphicsScene(parent), m_doc(doc)
{
    // Rebuilt from the event loop: a change may come from an item's own mouse handler.
    connect(doc, &DesignDocument::changed, this, &DesignScene::rebuild, Qt::QueuedConnection);
    // The first build runs directly, so the items exist as soon as the constructor returns.
    rebuild();
}

// Rounds to the nearest grid line: on a 5 mm grid 12 mm goes to 10 mm and 13 mm to 15 mm. A grid
// of zero or less turns snapping off.
double DesignScene::snap(double points) const
{
    const double step = m_gridMm * kPointsPerMm;
    return step > 0 ? std::round(points / step) * step : points;
}

// align keeps the first node of this list in place, so the order of the file also decides which
// element the others are lined up with.
QList<NodePtr> DesignScene::selectedNodes() const
{
    QList<NodePtr> out;
    // In the order of the file, so that distributing and tests see a stable order.
    for (BandItem* b : m_bands)
        for (const DesignElement& e : m_doc->elements(b->band().node))
            if (ElementItem* item = m_items.value(e.node.get()); item && item->isSelected())
                out.append(e.node);
    return out;
}

// Nodes without an item are passed over, which lets rebuild hand in nodes that have since been
// deleted.
void DesignScene::selectNodes(const QList<NodePtr>& nodes)
{
    clearSelection();
    for (const NodePtr& n : nodes)
        if (ElementItem* item = m_items.value(n.get()))
            item->setSelected(true);
}

BandItem* DesignScene::bandAt(const QPointF& scenePos) const
{
    for (BandItem* b : m_bands) {
        // The band's item starts at the left margin, so -pos().x() is the edge of the paper. The
        // area spans the full paper width and the caption strip, and a drop on either counts for
        // the band. Points on an edge shared by two bands go to the upper one, which is tested
        // first.
        const QRectF area = b->mapRectToScene(QRectF(QPointF(-b->pos().x(), -kCaptionHeight),
                                                     QSizeF(m_doc->layout().page.paperSize().width(),
                                                            b->rect().height() + kCaptionHeight)));
        if (area.contains(scenePos))
            return b;
    }
    return nullptr;
}

BandItem* DesignScene::bandItem(const NodePtr& band) const
{
    for (BandItem* b : m_bands)
        if (b->band().node == band)
            return b;
    return nullptr;
}

ElementItem* DesignScene::elementItem(const NodePtr& node) const
{
    return m_items.value(node.get());
}

// Throws away the items and makes them anew from the document, so pointers to items must not be
// kept across a change; nodes may be.
void DesignScene::rebuild()
{
    // Keep the selection over the rebuild: nodes outlive their items.
    QList<NodePtr> selected;
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        if (it.value()->isSelected())
            selected.append(it.value()->node());
    // The lookups are emptied before the items are deleted. clear() can emit selectionChanged, and
    // a slot that then calls selectedNodes() would otherwise follow pointers to deleted items.
    m_items.clear();
    m_bands.clear();
    clear();
    const rpt::PageSpec& page = m_doc->layout().page;
    const QSizeF paper = page.paperSize();
    double y = 0;
    for (const DesignBand& band : m_doc->bands()) {
        auto* item = new BandItem(this, band, page.bodyWidth(), band.band->height);
        // y is the top of the caption strip and the body starts below it. With bodies of 100 and
        // 50 points, the second body starts at 100 points plus two captions.
        item->setPos(page.left, y + kCaptionHeight);
        addItem(item);
        m_bands.append(item);
        for (const DesignElement& e : m_doc->elements(band.node)) {
            // The band item is the parent: the element's position is measured from the band's
            // corner, and the element is deleted together with the band.
            auto* el = new ElementItem(this, e, item);
            m_items.insert(e.node.get(), el);
        }
        y += kCaptionHeight + band.band->height;
    }
    // Leaves 20 points free at the left, top and right, and 40 below the last band.
    setSceneRect(QRectF(-20, -20, paper.width() + 40, y + 60));
    selectNodes(selected);
    emit selectionMoved();
}

// nodes and rects belong together by index and must be equally long. The first failure ends the
// loop, and the whole step is then taken back.
bool DesignScene::moveNodes(const QList<NodePtr>& nodes, const QList<QRectF>& rects, const QString& what,
                            QString* error)
{
    if (nodes.isEmpty())
        return true;
    m_doc->beginMacro(what);
    bool ok = true;
    for (qsizetype i = 0; i < nodes.size() && ok; ++i)
        ok = placeElement(nodes.at(i), rects.at(i), error);
    // The macro has to be closed before the undo, because an undo stack refuses to undo while a
    // macro is open.
    m_doc->endMacro();
    if (!ok)
        m_doc->undoStack()->undo();  // the part that was done goes too
    return ok;
}

// Moves the selected elements into the target band at the spot where they stand on the page. The
// items' own positions are used, since a drag has moved the items while the document still holds
// the old places.
bool DesignScene::dropSelectedInto(BandItem* target, QString* error)
{
    if (!target)
        return false;
    const double width = m_doc->layout().page.bodyWidth();
    QList<NodePtr> nodes;
    QList<QRectF> rects;
    for (QGraphicsItem* g : selectedItems()) {
        auto* item = dynamic_cast<ElementItem*>(g);
        if (!item || !item->parentItem())
            continue;
        // Where the item stands now, measured from the top of the target band.
        QRectF r = item->placement();
        // Goes through scene coordinates. With the old band's corner at y 20 and the item at 190
        // inside it, the item stands at 210; in a target whose corner is at 200 that is y 10.
        const QPointF at = target->mapFromScene(item->parentItem()->mapToScene(r.topLeft()));
        r.moveTopLeft(QPointF(qBound(0.0, snap(at.x()), qMax(0.0, width - r.width())), qMax(0.0, snap(at.y()))));
        nodes.append(item->node());
        rects.append(r);
    }
    if (nodes.isEmpty())
        return true;
    const NodePtr band = target->band().node;
    m_doc->beginMacro(nodes.size() == 1 ? QStringLiteral("Move %1 to another band").arg(nodes.first()->name)
                                        : QStringLiteral("Move to another band"));
    // moveToBand keeps the places the elements had in their old band, so the measured places are
    // written afterwards, within the same macro.
    bool ok = m_doc->moveToBand(nodes, band, error);
    for (qsizetype i = 0; i < nodes.size() && ok; ++i)
        ok = placeElement(nodes.at(i), rects.at(i), error);
    m_doc->endMacro();
    if (!ok)
        m_doc->undoStack()->undo();  // the part that was done goes too
    selectNodes(nodes);
    return ok;
}

// Writes a rectangle, in band coordinates, into the node's attributes. A size is written when the
// node already has that attribute or the size really changed, so a plain move does not turn an
// automatic height into a fixed one. A node unknown to the document gives false without an error
// text.
bool DesignScene::placeElement(const NodePtr& node, const QRectF& r, QString* error)
{
    const rpt::Element* e = m_doc->elementOf(node.get());
    if (!e)
        return false;
    const QRectF was = rectOf(*e);
    QList<QPair<QString, QString>> changes;
    if (e->kind == rpt::ElementKind::Line) {
        // The end points move with the line and span the new size.
        const bool down = (e->to.y() - e->from.y()) * (e->to.x() - e->from.x()) >= 0;
        QPointF from = e->from, to = e->to;
        // Remembers which corners the line joins. A line from (10, 30) to (40, 5) starts at the
        // bottom left; with its rectangle moved 10 to the right it runs from (20, 30) to (50, 5)
        // and still rises.
        const bool fromLeft = from.x() <= to.x();
        const bool fromTop = from.y() <= to.y();
        Q_UNUSED(down);
        from = QPointF(fromLeft ? r.left() : r.right(), fromTop ? r.top() : r.bottom());
        to = QPointF(fromLeft ? r.right() : r.left(), fromTop ? r.bottom() : r.top());
        changes = {{"x1", DesignDocument::mm(from.x())}, {"y1", DesignDocument::mm(from.y())}};
        if (node->hasAttribute("x2") || r.width() != was.width() || !qFuzzyCompare(to.x(), e->to.x()))
            if (node->hasAttribute("x2") || r.width() != was.width())
                changes.append({"x2", DesignDocument::mm(to.x())});
        // qFuzzyCompare does not work against zero, and a level line has height 0, so 1 is added
        // to both sides.
        if (node->hasAttribute("y2") || !qFuzzyCompare(1 + r.height(), 1 + was.height()))
            changes.append({"y2", DesignDocument::mm(to.y())});
    } else {
        changes = {{"x", DesignDocument::mm(r.x())}, {"y", DesignDocument::mm(r.y())}};
        if (node->hasAttribute("width") || !qFuzzyCompare(1 + r.width(), 1 + was.width()))
            changes.append({"width", DesignDocument::mm(r.width())});
        if (node->hasAttribute("height") || !qFuzzyCompare(1 + r.height(), 1 + was.height()))
            changes.append({"height", DesignDocument::mm(r.height())});
    }
    return m_doc->setAttributes(node, changes, error, QStringLiteral("Move %1").arg(node->name));
}

// A band is kept at least 1 mm high.
bool DesignScene::setBandHeight(const NodePtr& band, double points, QString* error)
{
    return m_doc->setAttributes(band, {{"height", DesignDocument::mm(qMax(points, kPointsPerMm))}}, error,
                                QStringLiteral("Band height"));
}

// Shifts the selected elements from their stored places, without snapping. The elements are held
// back one by one, so a group pushed against the margin can close up. In a body 500 points wide,
// an element 15 wide at 480 moved by 10 stops at 485. There is no limit downwards.
bool DesignScene::nudge(double dx, double dy, QString* error)
{
    const QList<NodePtr> nodes = selectedNodes();
    const double width = m_doc->layout().page.bodyWidth();
    QList<QRectF> rects;
    for (const NodePtr& n : nodes) {
        QRectF r = rectOf(*m_doc->elementOf(n.get()));
        r.translate(dx, dy);
        // Kept on the page: no further left or up than the band, no further right than the margin.
        r.moveLeft(qBound(0.0, r.left(), qMax(0.0, width - r.width())));
        r.moveTop(qMax(0.0, r.top()));
        rects.append(r);
    }
    return moveNodes(nodes, rects, QStringLiteral("Move"), error);
}

// The top-left corners stay. The width ends at the right margin, while the height is bounded below
// by 1 mm and has no upper limit.
bool DesignScene::resizeSelected(double dw, double dh, QString* error)
{
    const QList<NodePtr> nodes = selectedNodes();
    const double width = m_doc->layout().page.bodyWidth();
    QList<QRectF> rects;
    for (const NodePtr& n : nodes) {
        QRectF r = rectOf(*m_doc->elementOf(n.get()));
        r.setWidth(qBound(kPointsPerMm, r.width() + dw, width - r.left()));
        r.setHeight(qMax(kPointsPerMm, r.height() + dh));
        rects.append(r);
    }
    return moveNodes(nodes, rects, QStringLiteral("Resize"), error);
}

// Fewer than two elements count as success with nothing to do. The rectangles are measured within
// their bands, so aligning tops across two bands gives the same distance from each band's top, not
// the same height on the page.
bool DesignScene::align(Align how, QString* error)
{
    const QList<NodePtr> nodes = selectedNodes();
    if (nodes.size() < 2)
        return true;
    QList<QRectF> rects;
    for (const NodePtr& n : nodes)
        rects.append(rectOf(*m_doc->elementOf(n.get())));
    const QRectF first = rects.first();  // the first chosen one stays where it is
    for (QRectF& r : rects) {
        switch (how) {
        case Align::Left: r.moveLeft(first.left()); break;
        case Align::Right: r.moveRight(first.right()); break;
        case Align::Top: r.moveTop(first.top()); break;
        case Align::Bottom: r.moveBottom(first.bottom()); break;
        // The centres meet on one x while each element keeps its y. If the first spans 100 to 160,
        // its centre is 130, and an element 20 wide goes to 120.
        case Align::HCenter: r.moveCenter(QPointF(first.center().x(), r.center().y())); break;
        case Align::VCenter: r.moveCenter(QPointF(r.center().x(), first.center().y())); break;
        }
    }
    return moveNodes(nodes, rects, QStringLiteral("Align"), error);
}

// The two outer elements stay and the ones between them are spread out, so fewer than three leave
// nothing to do.
bool DesignScene::distribute(Distribute how, QString* error)
{
    QList<NodePtr> nodes = selectedNodes();
    if (nodes.size() < 3)
        return true;
    const bool across = how == Distribute::Horizontally;
    QList<QPair<QRectF, NodePtr>> items;
    for (const NodePtr& n : nodes)
        items.append({rectOf(*m_doc->elementOf(n.get())), n});
    // The file's order need not be the order on the page. Node and rectangle are sorted as a pair,
    // so both lists passed to moveNodes still match.
    std::sort(items.begin(), items.end(), [&](const auto& a, const auto& b) {
        return across ? a.first.left() < b.first.left() : a.first.top() < b.first.top();
    });
    // Equal gaps between the first and the last.
    double total = 0;
    for (const auto& i : items)
        total += across ? i.first.width() : i.first.height();
    const double start = across ? items.first().first.left() : items.first().first.top();
    const double end = across ? items.last().first.right() : items.last().first.bottom();
    // Widths of 20, 30 and 10 between 0 and 100 leave 40 for two gaps, so 20 each and left edges
    // at 0, 40 and 90. Elements that need more room than there is give a negative gap and overlap
    // evenly.
    const double gap = (end - start - total) / double(items.size() - 1);
    double at = start;
    nodes.clear();
    QList<QRectF> rects;
    for (auto& i : items) {
        QRectF r = i.first;
        if (across)
            r.moveLeft(at);
        else
            r.moveTop(at);
        at += (across ? r.width() : r.height()) + gap;
        nodes.append(i.second);
        rects.append(r);
    }
    return moveNodes(nodes, rects, QStringLiteral("Distribute"), error);
}

// --- bands

BandItem::BandItem(DesignScene* scene, const DesignBand& band, double width, double height)
    : QGraphicsRectItem(0, 0, width, height), m_scene(scene), m_band(band)
{
    // Without this Qt would not call hoverMoveEvent, and the resize cursor would not appear.
    setAcceptHoverEvents(true);
    setZValue(-1);
}

// paint draws outside rect(): the caption above, the margins at both sides and the edge line
// below, so all of that has to be included. The result depends on pos(), which is why rebuild sets
// the position before it adds the item to the scene.
QRectF BandItem::boundingRect() const
{
    const double left = pos().x();
    return QRectF(-left, -kCaptionHeight, rect().width() + 2 * left + 2, rect().height() + kCaptionHeight + 3);
}

// The default shape would be the rectangle alone; this one lets the caption strip and the margins
// take clicks as well.
QPainterPath BandItem::shape() const
{
    QPainterPath path;
    path.addRect(boundingRect());
    return path;
}

void BandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const double left = pos().x();
    const double paper = rect().width() + 2 * left;  // margins drawn alike on both sides
    // While the lower edge is dragged, the height under the mouse is painted and captioned; the
    // document still holds the old one.
    const double height = m_resizing ? m_newHeight : rect().height();
    // The caption strip, then the band on white paper with its margins shaded.
    painter->fillRect(QRectF(-left, -kCaptionHeight, paper, kCaptionHeight), QColor(0xdd, 0xe3, 0xea));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8 * 72.0 / (painter->device() ? painter->device()->logicalDpiY() : 96));
    painter->setFont(font);
    painter->setPen(QColor(0x22, 0x2a, 0x33));
    painter->drawText(QRectF(-left + 4, -kCaptionHeight, paper - 8, kCaptionHeight), Qt::AlignVCenter | Qt::AlignLeft,
                      m_band.caption + QStringLiteral("  ·  ") + DesignDocument::mm(height));
    painter->fillRect(QRectF(-left, 0, paper, height), QColor(0xf4, 0xf4, 0xf4));
    painter->fillRect(QRectF(0, 0, rect().width(), height), Qt::white);
    // A width of 0 makes a cosmetic pen, one pixel wide at any zoom.
    QPen edge(QColor(0x8a, 0x99, 0xa8), 0);
    edge.setStyle(Qt::DashLine);
    painter->setPen(edge);
    painter->drawRect(QRectF(0, 0, rect().width(), height));
    // The grid, as dots every 5 mm.
    painter->setPen(QPen(QColor(0xc0, 0xc8, 0xd0), 0));
    // The dots keep this spacing whatever grid is set for snapping.
    const double step = 5 * kPointsPerMm;
    for (double x = 0; x <= rect().width(); x += step)
        for (double y = 0; y <= height; y += step)
            painter->drawPoint(QPointF(x, y));
    painter->fillRect(QRectF(-left, height, paper, 2), QColor(0x8a, 0x99, 0xa8));
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // The 3 points on either side of the lower edge are the same as in mousePressEvent, so the
    // cursor shows just where a drag would start.
    setCursor(std::abs(event->pos().y() - rect().height()) < 3 ? Qt::SizeVerCursor : Qt::ArrowCursor);
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (std::abs(event->pos().y() - rect().height()) < 3 && event->button() == Qt::LeftButton) {
        m_resizing = true;
        m_newHeight = rect().height();
        event->accept();
        return;
    }
    // The selection goes before the band is announced: the window empties the band panel whenever
    // elements are chosen.
    m_scene->clearSelection();
    emit m_scene->bandChosen(m_band.node);
    // A band is neither selectable nor movable, so the base class ignores the press, and the view
    // can start its rubber band from here.
    QGraphicsRectItem::mousePressEvent(event);
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_resizing)
        return;
    prepareGeometryChange();
    // Nothing is written to the document during the drag; the release stores the final height as a
    // single change.
    m_newHeight = qMax(kPointsPerMm, m_scene->snap(event->pos().y()));
    update();
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    if (!m_resizing)
        return;
    m_resizing = false;
    QString error;
    // Node and scene are copied out of the item, so nothing after the change to the document needs
    // the item's members.
    const NodePtr node = m_band.node;
    DesignScene* scene = m_scene;
    if (!scene->setBandHeight(node, m_newHeight, &error))
        emit scene->problem(error);
}

// --- elements

ElementItem::ElementItem(DesignScene* scene, const DesignElement& element, QGraphicsItem* parent)
    : QGraphicsRectItem(parent), m_scene(scene), m_node(element.node), m_element(*element.element)
{
    const QRectF r = rectOf(m_element);
    // A level or upright line has no extent in one direction; 2 points leave something to hit with
    // the mouse.
    setRect(QRectF(QPointF(0, 0), r.size().expandedTo(QSizeF(2, 2))));
    setPos(r.topLeft());
    // ItemSendsGeometryChanges makes Qt call itemChange for moves. It is set after setPos, so the
    // stored place is shown exactly and not snapped to the grid while the item is built.
    setFlags(ItemIsSelectable | ItemIsMovable | ItemSendsGeometryChanges | ItemIsFocusable);
    setAcceptHoverEvents(true);
    QString tip;
    switch (m_element.kind) {
    case rpt::ElementKind::Text: tip = QStringLiteral("Text: ") + m_element.expression.source(); break;
    case rpt::ElementKind::Label: tip = QStringLiteral("Label: ") + m_element.label; break;
    case rpt::ElementKind::Line: tip = QStringLiteral("Line"); break;
    case rpt::ElementKind::Box: tip = QStringLiteral("Box"); break;
    case rpt::ElementKind::Image: tip = QStringLiteral("Image: ") + m_element.source; break;
    }
    if (!m_element.visible.isNull())
        tip += QStringLiteral("\nPrinted when: ") + m_element.visible.source();
    setToolTip(tip);
}

// Where the item stands now, measured from its band's corner, including a drag or resize that the
// document does not know yet.
QRectF ElementItem::placement() const
{
    return QRectF(pos(), rect().size());
}

void ElementItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF r = rect();
    const rpt::Element& e = m_element;
    painter->save();
    switch (e.kind) {
    case rpt::ElementKind::Text:
    case rpt::ElementKind::Label: {
        if (e.style.background.isValid())
            painter->fillRect(r, e.style.background);
        painter->setFont(screenFont(e.style.font, painter));
        // A text shows its expression in the expression colour; a label its words.
        painter->setPen(e.kind == rpt::ElementKind::Text ? QColor(0x1a, 0x4f, 0x9c) : e.style.color);
        int flags = Qt::AlignTop | Qt::TextSingleLine;
        flags |= e.style.align == rpt::HAlign::Right ? Qt::AlignRight
                 : e.style.align == rpt::HAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
        const QString whole = e.kind == rpt::ElementKind::Text ? e.expression.source() : e.label;
        // One line, cut with "..." where it does not fit, so that its start can be read.
        const QString text = painter->fontMetrics().elidedText(QString(whole).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                               Qt::ElideRight, int(r.width()));
        painter->setClipRect(r);
        painter->drawText(r, flags, text);
        painter->setClipping(false);
        painter->setPen(QPen(QColor(0xa0, 0xb4, 0xd0), 0, Qt::DotLine));
        painter->drawRect(r);
        break;
    }
    case rpt::ElementKind::Line: {
        // Very thin lines are drawn at least 0.3 points thick so that they stay visible on the
        // page.
        QPen pen(e.color, qMax(0.3, e.thickness), e.pen);
        painter->setPen(pen);
        const QPointF origin = pos();
        painter->drawLine(QLineF(e.from - origin, e.to - origin));
        break;
    }
    case rpt::ElementKind::Box: {
        if (e.fill.isValid())
            painter->setBrush(e.fill);
        // A box without a border gets a dotted outline, so that it can still be found on the page.
        painter->setPen(e.thickness > 0 ? QPen(e.color, e.thickness) : QPen(QColor(0xa0, 0xb4, 0xd0), 0, Qt::DotLine));
        painter->drawRoundedRect(r, e.radius, e.radius);
        break;
    }
    case rpt::ElementKind::Image:
        if (!e.image.isNull()) {
            QSizeF s = e.image.size();
            // With the aspect kept, an image of 200 by 100 in a square of 50 is drawn 50 by 25 at
            // the top left; otherwise it fills the rectangle.
            if (e.keepAspect)
                s.scale(r.size(), Qt::KeepAspectRatio);
            else
                s = r.size();
            painter->drawImage(QRectF(r.topLeft(), s), e.image);
        }
        painter->setPen(QPen(QColor(0xa0, 0xb4, 0xd0), 0, Qt::DotLine));
        painter->drawRect(r);
        break;
    }
    if (isSelected()) {
        painter->setPen(QPen(QColor(0x2a, 0x82, 0xda), 0, Qt::DashLine));
        // A filled box has set its brush above, and the selection frame would be filled with it
        // too.
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r);
        painter->fillRect(QRectF(r.bottomRight() - QPointF(kHandle, kHandle), QSizeF(kHandle, kHandle)),
                          QColor(0x2a, 0x82, 0xda));
    }
    painter->restore();
}

// With the corner at (50, 20) and a reach of 5, the point (46, 17) counts and (44, 20) does not.
// Both directions have to be close.
bool ElementItem::nearCorner(const QPointF& local) const
{
    const QPointF corner = rect().bottomRight();
    return std::abs(local.x() - corner.x()) <= kHandle && std::abs(local.y() - corner.y()) <= kHandle;
}

// Qt passes the position it is about to set and uses the one returned here, so a dragged item
// jumps from grid line to grid line. The position is relative to the band.
QVariant ElementItem::itemChange(GraphicsItemChange change, const QVariant& value)
{
    if (change == ItemPositionChange && !m_resizing) {
        // Snapped to the grid and kept within the printable width.
        QPointF p = value.toPointF();
        const double width = m_scene->document()->layout().page.bodyWidth();
        p.setX(qBound(0.0, m_scene->snap(p.x()), qMax(0.0, width - rect().width())));
        p.setY(qMax(0.0, m_scene->snap(p.y())));
        return p;
    }
    return QGraphicsRectItem::itemChange(change, value);
}

void ElementItem::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // A corner resizes only on an element that is already selected, as in mousePressEvent;
    // elsewhere a drag moves it.
    setCursor(isSelected() && nearCorner(event->pos()) ? Qt::SizeFDiagCursor : Qt::SizeAllCursor);
}

void ElementItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    m_moved = false;
    // The release compares with this position to tell a drag from a click and to work out the
    // distance.
    m_pressPos = pos();
    if (isSelected() && event->button() == Qt::LeftButton && nearCorner(event->pos())) {
        // The press is not passed to the base class, which would begin to move the item.
        m_resizing = true;
        event->accept();
        return;
    }
    QGraphicsRectItem::mousePressEvent(event);
}

void ElementItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    m_moved = true;
    if (m_resizing) {
        const double width = m_scene->document()->layout().page.bodyWidth();
        prepareGeometryChange();
        // Changes the item alone; the document gets the new size on release. The width ends at the
        // right margin, and neither side goes below 1 mm.
        setRect(QRectF(0, 0, qBound(kPointsPerMm, m_scene->snap(event->pos().x()), width - pos().x()),
                       qMax(kPointsPerMm, m_scene->snap(event->pos().y()))));
        return;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void ElementItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const bool resized = m_resizing;
    m_resizing = false;
    // The base class saw the press of a move and has to see its release too; a resize was kept
    // from it from the start.
    if (!resized)
        QGraphicsRectItem::mouseReleaseEvent(event);
    // A click, or a drag that ends where it began, changes nothing and so leaves no undo step.
    if (!m_moved || (!resized && pos() == m_pressPos))
        return;
    QString error;
    DesignScene* scene = m_scene;
    if (resized) {
        if (!scene->placeElement(m_node, placement(), &error))
            emit scene->problem(error);
        return;
    }
    // Let go over another band: the selected elements go into that band.
    BandItem* over = scene->bandAt(event->scenePos());
    // The mouse position decides, not the item's place. Let go outside the bands, the drag counts
    // as a move within the element's own band.
    if (over && over != parentItem()) {
        if (!scene->dropSelectedInto(over, &error))
            emit scene->problem(error);
        return;
    }
    // Every selected element went along by the same distance.
    const QPointF delta = pos() - m_pressPos;
    // nudge starts from the places in the document, which the drag has not touched, so the
    // distance is not added twice.
    if (!scene->nudge(delta.x(), delta.y(), &error))
        emit scene->problem(error);
}

// --- the view

DesignView::DesignView(DesignScene* scene, QWidget* parent) : QGraphicsView(scene, parent), m_scene(scene)
{
    setAcceptDrops(true);
    setDragMode(QGraphicsView::RubberBandDrag);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setAccessibleName(QStringLiteral("Page"));
    setAccessibleDescription(QStringLiteral("The bands of the layout and their elements; arrow keys move the "
                                            "chosen elements, Shift with the arrow keys resizes them"));
    setFocusPolicy(Qt::StrongFocus);
}

namespace {

// An image is read from the layout's own folder: one chosen elsewhere is copied there.
bool chooseImage(DesignDocument* doc, rpt::XmlNode* node, QString* error)
{
    // Returns false with no error text when the user cancels, and callers stay silent then.
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QStringLiteral("Choose Image");
    request.caption = QStringLiteral("Open");
    request.directory = doc->folder();
    request.filters = {QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.svg)")};
    const QString path = dialogs().file(request);
    if (path.isEmpty())
        return false;
    const QFileInfo chosen(path);
    const QDir folder(doc->folder());
    const QString target = folder.filePath(chosen.fileName());
    // An image already in the layout's folder is used as it is. For one from elsewhere, a file of
    // the same name in the folder is not overwritten; the choice is refused with an explanation.
    if (QFileInfo(target).absoluteFilePath() != chosen.absoluteFilePath()) {
        if (QFileInfo::exists(target)) {
            if (error)
                *error = QStringLiteral("The layout's folder %1 already holds another %2; rename the image first.")
                             .arg(QDir::toNativeSeparators(folder.path()), chosen.fileName());
            return false;
        }
        if (!QFile::copy(path, target)) {
            if (error)
                *error = QStringLiteral("The image could not be copied into the layout's folder %1.")
                             .arg(QDir::toNativeSeparators(folder.path()));
            return false;
        }
    }
    // The bare file name is stored, without a folder, which is why the image has to lie beside the
    // layout.
    node->setAttribute("src", chosen.fileName());
    return true;
}

} // namespace

// The node is complete, with its image chosen, before it goes into the document, so a cancelled or
// failed choice leaves the layout and the undo stack as they were.
bool DesignView::addElementAt(const QString& kind, const QPointF& scenePos, QString* error)
{
    BandItem* band = m_scene->bandAt(scenePos);
    if (!band) {
        if (error)
            *error = QStringLiteral("Drop the element on a band.");
        return false;
    }
    const double width = m_scene->document()->layout().page.bodyWidth();
    QPointF local = band->mapFromScene(scenePos);
    local = QPointF(qBound(0.0, m_scene->snap(local.x()), width), qMax(0.0, m_scene->snap(local.y())));
    NodePtr node = newElement(kind, local, width);
    if (!node)
        return false;
    if (kind == QLatin1String("image") && !chooseImage(m_scene->document(), node.get(), error))
        return false;
    if (!m_scene->document()->insertElement(band->band().node, node, error))
        return false;
    // Sent after the insertion has succeeded, so a listener can rely on the node being in the
    // document.
    emit elementAdded(node);
    return true;
}

void DesignView::keyPressEvent(QKeyEvent* event)
{
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QGraphicsView::keyPressEvent(event); return;
    }
    // With nothing chosen the arrow keys go to the base class and scroll the page.
    if (m_scene->selectedNodes().isEmpty()) {
        QGraphicsView::keyPressEvent(event);
        return;
    }
    // A grid step; with Ctrl a tenth of a millimetre.
    const double step = (event->modifiers() & Qt::ControlModifier) ? 0.1 * kPointsPerMm : m_scene->gridMm() * kPointsPerMm;
    QString error;
    // Shift with Right or Down enlarges, with Left or Up shrinks. The step is added to the present
    // place without snapping: on a 1 mm grid, an element at 3.4 mm goes to 4.4 mm.
    const bool ok = (event->modifiers() & Qt::ShiftModifier) ? m_scene->resizeSelected(dx * step, dy * step, &error)
                                                             : m_scene->nudge(dx * step, dy * step, &error);
    if (!ok)
        emit m_scene->problem(error);
    event->accept();
}

void DesignView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    // The page as wide as the view allows.
    const double width = m_scene->sceneRect().width();
    if (width > 0) {
        // Keeps 4 pixels spare: a viewport of 1274 pixels and a scene 635 points wide give a scale
        // of 2. The limits keep the page between 0.4 and 3 times its size.
        const double scale = qBound(0.4, (viewport()->width() - 4) / width, 3.0);
        setTransform(QTransform::fromScale(scale, scale));
    }
}

void DesignView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(DesignScene::paletteMime()))
        event->acceptProposedAction();
}

// The drop is offered over a band alone, so the cursor shows beforehand where an element can go.
void DesignView::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(DesignScene::paletteMime())
        && m_scene->bandAt(mapToScene(event->position().toPoint())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignView::dropEvent(QDropEvent* event)
{
    const QString kind = QString::fromUtf8(event->mimeData()->data(DesignScene::paletteMime()));
    QString error;
    if (addElementAt(kind, mapToScene(event->position().toPoint()), &error))
        event->acceptProposedAction();
    else if (!error.isEmpty())
        emit m_scene->problem(error);
}

// Makes a node that is not yet part of any document. pos is measured from the band's corner and
// should already be snapped and within the body. An unknown kind gives null, which addElementAt
// checks.
NodePtr newElement(const QString& kind, const QPointF& pos, double bodyWidth)
{
    auto node = rpt::makeElement(kind);
    const double room = bodyWidth - pos.x();
    // Limits a width to the room left of the right margin, but to no less than 1 mm. In a body of
    // 190 mm, a text placed at 170 mm gets 20 mm instead of 50, and one placed right at the margin
    // gets 1 mm.
    auto fit = [&](double mm) { return DesignDocument::mm(qMax(kPointsPerMm, qMin(mm * kPointsPerMm, room))); };
    if (kind == QLatin1String("line")) {
        node->setAttribute("x1", DesignDocument::mm(pos.x()));
        node->setAttribute("y1", DesignDocument::mm(pos.y()));
        // No y2 is written for the new line; placeElement likewise adds one only when the line's
        // height changes.
        node->setAttribute("x2", DesignDocument::mm(pos.x() + qMin(50 * kPointsPerMm, room)));
        return node;
    }
    node->setAttribute("x", DesignDocument::mm(pos.x()));
    node->setAttribute("y", DesignDocument::mm(pos.y()));
    if (kind == QLatin1String("text")) {
        node->setAttribute("width", fit(50));
        // A starting expression, so that the new text has something to show until the user edits
        // it.
        node->setInnerText(QStringLiteral("trim(songtitle)"));
    } else if (kind == QLatin1String("label")) {
        node->setAttribute("width", fit(30));
        node->setInnerText(QStringLiteral("Label"));
    } else if (kind == QLatin1String("box")) {
        node->setAttribute("width", fit(30));
        node->setAttribute("height", "8mm");
    } else if (kind == QLatin1String("image")) {
        node->setAttribute("width", fit(30));
        node->setAttribute("height", "15mm");
    } else {
        return nullptr;
    }
    return node;
}

} // namespace gw::layoutdraw
