#pragma once
// The layout being designed: the file's XML tree (kept as written, see reports/layoutwriter.h),
// the layout the engine reads from it, and the undo stack of every change. Every change goes
// through an undo command that edits the tree; after it the tree is read again by the engine's
// own reader, so what the designer shows and checks is what the report prints.

#include "reports/layout.h"
#include "reports/layoutwriter.h"

#include <QHash>
#include <QObject>
#include <QUndoStack>

#include <functional>

#include <memory>

namespace gw::layoutdraw {

using NodePtr = std::shared_ptr<rpt::XmlNode>;

// A band of the file as the designer shows it.
struct DesignBand {
    NodePtr node;            // <detail>, <header> of a group, ...
    rpt::BandKind kind = rpt::BandKind::Detail;
    QString caption;         // "Detail", "Group header: part (pb_id)", ...
    const rpt::Band* band = nullptr;  // as the engine read it
};

// A element of a band with the engine's reading of it.
struct DesignElement {
    NodePtr node;
    const rpt::Element* element = nullptr;
};

class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(QObject* parent = nullptr);

    // Reads a layout file. A file the engine refuses (not XML, an unknown element or attribute, an
    // expression that does not parse) is not opened: false with the reader's message, which names
    // the file and the line. The document stays as it was.
    bool open(const QString& path, QString* error);
    // A new, unnamed layout that starts as a copy of a shipped one ("rptSetlist", ...).
    bool newFromShipped(const QString& name, QString* error);
    // Writes the tree to path; on success the document is named path and counts as saved.
    bool saveAs(const QString& path, QString* error);

    QString path() const { return m_path; }          // "" until saved
    QString startedFrom() const { return m_startedFrom; }
    QString displayName() const;
    bool isModified() const { return !m_undo.isClean(); }
    QUndoStack* undoStack() { return &m_undo; }
    QByteArray xml() const { return m_tree.toXml(); }
    const rpt::Layout& layout() const { return m_layout; }
    // The folder the layout's images are read from.
    QString folder() const;

    QList<DesignBand> bands() const { return m_bands; }
    QList<DesignElement> elements(const NodePtr& band) const;
    const rpt::Element* elementOf(const rpt::XmlNode* node) const { return m_elements.value(node); }

    // Reads the tree as the engine does; false (and the document unchanged) with the message
    // when the tree would not be a valid layout. Commands call this after every edit.
    bool compile(QString* error);

    // Edits, each one undo step. A command whose result the engine refuses is taken back at once
    // and false returned with the reason.
    bool setAttributes(const NodePtr& node, const QList<QPair<QString, QString>>& changes, QString* error,
                       const QString& what = QString());
    bool setText(const NodePtr& node, const QString& text, QString* error);
    bool insertElement(const NodePtr& band, const NodePtr& element, QString* error);
    bool removeElement(const NodePtr& element, QString* error);
    // The bands a layout may have or leave out, each added or taken out as one undo step. A band
    // is written in the place the file's order gives it (report header, page header, groups,
    // detail, page footer, summary), a new group inside the others (it is the innermost).
    static QStringList optionalBands();  // "reportheader", "pageheader", "pagefooter", "summary"
    bool hasBand(const QString& tag) const;
    bool addBand(const QString& tag, QString* error);
    // A group with its header and footer; its name must be new among the groups.
    bool addGroup(const QString& name, const QString& key, bool newPage, QString* error);
    // A group's header or footer takes its whole group out. The detail band stays.
    bool removeBand(const NodePtr& band, QString* error);
    // Moves elements into another band, keeping their place in it, as one undo step; each goes
    // to the end of the band's elements (it is drawn over what is there).
    bool moveToBand(const QList<NodePtr>& elements, const NodePtr& band, QString* error);
    // A group name not yet used: "group1", "group2", ...
    QString newGroupName() const;
    // Several edits as one undo step.
    void beginMacro(const QString& text) { m_undo.beginMacro(text); }
    void endMacro() { m_undo.endMacro(); }

    // Lengths written by the designer: millimetres, at most two decimals.
    static QString mm(double points);

signals:
    void changed();

private:
    friend class TreeCommand;
    void rebuild();
    bool load(const QByteArray& xml, const QString& path, QString* error);
    bool push(class TreeCommand* command, QString* error);
    // Puts a new band element into the layout where its kind belongs, as one undo step.
    bool insertBandNode(const NodePtr& node, const std::function<void(rpt::XmlNode*)>& fill, const QString& what,
                        QString* error);

    rpt::LayoutTree m_tree;
    rpt::Layout m_layout;
    QString m_path;
    QString m_startedFrom;
    QUndoStack m_undo;
    QList<DesignBand> m_bands;
    QHash<const rpt::XmlNode*, const rpt::Element*> m_elements;
    QHash<const rpt::XmlNode*, QList<DesignElement>> m_bandElements;
    QString m_lastError;
};

} // namespace gw::layoutdraw
