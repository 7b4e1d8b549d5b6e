/*
 * Keeps a report layout as an XML tree together with the engine's reading of it, and changes the
 * tree only through undo commands once it is loaded. An edit method builds a TreeCommand from a
 * pair of functions and hands it to push(); the stack runs redo(), which edits the tree, calls
 * compile() and emits changed(). compile() writes the tree to bytes, lets the engine parse them
 * and matches the resulting bands and elements to their nodes by line number. When the engine
 * refuses the result, the command reverts itself and leaves the reason in m_lastError, from which
 * push() makes its return value. The Band and Element pointers given out point into m_layout, so
 * they hold only until the next successful compile().
 */
#include "programs/layoutdraw/designdocument.h"

#include "core/globals.h"
#include "reports/defaultlayouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoCommand>

#include <functional>

namespace gw::layoutdraw {

using rpt::XmlNode;

// One edit of the tree: apply() makes it, revert() takes it back. After either the tree is read
// again; an edit the reader refuses is taken back and marked obsolete, so the stack drops it.
class TreeCommand : public QUndoCommand {
public:
    // Nothing is edited here: the first apply happens when the stack runs redo() during push().
    // The two functions must be exact opposites, as undo and redo may alternate any number of
    // times.
    TreeCommand(DesignDocument* doc, const QString& text, std::function<void()> apply, std::function<void()> revert)
        : QUndoCommand(text), m_doc(doc), m_apply(std::move(apply)), m_revert(std::move(revert))
    {
    }
    void redo() override
    {
        m_apply();
        if (!m_doc->compile(&m_error)) {
            m_revert();
            // The failed reading left the old layout in place; reading the restored tree brings
            // the layout and the node maps back in step with it.
            m_doc->compile(nullptr);
            m_doc->m_lastError = m_error;
            setObsolete(true);
        }
        // Emitted after a refusal too, so that views showing the refused value return to the old
        // one.
        m_doc->rebuild();
    }
    void undo() override
    {
        m_revert();
        // The result is not looked at: this returns to a state of the tree that was read before
        // the edit was made.
        m_doc->compile(nullptr);
        m_doc->rebuild();
    }
    QString error() const { return m_error; }

private:
    DesignDocument* m_doc;
    std::function<void()> m_apply, m_revert;
    QString m_error;
};

DesignDocument::DesignDocument(QObject* parent) : QObject(parent) {}

QString DesignDocument::displayName() const
{
    // A path wins over the starting layout. Without one the name reads like "Untitled (from
    // rptSetlist)".
    if (!m_path.isEmpty())
        return QFileInfo(m_path).fileName();
    return m_startedFrom.isEmpty() ? QStringLiteral("Untitled") : QStringLiteral("Untitled (from %1)").arg(m_startedFrom);
}

QString DesignDocument::folder() const
{
    if (!m_path.isEmpty())
        return QFileInfo(m_path).absolutePath();
    // An unsaved layout has no folder of its own, so the configured report folder stands in, or
    // the current directory when that is empty.
    return g().reptpath.isEmpty() ? QDir::currentPath() : g().reptpath;
}

bool DesignDocument::load(const QByteArray& xml, const QString& path, QString* error)
{
    // The engine reads the file as written first: its messages name the lines of the file.
    rpt::Layout checked;
    if (!rpt::parseLayout(xml, path, &checked, error))
        return false;
    rpt::LayoutTree tree;
    if (!tree.parse(xml, path, error))
        return false;
    // Both readings have succeeded before the document's own tree is replaced. The undo stack must
    // go with the old tree, because its commands hold pointers to that tree's nodes.
    m_tree = std::move(tree);
    m_undo.clear();
    if (!compile(error))
        return false;
    rebuild();
    return true;
}

bool DesignDocument::open(const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = QStringLiteral("%1 is not a layout file.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    const QString before = m_path;
    // Set before load(), since compile() and the listeners to changed() already use the path; the
    // old one is put back if loading fails.
    m_path = info.absoluteFilePath();
    if (!load(bytes, m_path, error)) {
        m_path = before;
        return false;
    }
    m_startedFrom.clear();
    m_undo.setClean();
    return true;
}

bool DesignDocument::newFromShipped(const QString& name, QString* error)
{
    const QString resource = rpt::defaultLayoutResource(name);
    QFile file(resource);
    if (resource.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("There is no shipped layout named %1.").arg(name);
        return false;
    }
    const QString beforePath = m_path, beforeStart = m_startedFrom;
    // With the path cleared, folder() gives the report folder, and compile() builds the file name
    // from m_startedFrom. Both members therefore have to be set before load().
    m_path.clear();
    m_startedFrom = name;
    if (!load(file.readAll(), QDir(folder()).filePath(name + QStringLiteral(".gwr")), error)) {
        m_path = beforePath;
        m_startedFrom = beforeStart;
        return false;
    }
    // A new layout is unsaved from the start: closing it asks.
    m_undo.resetClean();
    // load() emitted this while the freshly cleared stack still counted as clean; the second
    // signal lets views see the unsaved state.
    emit changed();
    return true;
}

bool DesignDocument::saveAs(const QString& path, QString* error)
{
    // The bytes that are checked are the very bytes that are written. Path and clean mark change
    // only after the write has succeeded, so a failed save still counts as modified.
    const QByteArray bytes = m_tree.toXml();
    rpt::Layout check;
    if (!rpt::parseLayout(bytes, path, &check, error))
        return false;  // never write what the engine would refuse
    if (!rpt::writeLayoutFile(path, bytes, error))
        return false;
    m_path = QFileInfo(path).absoluteFilePath();
    m_startedFrom.clear();
    m_undo.setClean();
    emit changed();
    return true;
}

bool DesignDocument::compile(QString* error)
{
    QHash<const XmlNode*, int> lines;
    const QByteArray bytes = m_tree.toXml(&lines);
    const QString where = m_path.isEmpty() ? QDir(folder()).filePath(m_startedFrom + QStringLiteral(".gwr")) : m_path;
    // The engine reads into a local layout, so a refused tree returns before the current layout,
    // bands and maps are touched.
    rpt::Layout layout;
    QString why;
    if (!rpt::parseLayout(bytes, where, &layout, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // From here the pointers in m_bands, m_elements and m_bandElements are stale until they are
    // filled again below.
    m_layout = std::move(layout);

    // Which node the engine read each band and element from: by line, in the file's order.
    QHash<int, QList<NodePtr>> byLine;
    // Visits parents before children and siblings in order, so nodes sharing a line are listed as
    // they follow each other in the file.
    std::function<void(const NodePtr&)> walk = [&](const NodePtr& n) {
        if (!n->isElement())
            return;
        byLine[lines.value(n.get())].append(n);
        for (const auto& c : n->children)
            walk(c);
    };
    walk(m_tree.root());
    auto nodeAt = [&](int line, const QStringList& tags) -> NodePtr {
        QList<NodePtr>& list = byLine[line];
        for (qsizetype i = 0; i < list.size(); ++i)
            if (tags.contains(list.at(i)->name))
                return list.takeAt(i);
        return nullptr;
    };
    const QStringList elementTags{"text", "label", "line", "box", "image"};
    m_bands.clear();
    m_elements.clear();
    m_bandElements.clear();
    auto addBand = [&](const rpt::Band& band, const QStringList& tags, const QString& caption) {
        if (!band.present)
            return;
        DesignBand b;
        // A band without a node could not be edited, so it is left out; the same goes for single
        // elements below.
        b.node = nodeAt(band.line, tags);
        if (!b.node)
            return;
        b.kind = band.kind;
        b.caption = caption;
        // Only the address is kept, so the band passed in must live in m_layout and not in a
        // temporary copy.
        b.band = &band;
        QList<DesignElement> list;
        for (const rpt::Element& e : band.elements) {
            NodePtr node = nodeAt(e.line, elementTags);
            if (!node)
                continue;
            m_elements.insert(node.get(), &e);
            list.append({node, &e});
        }
        m_bandElements.insert(b.node.get(), list);
        m_bands.append(b);
    };
    addBand(m_layout.reportHeader, {"reportheader"}, QStringLiteral("Report header"));
    addBand(m_layout.pageHeader, {"pageheader"}, QStringLiteral("Page header"));
    // Walked by reference, because a copied group would leave m_bands pointing at a band that is
    // gone after the loop.
    for (const rpt::Group& g : std::as_const(m_layout.groups)) {
        const QString name = QStringLiteral("%1 (%2)").arg(g.name, g.key.source());
        addBand(g.header, {"header"},
                QStringLiteral("Group header: %1%2").arg(name, g.newPage ? QStringLiteral(", new page") : QString()));
    }
    addBand(m_layout.detail, {"detail"}, QStringLiteral("Detail"));
    // Footers run backwards, as printed: groups A and B give header A, header B, detail, footer B,
    // footer A.
    for (qsizetype i = m_layout.groups.size() - 1; i >= 0; --i) {
        const rpt::Group& g = m_layout.groups.at(i);
        addBand(g.footer, {"footer"}, QStringLiteral("Group footer: %1 (%2)").arg(g.name, g.key.source()));
    }
    addBand(m_layout.summary, {"summary"}, QStringLiteral("Summary"));
    addBand(m_layout.pageFooter, {"pagefooter"}, QStringLiteral("Page footer"));
    return true;
}

QList<DesignElement> DesignDocument::elements(const NodePtr& band) const
{
    // A null or unknown band gives an empty list.
    return m_bandElements.value(band.get());
}

void DesignDocument::rebuild()
{
    emit changed();
}

bool DesignDocument::push(TreeCommand* command, QString* error)
{
    // QUndoStack runs redo() and drops a command that made itself obsolete; the command leaves
    // the reader's message behind before it goes.
    m_lastError.clear();
    // The stack takes ownership and may delete the command before this returns, so the command
    // must not be used afterwards.
    m_undo.push(command);
    const QString why = m_lastError;
    m_lastError.clear();
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool DesignDocument::setAttributes(const NodePtr& node, const QList<QPair<QString, QString>>& changes,
                                   QString* error, const QString& what)
{
    // Whole attribute lists are kept for both directions, so undo restores the order as well as
    // the values. A changed attribute keeps its place and a new one goes to the end.
    const auto before = node->attributes;
    auto after = before;
    for (const auto& c : changes) {
        bool found = false;
        for (auto& a : after)
            if (a.first == c.first) {
                a.second = c.second;
                found = true;
            }
        if (!found)
            after.append(c);
    }
    // An empty value takes the attribute out (the default applies again).
    for (qsizetype i = after.size() - 1; i >= 0; --i)
        if (after.at(i).second.isEmpty())
            after.removeAt(i);
    // Nothing changed, so no undo step is made and the call counts as a success.
    if (after == before)
        return true;
    auto* cmd = new TreeCommand(
        this, what.isEmpty() ? QStringLiteral("Change %1").arg(node->name) : what,
        [node, after] { node->attributes = after; }, [node, before] { node->attributes = before; });
    return push(cmd, error);
}

bool DesignDocument::setText(const NodePtr& node, const QString& text, QString* error)
{
    // The list shares ownership of the old child nodes, which keeps them alive for undo while the
    // new text stands in their place.
    const auto before = node->children;
    if (node->innerText() == text)
        return true;
    XmlNode* raw = node.get();
    auto* cmd = new TreeCommand(
        this, QStringLiteral("Change the text"), [raw, text] { raw->setInnerText(text); },
        [raw, before] {
            raw->children = before;
            // Parent links are not part of the saved list, so each child is pointed at its element
            // again.
            for (auto& c : raw->children)
                c->parent = raw;
        });
    return push(cmd, error);
}

bool DesignDocument::insertElement(const NodePtr& band, const NodePtr& element, QString* error)
{
    XmlNode* parent = band.get();
    // Shared by both functions: the revert records here what it took out. A negative index means
    // the element has not been taken yet, so the first redo appends it, while a later one restores
    // it exactly where it stood.
    auto taken = std::make_shared<rpt::TakenNodes>();
    auto* cmd = new TreeCommand(
        this, QStringLiteral("Add %1").arg(element->name),
        [parent, element, taken] {
            if (taken->index >= 0)
                rpt::restoreTaken(parent, *taken);
            else
                rpt::insertIndented(parent, int(parent->children.size()), element);
        },
        [parent, element, taken] { *taken = rpt::takeIndented(parent, element.get()); });
    return push(cmd, error);
}

bool DesignDocument::removeElement(const NodePtr& element, QString* error)
{
    // Remembered now, as undo needs it when the element is no longer in the tree. A node without a
    // parent cannot be deleted, and no message is set for it.
    XmlNode* parent = element->parent;
    if (!parent)
        return false;
    auto taken = std::make_shared<rpt::TakenNodes>();
    auto* cmd = new TreeCommand(
        this, QStringLiteral("Delete %1").arg(element->name),
        [parent, element, taken] { *taken = rpt::takeIndented(parent, element.get()); },
        [parent, taken] { rpt::restoreTaken(parent, *taken); });
    return push(cmd, error);
}

namespace {

// Where a top-level element stands in the file's order of bands; 0 for what comes before them.
int bandRank(const QString& tag)
{
    static const QStringList order{"reportheader", "pageheader", "group", "detail", "pagefooter", "summary"};
    // An unknown tag gives indexOf() -1 and so rank 0; "reportheader" is 1, "group" 3 and
    // "summary" 6.
    return int(order.indexOf(tag)) + 1;
}

} // namespace

QStringList DesignDocument::optionalBands()
{
    // The same tags as the captions in addBand(), so keep the two in step. Groups go through
    // addGroup(), and the detail band cannot be taken out.
    return {QStringLiteral("reportheader"), QStringLiteral("pageheader"), QStringLiteral("pagefooter"),
            QStringLiteral("summary")};
}

bool DesignDocument::hasBand(const QString& tag) const
{
    return m_tree.root() && m_tree.root()->firstElement(tag) != nullptr;
}

QString DesignDocument::newGroupName() const
{
    for (int i = 1;; ++i) {
        const QString name = QStringLiteral("group%1").arg(i);
        bool used = false;
        // Compared without case: an existing "Group1" makes "group1" taken, and "group2" is tried
        // next.
        for (const rpt::Group& g : m_layout.groups)
            used = used || g.name.compare(name, Qt::CaseInsensitive) == 0;
        if (!used)
            return name;
    }
}

bool DesignDocument::insertBandNode(const NodePtr& node, const std::function<void(XmlNode*)>& fill,
                                    const QString& what, QString* error)
{
    XmlNode* root = m_tree.root().get();
    if (!root)
        return false;
    auto taken = std::make_shared<rpt::TakenNodes>();
    auto* cmd = new TreeCommand(
        this, what,
        [root, node, fill, taken] {
            // On a redo after an undo the node comes back with its children, so fill is not run a
            // second time.
            if (taken->index >= 0) {
                rpt::restoreTaken(root, *taken);
                return;
            }
            // Before the first element that comes later in the file's order, else at the end.
            const int rank = bandRank(node->name);
            // Only a strictly higher rank stops the search, so equals stay in front. With a page
            // header (2), a group (3) and the detail (4), a new group lands just before the detail
            // and is the innermost.
            int index = int(root->children.size());
            for (qsizetype i = 0; i < root->children.size(); ++i)
                if (root->children.at(i)->isElement() && bandRank(root->children.at(i)->name) > rank) {
                    index = int(i);
                    break;
                }
            rpt::insertIndented(root, index, node);
            if (fill)
                fill(node.get());  // once it stands in the tree, so it is indented as its place
        },
        [root, node, taken] { *taken = rpt::takeIndented(root, node.get()); });
    return push(cmd, error);
}

bool DesignDocument::addBand(const QString& tag, QString* error)
{
    static const QHash<QString, QString> captions{{"reportheader", "Add report header"},
                                                  {"pageheader", "Add page header"},
                                                  {"pagefooter", "Add page footer"},
                                                  {"summary", "Add summary"}};
    // Any other tag, "detail" and "group" included, is turned down without a message.
    if (!captions.contains(tag))
        return false;
    if (hasBand(tag)) {
        if (error)
            *error = QStringLiteral("The layout already has a <%1>; each band comes once.").arg(tag);
        return false;
    }
    NodePtr node = rpt::makeElement(tag);
    node->setAttribute(QStringLiteral("height"), QStringLiteral("10mm"));
    return insertBandNode(node, {}, captions.value(tag), error);
}

bool DesignDocument::addGroup(const QString& name, const QString& key, bool newPage, QString* error)
{
    NodePtr group = rpt::makeElement(QStringLiteral("group"));
    group->setAttribute(QStringLiteral("name"), name);
    group->setAttribute(QStringLiteral("key"), key);
    if (newPage)
        group->setAttribute(QStringLiteral("newpage"), QStringLiteral("true"));
    // Runs inside the first redo, through insertBandNode(), when the group already stands in the
    // tree. A group that has children is left as it is.
    auto fill = [](XmlNode* g) {
        if (!g->children.isEmpty())
            return;
        for (const char* tag : {"header", "footer"}) {
            NodePtr band = rpt::makeElement(QString::fromLatin1(tag));
            band->setAttribute(QStringLiteral("height"), QStringLiteral("8mm"));
            rpt::insertIndented(g, int(g->children.size()), band);
        }
    };
    // The key is not parsed here; the engine reads it on the first redo, and an expression that
    // does not parse takes the whole group back out.
    return insertBandNode(group, fill, QStringLiteral("Add group %1").arg(name), error);
}

bool DesignDocument::removeBand(const NodePtr& band, QString* error)
{
    if (!band || !band->parent)
        return false;
    // A header or footer stands for its group, so deleting either takes out both bands and the key
    // in one undo step.
    NodePtr node = band;
    if (band->name == QLatin1String("header") || band->name == QLatin1String("footer"))
        node = band->parent->shared_from_this();
    if (node->name == QLatin1String("detail")) {
        if (error)
            *error = QStringLiteral("The detail band cannot be taken out: it prints the rows.");
        return false;
    }
    XmlNode* parent = node->parent;
    if (!parent)
        return false;
    auto taken = std::make_shared<rpt::TakenNodes>();
    const QString what = node->name == QLatin1String("group")
                             ? QStringLiteral("Delete group %1").arg(node->attribute(QStringLiteral("name")))
                             : QStringLiteral("Delete %1").arg(node->name);
    auto* cmd = new TreeCommand(
        this, what, [parent, node, taken] { *taken = rpt::takeIndented(parent, node.get()); },
        [parent, taken] { rpt::restoreTaken(parent, *taken); });
    return push(cmd, error);
}

bool DesignDocument::moveToBand(const QList<NodePtr>& elements, const NodePtr& band, QString* error)
{
    if (!band)
        return false;
    struct Move {
        NodePtr node;
        XmlNode* from;
        rpt::TakenNodes taken;   // where it stood in its old band
        rpt::TakenNodes placed;  // where it stands in the new one
    };
    // Shared by both functions, which fill in each other's positions. Null nodes, nodes without a
    // parent and those already in the band are left out; if nothing remains, the call succeeds
    // without an undo step.
    auto moves = std::make_shared<QList<Move>>();
    for (const NodePtr& n : elements)
        if (n && n->parent && n->parent != band.get())
            moves->append({n, n->parent, {}, {}});
    if (moves->isEmpty())
        return true;
    XmlNode* to = band.get();
    auto* cmd = new TreeCommand(
        this, moves->size() == 1 ? QStringLiteral("Move %1 to another band").arg(moves->first().node->name)
                                 : QStringLiteral("Move to another band"),
        [moves, to] {
            for (Move& m : *moves) {
                // Each position is recorded after the earlier elements have left. Two neighbours
                // at the front of a band, say, both record index 0.
                m.taken = rpt::takeIndented(m.from, m.node.get());
                if (m.placed.index >= 0) {
                    rpt::restoreTaken(to, m.placed);
                } else {
                    rpt::insertIndented(to, int(to->children.size()), m.node);
                    m.placed.index = -1;
                }
            }
        },
        [moves, to] {
            // Back in the reverse order, each where it stood.
            for (qsizetype i = moves->size() - 1; i >= 0; --i) {
                Move& m = (*moves)[i];
                m.placed = rpt::takeIndented(to, m.node.get());
                rpt::restoreTaken(m.from, m.taken);
            }
        });
    return push(cmd, error);
}

QString DesignDocument::mm(double points)
{
    // 72 points are one inch, so 72 gives "25.40" and in the end "25.4mm".
    QString s = QString::number(points / 72.0 * 25.4, 'f', 2);
    // The test for the point ends the loop in time: "10.00" shrinks to "10." and then "10", whose
    // zero must stay.
    while (s.contains(QLatin1Char('.')) && (s.endsWith(QLatin1Char('0')) || s.endsWith(QLatin1Char('.'))))
        s.chop(1);
    // A tiny negative length rounds to "-0.00", which the loop cuts to "-0".
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return s + QStringLiteral("mm");
}

} // namespace gw::layoutdraw
