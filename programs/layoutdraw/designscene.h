#pragma once
// The page being designed on a QGraphicsScene, in points: the bands of the layout one below the
// other as strips as wide as the printable width, each with its caption, and in them the
// elements. Elements are moved and resized with the mouse (snapped to the grid) and the arrow
// keys; bands get taller or shorter by dragging their lower edge. Every move is one undo step of
// the document.

#include "programs/layoutdraw/designdocument.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace gw::layoutdraw {

inline constexpr double kPointsPerMm = 72.0 / 25.4;
inline constexpr double kCaptionHeight = 14;  // points above each band for its caption

class BandItem;
class ElementItem;

enum class Align { Left, Right, Top, Bottom, HCenter, VCenter };
enum class Distribute { Horizontally, Vertically };

class DesignScene : public QGraphicsScene {
    Q_OBJECT
public:
    explicit DesignScene(DesignDocument* doc, QObject* parent = nullptr);

    DesignDocument* document() const { return m_doc; }
    double gridMm() const { return m_gridMm; }
    void setGridMm(double mm) { m_gridMm = mm; }
    double snap(double points) const;

    QList<NodePtr> selectedNodes() const;
    void selectNodes(const QList<NodePtr>& nodes);
    BandItem* bandAt(const QPointF& scenePos) const;
    BandItem* bandItem(const NodePtr& band) const;
    ElementItem* elementItem(const NodePtr& node) const;
    QList<BandItem*> bandItems() const { return m_bands; }

    // Moves the selected elements by (dx, dy) points, one undo step; false with the reason when
    // the layout would not be valid (past the right margin).
    bool nudge(double dx, double dy, QString* error);
    bool resizeSelected(double dw, double dh, QString* error);
    bool align(Align how, QString* error);
    bool distribute(Distribute how, QString* error);
    // Writes an element's new place and size (points, in its band) as one undo step.
    bool placeElement(const NodePtr& node, const QRectF& rect, QString* error);
    bool setBandHeight(const NodePtr& band, double points, QString* error);
    // The selected elements, dragged so that they stand over another band, go into it where
    // they were let go (on the grid), as one undo step.
    bool dropSelectedInto(BandItem* target, QString* error);
    // The kind of element the palette drags ("text", "label", "line", "box", "image").
    static QString paletteMime() { return QStringLiteral("application/x-gigwright-layout-element"); }

signals:
    void problem(const QString& text);
    void selectionMoved();
    // A band's strip was clicked where no element is.
    void bandChosen(const NodePtr& band);

private:
    void rebuild();
    bool moveNodes(const QList<NodePtr>& nodes, const QList<QRectF>& rects, const QString& what, QString* error);

    DesignDocument* m_doc;
    double m_gridMm = 1;
    QList<BandItem*> m_bands;
    QHash<const rpt::XmlNode*, ElementItem*> m_items;
};

class BandItem : public QGraphicsRectItem {
public:
    BandItem(DesignScene* scene, const DesignBand& band, double width, double height);
    const DesignBand& band() const { return m_band; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    QRectF boundingRect() const override;
    // The caption and the margins belong to the band too: a click there chooses it.
    QPainterPath shape() const override;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    DesignScene* m_scene;
    DesignBand m_band;
    bool m_resizing = false;
    double m_newHeight = 0;
};

class ElementItem : public QGraphicsRectItem {
public:
    ElementItem(DesignScene* scene, const DesignElement& element, QGraphicsItem* parent);
    const NodePtr& node() const { return m_node; }
    // The element's place and size in its band, in points.
    QRectF placement() const;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool nearCorner(const QPointF& local) const;
    DesignScene* m_scene;
    NodePtr m_node;
    rpt::Element m_element;
    bool m_resizing = false;
    bool m_moved = false;
    QPointF m_pressPos;
};

// The view of the scene: takes elements dropped from the palette and the arrow keys.
class DesignView : public QGraphicsView {
    Q_OBJECT
public:
    explicit DesignView(DesignScene* scene, QWidget* parent = nullptr);
    // Adds an element of the kind at a scene point (as a drop does); false when no band is there.
    bool addElementAt(const QString& kind, const QPointF& scenePos, QString* error);

signals:
    void elementAdded(const NodePtr& node);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    DesignScene* m_scene;
};

// A new element of the kind with a sensible size, placed at pos (points, in the band).
NodePtr newElement(const QString& kind, const QPointF& pos, double bodyWidth);

} // namespace gw::layoutdraw
