#pragma once
// A layout file as the tree of its XML, kept exactly as it was read: element order, attribute
// order, comments, blank space and processing instructions. The designer edits this tree and
// writes it back, so that a file written by hand changes only where the user changed it. Whether
// the content is a valid layout is the reader's business (parseLayout); this only knows XML.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace gw::rpt {

struct XmlNode : std::enable_shared_from_this<XmlNode> {
    enum class Kind { Element, Text, CData, Comment, Instruction, Doctype };
    Kind kind = Kind::Element;
    QString name;                               // element name; target of an instruction
    QList<QPair<QString, QString>> attributes;  // in the order written
    QString text;                               // text, comment, instruction data, doctype
    QList<std::shared_ptr<XmlNode>> children;
    XmlNode* parent = nullptr;
    int line = 0;                               // where it started in the file read; 0 when new

    bool isElement(const QString& tag = QString()) const
    {
        return kind == Kind::Element && (tag.isEmpty() || name == tag);
    }
    bool hasAttribute(const QString& key) const;
    QString attribute(const QString& key, const QString& fallback = QString()) const;
    // Replaces the value where the attribute stands, or appends it.
    void setAttribute(const QString& key, const QString& value);
    void removeAttribute(const QString& key);
    // The text of an element's text children, joined.
    QString innerText() const;
    // Makes the element hold only this text.
    void setInnerText(const QString& value);
    QList<std::shared_ptr<XmlNode>> elements(const QString& tag = QString()) const;
    std::shared_ptr<XmlNode> firstElement(const QString& tag) const;
    int indexOf(const XmlNode* child) const;
    void insert(int index, std::shared_ptr<XmlNode> child);
    std::shared_ptr<XmlNode> take(int index);
};

std::shared_ptr<XmlNode> makeElement(const QString& name);
std::shared_ptr<XmlNode> makeText(const QString& text);

class LayoutTree {
public:
    // Reads the XML; false with "FILE line N: what" when it is not well-formed or not a <layout>.
    bool parse(const QByteArray& xml, const QString& path, QString* error);
    // Lines of the text toXml() gives, for every element (1-based), so that what the reader says
    // about a line can be traced to the element it read there.
    QByteArray toXml(QHash<const XmlNode*, int>* lines) const;
    // The XML again: byte for byte what was read where nothing changed, apart from the spelling
    // of character references and the quotes around attributes.
    QByteArray toXml() const;

    const std::shared_ptr<XmlNode>& root() const { return m_root; }
    bool isEmpty() const { return !m_root; }

private:
    QString m_declaration;                       // "<?xml ...?>" as given; "" when there was none
    QList<std::shared_ptr<XmlNode>> m_prolog;    // comments and blank space before the root
    std::shared_ptr<XmlNode> m_root;
    QList<std::shared_ptr<XmlNode>> m_epilog;
};

// Puts an element in parent's children at index, with the same blank space before it as its
// siblings have, so that the file keeps its indentation.
void insertIndented(XmlNode* parent, int index, std::shared_ptr<XmlNode> element);
// Takes the element out together with the blank space before it; returns what was taken out
// and where (for undo: put them back with restoreTaken).
struct TakenNodes {
    int index = -1;
    QList<std::shared_ptr<XmlNode>> nodes;
};
TakenNodes takeIndented(XmlNode* parent, XmlNode* element);
void restoreTaken(XmlNode* parent, const TakenNodes& taken);

// Writes the bytes in full or not at all (an existing file stays as it was on failure).
bool writeLayoutFile(const QString& path, const QByteArray& xml, QString* error);

} // namespace gw::rpt
