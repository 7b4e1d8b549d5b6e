/*
 * Turns the XML of a layout into a tree of nodes, offers edits on that tree and writes it back as
 * text. Parsing keeps blank text, comments and CDATA sections inside the top element as nodes of
 * their own, so the line breaks and indentation around an edit carry through to the output. A
 * parent owns its children through shared pointers, while each child points back with a plain
 * pointer that insert and take keep up to date. The indented insert, take and restore functions
 * move an element together with the blank text before it. The resulting bytes can then be handed
 * to the file writer at the end.
 */
#include "reports/layoutwriter.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace gw::rpt {

bool XmlNode::hasAttribute(const QString& key) const
{
    for (const auto& a : attributes)
        if (a.first == key)
            return true;
    return false;
}

// The fallback is returned only when the key is missing; an attribute that is present but empty
// yields its empty value.
QString XmlNode::attribute(const QString& key, const QString& fallback) const
{
    for (const auto& a : attributes)
        if (a.first == key)
            return a.second;
    return fallback;
}

// An existing attribute keeps its place in the list and a new one goes to the end, so the written
// order of the others does not change.
void XmlNode::setAttribute(const QString& key, const QString& value)
{
    for (auto& a : attributes)
        if (a.first == key) {
            a.second = value;
            return;
        }
    attributes.append({key, value});
}

void XmlNode::removeAttribute(const QString& key)
{
    for (qsizetype i = 0; i < attributes.size(); ++i)
        if (attributes.at(i).first == key) {
            attributes.removeAt(i);
            return;
        }
}

// Joins the text and CDATA of the direct children only. With x, then an element holding y, then z,
// the result is xz.
QString XmlNode::innerText() const
{
    QString out;
    for (const auto& c : children)
        if (c->kind == Kind::Text || c->kind == Kind::CData)
            out += c->text;
    return out;
}

// Replaces all direct text and CDATA with one text node placed before the remaining children;
// elements and comments stay. An empty value adds no node, so an element left without children is
// written as a self-closing tag.
void XmlNode::setInnerText(const QString& value)
{
    // Runs backwards so that a removal does not shift the items still to be checked.
    for (qsizetype i = children.size() - 1; i >= 0; --i)
        if (children.at(i)->kind == Kind::Text || children.at(i)->kind == Kind::CData)
            children.removeAt(i);
    if (!value.isEmpty())
        insert(0, makeText(value));
}

QList<std::shared_ptr<XmlNode>> XmlNode::elements(const QString& tag) const
{
    QList<std::shared_ptr<XmlNode>> out;
    for (const auto& c : children)
        if (c->isElement(tag))
            out.append(c);
    return out;
}

std::shared_ptr<XmlNode> XmlNode::firstElement(const QString& tag) const
{
    for (const auto& c : children)
        if (c->isElement(tag))
            return c;
    return nullptr;
}

// Compares by address, not by content, and gives -1 when the node is not a direct child.
int XmlNode::indexOf(const XmlNode* child) const
{
    for (qsizetype i = 0; i < children.size(); ++i)
        if (children.at(i).get() == child)
            return int(i);
    return -1;
}

// The index is clamped: with three children, 99 appends and -1 puts the child first. The child is
// not removed from an earlier parent, so take it out there before inserting it here.
void XmlNode::insert(int index, std::shared_ptr<XmlNode> child)
{
    // Must come before the move below, which empties the pointer.
    child->parent = this;
    children.insert(qBound(0, index, int(children.size())), std::move(child));
}

// Unlike insert, this does not clamp, so the index must be that of an existing child. The caller
// receives the node with its parent link cleared.
std::shared_ptr<XmlNode> XmlNode::take(int index)
{
    auto node = children.takeAt(index);
    node->parent = nullptr;
    return node;
}

std::shared_ptr<XmlNode> makeElement(const QString& name)
{
    auto node = std::make_shared<XmlNode>();
    node->kind = XmlNode::Kind::Element;
    node->name = name;
    return node;
}

std::shared_ptr<XmlNode> makeText(const QString& text)
{
    auto node = std::make_shared<XmlNode>();
    node->kind = XmlNode::Kind::Text;
    node->text = text;
    return node;
}

namespace {

std::shared_ptr<XmlNode> nodeOf(XmlNode::Kind kind, const QString& text, int line)
{
    auto node = std::make_shared<XmlNode>();
    node->kind = kind;
    node->text = text;
    node->line = line;
    return node;
}

// A greater-than sign is escaped only after two closing brackets, because XML forbids that
// sequence in plain text: a]]>b becomes a]]&gt;b, while a>b stays as it is.
QString escapeText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>' && i >= 2 && s.at(i - 1) == u']' && s.at(i - 2) == u']')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Line breaks and tabs are written as character references because an XML reader turns raw ones in
// attribute values into spaces. This also keeps line breaks in values from splitting a start tag,
// which the line count in write relies on.
QString escapeAttribute(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\n': out += QLatin1String("&#10;"); break;
        case '\r': out += QLatin1String("&#13;"); break;
        case '\t': out += QLatin1String("&#9;"); break;
        default: out += c;
        }
    }
    return out;
}

// Appends the node and its subtree to out. When lines is given, line must be valid too: it holds
// the current output line and moves on with each line break written through advance.
void write(const XmlNode& node, QString& out, QHash<const XmlNode*, int>* lines, int* line)
{
    auto advance = [&](const QString& text) {
        if (lines)
            *line += int(text.count(QLatin1Char('\n')));
        out += text;
    };
    switch (node.kind) {
    case XmlNode::Kind::Text:
        advance(escapeText(node.text));
        return;
    case XmlNode::Kind::CData:
        advance(QLatin1String("<![CDATA[") + node.text + QLatin1String("]]>"));
        return;
    case XmlNode::Kind::Comment:
        advance(QLatin1String("<!--") + node.text + QLatin1String("-->"));
        return;
    case XmlNode::Kind::Instruction:
        advance(QLatin1String("<?") + node.name + (node.text.isEmpty() ? QString() : QLatin1Char(' ') + node.text)
                + QLatin1String("?>"));
        return;
    case XmlNode::Kind::Doctype:
        advance(node.text);
        return;
    case XmlNode::Kind::Element:
        break;
    }
    // Recorded before the children are written, so the number is that of the start tag and not of
    // the end tag.
    if (lines)
        lines->insert(&node, *line);
    out += QLatin1Char('<') + node.name;
    for (const auto& a : node.attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escapeAttribute(a.second) + QLatin1Char('"');
    if (node.children.isEmpty()) {
        out += QLatin1String("/>");
        return;
    }
    out += QLatin1Char('>');
    for (const auto& c : node.children)
        write(*c, out, lines, line);
    out += QLatin1String("</") + node.name + QLatin1Char('>');
}

// An empty text node counts as blank; a CDATA section does not, even if it holds only spaces.
bool isBlank(const XmlNode& node)
{
    return node.kind == XmlNode::Kind::Text && node.text.trimmed().isEmpty();
}

} // namespace

// Rebuilds the tree from the bytes; path is used only in the error message. On failure the root is
// empty and false is returned, and error may be null.
bool LayoutTree::parse(const QByteArray& xml, const QString& path, QString* error)
{
    m_declaration.clear();
    m_prolog.clear();
    m_epilog.clear();
    m_root.reset();
    QXmlStreamReader reader(xml);
    XmlNode* current = nullptr;
    // Where a node goes depends on progress: inside an open element it becomes a child, before the
    // top element it joins the prolog, and after it the epilog.
    auto add = [&](std::shared_ptr<XmlNode> node) {
        if (current)
            current->insert(int(current->children.size()), std::move(node));
        else if (m_root)
            m_epilog.append(std::move(node));
        else
            m_prolog.append(std::move(node));
    };
    while (!reader.atEnd()) {
        // Taken before the next token is read, so text or a comment spanning several lines gets
        // the line where it starts.
        const int line = int(reader.lineNumber());
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty()) {
                m_declaration = QStringLiteral("<?xml version=\"%1\"").arg(reader.documentVersion());
                if (!reader.documentEncoding().isEmpty())
                    m_declaration += QStringLiteral(" encoding=\"%1\"").arg(reader.documentEncoding());
                if (reader.isStandaloneDocument())
                    m_declaration += QStringLiteral(" standalone=\"yes\"");
                m_declaration += QStringLiteral("?>");
            }
            break;
        case QXmlStreamReader::StartElement: {
            if (!current && m_root) {
                reader.raiseError(QStringLiteral("a second top element"));
                break;
            }
            auto node = makeElement(reader.name().toString());
            node->line = int(reader.lineNumber());
            for (const QXmlStreamAttribute& a : reader.attributes())
                node->attributes.append({a.qualifiedName().toString(), a.value().toString()});
            // The plain pointer is fetched first because the move below empties node, and current
            // needs it to collect the children.
            XmlNode* raw = node.get();
            if (current)
                current->insert(int(current->children.size()), std::move(node));
            else
                m_root = std::move(node);
            current = raw;
            break;
        }
        case QXmlStreamReader::EndElement:
            // The top element is never passed to insert and has no parent, so its end tag sets
            // current to null and later nodes go to the epilog.
            current = current ? current->parent : nullptr;
            break;
        case QXmlStreamReader::Characters:
            if (!current && reader.isWhitespace())
                break;  // blank space around the top element is written anew
            add(nodeOf(reader.isCDATA() ? XmlNode::Kind::CData : XmlNode::Kind::Text, reader.text().toString(), line));
            break;
        case QXmlStreamReader::Comment:
            add(nodeOf(XmlNode::Kind::Comment, reader.text().toString(), line));
            break;
        case QXmlStreamReader::ProcessingInstruction: {
            auto node = nodeOf(XmlNode::Kind::Instruction, reader.processingInstructionData().toString(), line);
            node->name = reader.processingInstructionTarget().toString();
            add(std::move(node));
            break;
        }
        case QXmlStreamReader::DTD:
            add(nodeOf(XmlNode::Kind::Doctype, reader.text().toString(), line));
            break;
        case QXmlStreamReader::EntityReference:
            add(nodeOf(XmlNode::Kind::Text, QLatin1Char('&') + reader.name().toString() + QLatin1Char(';'), line));
            break;
        default:
            break;
        }
    }
    // Checked only if the reader found no error, so a syntax error keeps its own message. Raising
    // it on the reader sends both cases through the same exit below.
    if (!reader.hasError() && (!m_root || m_root->name != QLatin1String("layout")))
        reader.raiseError(m_root ? QStringLiteral("the top element is <%1>, not <layout>").arg(m_root->name)
                                 : QStringLiteral("the file holds no <layout>"));
    if (reader.hasError()) {
        if (error)
            *error = QStringLiteral("%1 line %2: %3").arg(path).arg(reader.lineNumber()).arg(reader.errorString());
        m_root.reset();
        return false;
    }
    return true;
}

QByteArray LayoutTree::toXml() const
{
    return toXml(nullptr);
}

QByteArray LayoutTree::toXml(QHash<const XmlNode*, int>* lines) const
{
    QString out;
    int line = 1;
    if (!m_declaration.isEmpty()) {
        out += m_declaration + QLatin1Char('\n');
        ++line;
    }
    for (const auto& n : m_prolog) {
        write(*n, out, lines, &line);
        out += QLatin1Char('\n');
        // This line break is added outside write, so it has to be counted here.
        ++line;
    }
    if (m_root)
        write(*m_root, out, lines, &line);
    out += QLatin1Char('\n');
    ++line;
    for (const auto& n : m_epilog) {
        write(*n, out, lines, &line);
        out += QLatin1Char('\n');
        ++line;
    }
    return out.toUtf8();
}

// Index counts all children, blank text included, not just elements.
void insertIndented(XmlNode* parent, int index, std::shared_ptr<XmlNode> element)
{
    // The blank space that stands before the parent's elements, and the one before its end tag.
    QString before, closing;
    // The first non-empty blank text found directly before an element serves as the pattern for
    // the new one.
    for (qsizetype i = 0; i < parent->children.size(); ++i) {
        if (parent->children.at(i)->isElement() && i > 0 && isBlank(*parent->children.at(i - 1)) && before.isEmpty())
            before = parent->children.at(i - 1)->text;
    }
    // Counts the ancestors. For a parent directly below the top element depth is 1, so the
    // fallback indents the new element by 4 spaces and the parent's end tag by 2.
    int depth = 0;
    for (const XmlNode* p = parent; p->parent; p = p->parent)
        ++depth;
    if (before.isEmpty())
        before = QLatin1Char('\n') + QString(2 * (depth + 1), QLatin1Char(' '));
    if (parent->children.isEmpty()) {
        closing = QLatin1Char('\n') + QString(2 * depth, QLatin1Char(' '));
        parent->insert(0, makeText(closing));
        index = 0;
    }
    index = qBound(0, index, int(parent->children.size()));
    // Inserted before the blank space that precedes the item at index (or the end tag), so that
    // the new element takes its own line.
    if (index > 0 && isBlank(*parent->children.at(index - 1)))
        --index;
    // Both inserts use the same index, so the blank text ends up before the element. Appending to
    // blank, A, closing blank at index 3 steps back to 2 and gives blank, A, new blank, new
    // element, closing blank.
    parent->insert(index, std::move(element));
    parent->insert(index, makeText(before));
}

// Removes the element and the blank text just before it, leaving the blank text after it in place.
// If element is not a direct child, no nodes are taken.
TakenNodes takeIndented(XmlNode* parent, XmlNode* element)
{
    TakenNodes taken;
    int index = parent->indexOf(element);
    if (index < 0)
        return taken;
    int first = index;
    if (first > 0 && isBlank(*parent->children.at(first - 1)))
        --first;
    taken.index = first;
    // Always takes at first, because the following items move down after each removal.
    for (int i = first; i <= index; ++i)
        taken.nodes.append(parent->take(first));
    return taken;
}

// Puts back the same node objects, so pointers to them stay valid. The parent's children should be
// as they were right after the take, as the stored index refers to that state.
void restoreTaken(XmlNode* parent, const TakenNodes& taken)
{
    int at = taken.index;
    for (const auto& n : taken.nodes)
        parent->insert(at++, n);
}

bool writeLayoutFile(const QString& path, const QByteArray& xml, QString* error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or a short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1 could not be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace gw::rpt
