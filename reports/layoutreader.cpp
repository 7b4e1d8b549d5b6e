/*
 * Turns the bytes of a layout file into a filled Layout in one forward pass over the XML, with a
 * closing check after it. Reader goes down one method per element; each reads its attributes while
 * the start tag is current and leaves the stream at the matching end tag, which the loops over
 * nextChild() rely on. Styles must come before the elements that use them, while open widths and
 * group names wait for finish(), when the page and the groups are known. A fault is thrown by
 * fail() and becomes a false return with a message in parseLayout.
 */
#include "reports/layout.h"
#include "reports/inputfile.h"
#include "reports/layoutimage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QXmlStreamReader>

#include <cmath>

namespace gw::rpt {

namespace {

// loadLayout's message states this limit in words, so the two change together.
constexpr qint64 kMaxLayoutBytes = 8 * 1024 * 1024;
constexpr double kMaxLength = 5000;  // points, about 1.75 m: more than any paper

// Carries the finished message, place included, from the depth of the reading methods up to
// parseLayout, which catches it.
struct LayoutFailure {
    QString message;
};

// The attributes <style>, <text> and <label> have in common. A new one has to be added both here,
// to be accepted, and in applyTextAttributes, to take effect.
const QStringList kFontAttributes = {QStringLiteral("font"), QStringLiteral("size"), QStringLiteral("bold"),
                                     QStringLiteral("italic"), QStringLiteral("underline"), QStringLiteral("color"),
                                     QStringLiteral("background"), QStringLiteral("align"), QStringLiteral("valign")};

QString shortened(const QString& text)
{
    // Line breaks and runs of blanks become single blanks, so a message stays on one line. Above
    // 60 characters, 57 are kept and the dots bring the text back to 60.
    QString t = text.simplified();
    if (t.size() > 60)
        t = t.left(57) + QStringLiteral("...");
    return t;
}

// A group name that an expression mentions, kept with its place until finish(). It cannot be
// checked at once: a group joins the layout only after its own header and footer have been read,
// and a report header may name a group that comes later in the file.
struct PendingScope {
    QString scope;
    int line;
    QString expression;
};

// Serves one layout and one call of run(), since the XML stream only moves forward. It writes
// straight into the caller's layout, which is half filled until run() returns.
class Reader {
public:
    Reader(const QByteArray& bytes, const QString& path, Layout* layout)
        : m_xml(bytes), m_layout(*layout)
    {
        // The path is set right after the reset, since where() puts it into the messages. The
        // title starts as the file's name without its last extension ("gigs.may.gwr" gives
        // "gigs.may"); a title attribute replaces it later.
        m_layout = Layout();
        m_layout.path = path;
        const QFileInfo info(path);
        m_folder = info.absolutePath();
        m_layout.title = info.completeBaseName();
    }

    void run()
    {
        // Comments and the XML declaration before the first element are passed over. The loop also
        // ends on a reader error or an empty file, so the token is tested again below.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            if (token == QXmlStreamReader::DTD)
                fail(line(), QStringLiteral("a layout may not contain a document type declaration"));
            if (token == QXmlStreamReader::StartElement)
                break;
        }
        if (m_xml.tokenType() != QXmlStreamReader::StartElement) {
            // An empty file ends in PrematureEndOfDocumentError, whose text would add nothing to
            // the message; other faults are quoted.
            const bool empty = m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError || !m_xml.hasError();
            fail(line(), QStringLiteral("the file holds no layout (it is empty or not XML%1)")
                             .arg(empty ? QString() : QStringLiteral(": ") + m_xml.errorString()));
        }
        if (m_xml.name() != QLatin1String("layout"))
            fail(line(), QStringLiteral("the first element must be <layout>, not <%1>").arg(m_xml.name()));
        readLayout();
        // Anything but comments after the layout is an XML fault the reader reports.
        while (!m_xml.atEnd())
            m_xml.readNext();
        checkXml();
        // Comes after the last XML check, so it works on a layout that was read to its end.
        finish();
    }

    // The one way out for a fault. As it never returns, callers need no error value, and methods
    // with a result, such as flag(), can end in it without a return.
    [[noreturn]] void fail(int atLine, const QString& message) const
    {
        throw LayoutFailure{m_layout.where(atLine) + message};
    }

private:
    int line() const { return int(m_xml.lineNumber()); }

    // A reader error makes atEnd() true and so ends a loop as if the element were finished.
    // Calling this after the loop turns that quiet end into a failure; without it a cut-off file
    // would pass as a shorter layout.
    void checkXml()
    {
        if (m_xml.hasError()) {
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                fail(line(), QStringLiteral("the file ends before the layout is complete (an element is not closed)"));
            fail(line(), QStringLiteral("not well-formed XML: %1").arg(m_xml.errorString()));
        }
    }

    // Moves to the next child element of the current one; false at its end tag.
    bool nextChild()
    {
        // Works only if the child returned before has been read up to its own end tag. Otherwise
        // that end tag would be taken for the parent's, and the parent would seem finished with
        // children still to come.
        while (!m_xml.atEnd()) {
            const auto token = m_xml.readNext();
            switch (token) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::Characters:
                if (!m_xml.isWhitespace())
                    fail(line(), QStringLiteral("text \"%1\" stands outside of any element that can hold it")
                                     .arg(shortened(m_xml.text().toString())));
                break;
            case QXmlStreamReader::DTD:
                fail(line(), QStringLiteral("a layout may not contain a document type declaration"));
            default:
                break;
            }
        }
        checkXml();
        return false;
    }

    // Runs before the values are read, so that a misspelt name such as "widht" fails with the list
    // of the known ones instead of quietly leaving the default in force.
    void checkAttributes(const QStringList& allowed)
    {
        for (const auto& a : m_xml.attributes()) {
            const QString name = a.qualifiedName().toString();
            if (!allowed.contains(name))
                fail(line(), QStringLiteral("<%1> has no attribute '%2' (it knows: %3)")
                                 .arg(m_xml.name(), name, allowed.join(QStringLiteral(", "))));
        }
    }

    // Gives "" for a missing attribute as well as for an empty one; where the difference matters,
    // has() is asked first. Both look at the current start tag, so they must be used before the
    // stream moves on.
    QString attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)).toString(); }
    bool has(const char* name) const { return m_xml.attributes().hasAttribute(QLatin1String(name)); }

    // The fallback is in points already and is returned as it is, while a written value goes
    // through parseLength, where a bare number is millimetres. No margin at all therefore means 36
    // points, but margin="36" means about 102.
    double length(const char* name, double fallback)
    {
        if (!has(name))
            return fallback;
        double v = 0;
        if (!parseLength(attr(name), &v))
            fail(line(), QStringLiteral("%1=\"%2\" is not a length (write for example 12mm, 1.5cm, 0.5in or 10pt)")
                             .arg(QLatin1String(name), attr(name)));
        return v;
    }

    // An attribute written without a value is no yes: bold="" fails like any other unknown word.
    bool flag(const char* name, bool fallback)
    {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed().toLower();
        if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
            return true;
        if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
            return false;
        fail(line(), QStringLiteral("%1=\"%2\" must be true or false").arg(QLatin1String(name), attr(name)));
    }

    QColor color(const char* name, const QColor& fallback, bool allowNone)
    {
        if (!has(name))
            return fallback;
        const QString v = attr(name).trimmed();
        // An invalid QColor stands for no colour at all, which background and fill allow. For the
        // other colours an empty value or "none" goes on to the conversion and fails there.
        if (allowNone && (v.isEmpty() || v.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0))
            return QColor();
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(line(), QStringLiteral("%1=\"%2\" is not a colour (write for example #1a1a1a or black)")
                             .arg(QLatin1String(name), v));
        return c;
    }

    // atLine is the line where the text starts, and what names its role in the message. A text
    // that parses also goes through noteExpression, so the columns and group names of attributes
    // and of <text> contents are collected alike.
    Expression expression(const QString& text, int atLine, const QString& what)
    {
        Expression e;
        ExprError err;
        if (!Expression::parse(text, &e, &err)) {
            // Point at the line of the expression's fault when it spans several lines (a fault at
            // the very end belongs to the last line that holds something).
            qsizetype at = qMax(0, err.position);
            while (at > 0 && at <= text.size() && text.at(at - 1).isSpace())
                --at;
            const int extra = int(text.left(at).count(QLatin1Char('\n')));
            fail(atLine + extra, QStringLiteral("%1 \"%2\": %3 (at character %4)")
                                     .arg(what, shortened(text), err.message).arg(err.position + 1));
        }
        noteExpression(e, atLine);
        return e;
    }

    // Repeated uses of a column stay separate entries, each with its line. One expression that
    // needs the page count sets the flag for the whole layout, and later ones cannot clear it.
    void noteExpression(const Expression& e, int atLine)
    {
        for (const QString& c : e.columns())
            m_layout.columnUses.append({c, atLine});
        for (const auto& s : e.scopes())
            m_scopes.append({s.scope, atLine, e.source()});
        m_layout.usesPageCount = m_layout.usesPageCount || e.usesPageCount();
    }

    Expression attrExpression(const char* name, const QString& what)
    {
        // Absent means an empty expression, not a fault; readGroup, which cannot do without its
        // key, tests for the attribute itself.
        if (!has(name))
            return {};
        return expression(attr(name), line(), what);
    }

    // The style arrives filled with what the text inherits, and just the attributes that are
    // written replace a value. A label with size="9" that uses a bold style of 14 points comes out
    // bold at 9.
    void applyTextAttributes(TextStyle* s)
    {
        if (has("font")) {
            s->font.family = attr("font").trimmed();
            if (s->font.family.isEmpty())
                fail(line(), QStringLiteral("font=\"\" names no font"));
        }
        if (has("size")) {
            QString v = attr("size").trimmed();
            // The unit is optional, as font sizes are points either way: "12pt" and "12" are the
            // same. Unlike in parseLength, a bare number is not millimetres here.
            if (v.endsWith(QLatin1String("pt")))
                v.chop(2);
            bool ok = false;
            const double size = v.toDouble(&ok);
            // Written as a negated range so that a value that is not a number, for which both
            // comparisons are false, is refused too.
            if (!ok || !(size >= 1 && size <= 400))
                fail(line(), QStringLiteral("size=\"%1\" must be a font size in points from 1 to 400").arg(attr("size")));
            s->font.size = size;
        }
        s->font.bold = flag("bold", s->font.bold);
        s->font.italic = flag("italic", s->font.italic);
        s->font.underline = flag("underline", s->font.underline);
        s->color = color("color", s->color, false);
        s->background = color("background", s->background, true);
        if (has("align")) {
            const QString v = attr("align").trimmed().toLower();
            if (v == QLatin1String("left"))
                s->align = HAlign::Left;
            else if (v == QLatin1String("center") || v == QLatin1String("centre"))
                s->align = HAlign::Center;
            else if (v == QLatin1String("right"))
                s->align = HAlign::Right;
            else
                fail(line(), QStringLiteral("align=\"%1\" must be left, center or right").arg(attr("align")));
        }
        if (has("valign")) {
            const QString v = attr("valign").trimmed().toLower();
            if (v == QLatin1String("top"))
                s->valign = VAlign::Top;
            else if (v == QLatin1String("middle") || v == QLatin1String("center"))
                s->valign = VAlign::Middle;
            else if (v == QLatin1String("bottom"))
                s->valign = VAlign::Bottom;
            else
                fail(line(), QStringLiteral("valign=\"%1\" must be top, middle or bottom").arg(attr("valign")));
        }
    }

    // Bands may stand in any order, as each has its own field in the layout. Order counts for
    // styles, which must precede the bands that use them, and for groups, where the first one is
    // the outermost.
    void readLayout()
    {
        checkAttributes({QStringLiteral("version"), QStringLiteral("title")});
        // A layout that states no version is accepted; a stated one must be 1.
        if (has("version") && attr("version").trimmed() != QLatin1String("1"))
            fail(line(), QStringLiteral("version=\"%1\" is not a layout version this program reads (it reads version 1)")
                             .arg(attr("version")));
        if (has("title"))
            m_layout.title = attr("title");
        bool seenPage = false;
        bool seenColumns = false;
        while (nextChild()) {
            const QString name = m_xml.name().toString();
            if (name == QLatin1String("page")) {
                if (seenPage)
                    fail(line(), QStringLiteral("a layout has one <page>; this is a second one"));
                seenPage = true;
                readPage();
            } else if (name == QLatin1String("style")) {
                readStyle();
            } else if (name == QLatin1String("columns")) {
                if (seenColumns)
                    fail(line(), QStringLiteral("a layout has one <columns>; this is a second one"));
                seenColumns = true;
                readColumns();
            } else if (name == QLatin1String("reportheader")) {
                readBand(&m_layout.reportHeader, BandKind::ReportHeader);
            } else if (name == QLatin1String("pageheader")) {
                readBand(&m_layout.pageHeader, BandKind::PageHeader);
            } else if (name == QLatin1String("group")) {
                readGroup();
            } else if (name == QLatin1String("detail")) {
                readBand(&m_layout.detail, BandKind::Detail);
            } else if (name == QLatin1String("pagefooter")) {
                readBand(&m_layout.pageFooter, BandKind::PageFooter);
            } else if (name == QLatin1String("summary")) {
                readBand(&m_layout.summary, BandKind::Summary);
            } else {
                fail(line(), QStringLiteral("unknown element <%1> in <layout> (it holds page, style, columns, "
                                            "reportheader, pageheader, group, detail, pagefooter and summary)")
                                 .arg(name));
            }
        }
        checkXml();
    }

    void readPage()
    {
        checkAttributes({QStringLiteral("size"), QStringLiteral("width"), QStringLiteral("height"),
                         QStringLiteral("orientation"), QStringLiteral("margin"), QStringLiteral("margin-left"),
                         QStringLiteral("margin-right"), QStringLiteral("margin-top"), QStringLiteral("margin-bottom")});
        PageSpec& page = m_layout.page;
        const int at = line();
        if (has("size")) {
            static const std::pair<const char*, QPageSize::PageSizeId> sizes[] = {
                {"letter", QPageSize::Letter}, {"legal", QPageSize::Legal}, {"a3", QPageSize::A3},
                {"a4", QPageSize::A4}, {"a5", QPageSize::A5}, {"b5", QPageSize::B5},
                {"executive", QPageSize::Executive}, {"tabloid", QPageSize::Tabloid}};
            const QString v = attr("size").trimmed().toLower();
            bool found = false;
            for (const auto& [n, id] : sizes) {
                if (v == QLatin1String(n)) {
                    page.size = QPageSize(id);
                    found = true;
                }
            }
            if (!found)
                fail(at, QStringLiteral("size=\"%1\" is not a paper size this program knows (Letter, Legal, A3, A4, "
                                        "A5, B5, Executive, Tabloid); give width and height instead")
                             .arg(attr("size")));
            // The two ways to give a size exclude each other, so neither silently wins.
            if (has("width") || has("height"))
                fail(at, QStringLiteral("give either size or width and height, not both"));
        } else if (has("width") || has("height")) {
            if (!has("width") || !has("height"))
                fail(at, QStringLiteral("a page size needs both width and height"));
            const double w = length("width", 0);
            const double h = length("height", 0);
            if (w < 72 || h < 72)
                fail(at, QStringLiteral("a page must be at least 1 inch wide and high"));
            // ExactMatch keeps the measures as given; a looser match could replace them with those
            // of a standard size close by.
            page.size = QPageSize(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::ExactMatch);
        }
        if (has("orientation")) {
            const QString v = attr("orientation").trimmed().toLower();
            if (v == QLatin1String("landscape"))
                page.landscape = true;
            else if (v == QLatin1String("portrait"))
                page.landscape = false;
            else
                fail(at, QStringLiteral("orientation=\"%1\" must be portrait or landscape").arg(attr("orientation")));
        }
        // margin sets the four sides and a side's own attribute overrides it: margin="10mm" with
        // margin-left="20mm" gives about 57 points on the left and 28 on the other sides.
        const double all = length("margin", 36);
        page.left = length("margin-left", all);
        page.right = length("margin-right", all);
        page.top = length("margin-top", all);
        page.bottom = length("margin-bottom", all);
        // Measured on the page as turned, so the orientation has to be set before. Upright Letter
        // is 612 points wide: side margins of 270 points each leave exactly 72 and pass.
        const QSizeF paper = page.paperSize();
        if (paper.width() - page.left - page.right < 72 || paper.height() - page.top - page.bottom < 72)
            fail(at, QStringLiteral("the margins leave less than 1 inch of the page to print on"));
        // The call also carries the stream to the end tag of <page>, where readLayout's loop
        // expects it.
        if (nextChild())
            fail(line(), QStringLiteral("<page> holds no elements; <%1> does not belong there").arg(m_xml.name()));
    }

    void readStyle()
    {
        QStringList allowed = kFontAttributes;
        allowed.prepend(QStringLiteral("name"));
        checkAttributes(allowed);
        const QString name = attr("name").trimmed();
        if (name.isEmpty())
            fail(line(), QStringLiteral("<style> needs a name"));
        if (m_styles.contains(name))
            fail(line(), QStringLiteral("style '%1' is defined twice").arg(name));
        // A new style starts from the style named default if that one stands earlier in the file,
        // else from the built-in values. The values are copied, so a default defined later does
        // not reach back to it.
        TextStyle s = m_styles.value(QStringLiteral("default"), TextStyle());
        applyTextAttributes(&s);
        m_styles.insert(name, s);
        if (nextChild())
            fail(line(), QStringLiteral("<style> holds no elements; <%1> does not belong there").arg(m_xml.name()));
    }

    void readColumns()
    {
        checkAttributes({});
        while (nextChild()) {
            if (m_xml.name() != QLatin1String("column"))
                fail(line(), QStringLiteral("<columns> holds only <column> elements, not <%1>").arg(m_xml.name()));
            checkAttributes({QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("optional")});
            ColumnDecl c;
            c.line = line();
            c.name = attr("name").trimmed();
            if (c.name.isEmpty())
                fail(line(), QStringLiteral("<column> needs a name"));
            // The lookup ignores case, so "Title" and "title" clash. It sees the columns declared
            // so far, since each is appended as soon as it is read.
            if (m_layout.column(c.name))
                fail(line(), QStringLiteral("column '%1' is declared twice").arg(c.name));
            // Without a type the column keeps ColumnType::Any.
            if (has("type") && !parseColumnType(attr("type").trimmed().toLower(), &c.type))
                fail(line(), QStringLiteral("type=\"%1\" must be text, number, flag, date or datetime").arg(attr("type")));
            c.optional = flag("optional", false);
            m_layout.columns.append(c);
            // Reads the end tag of <column>; without this call the outer loop would take it for
            // the end of <columns> and drop the columns after the first.
            if (nextChild())
                fail(line(), QStringLiteral("<column> holds no elements"));
        }
        checkXml();
    }

    void readGroup()
    {
        checkAttributes({QStringLiteral("name"), QStringLiteral("key"), QStringLiteral("newpage")});
        Group g;
        g.line = line();
        g.name = attr("name").trimmed();
        if (g.name.isEmpty())
            fail(line(), QStringLiteral("<group> needs a name"));
        // finish() takes the scope "report" for the whole report before it looks at the groups, so
        // an expression could never mean a group of that name.
        if (g.name.compare(QLatin1String("report"), Qt::CaseInsensitive) == 0)
            fail(line(), QStringLiteral("a group cannot be named 'report': that name stands for the whole report"));
        for (const Group& other : std::as_const(m_layout.groups))
            if (other.name.compare(g.name, Qt::CaseInsensitive) == 0)
                fail(line(), QStringLiteral("there are two groups named '%1'").arg(g.name));
        // Tested on its own, because attrExpression returns an empty expression for a missing
        // attribute without complaint.
        if (!has("key"))
            fail(line(), QStringLiteral("<group> needs a key: the expression whose change starts a new group"));
        g.key = attrExpression("key", QStringLiteral("group key"));
        if (g.key.usesTotals())
            fail(line(), QStringLiteral("a group key cannot use sum(), count() or their running forms"));
        g.newPage = flag("newpage", false);
        while (nextChild()) {
            const QString name = m_xml.name().toString();
            if (name == QLatin1String("header"))
                readBand(&g.header, BandKind::GroupHeader);
            else if (name == QLatin1String("footer"))
                readBand(&g.footer, BandKind::GroupFooter);
            else
                fail(line(), QStringLiteral("<group> holds <header> and <footer>, not <%1>").arg(name));
        }
        checkXml();
        // Appended in file order, which is the nesting order, outermost first. The group's own
        // bands are already read by now, so names in them could not have been checked against this
        // list.
        m_layout.groups.append(g);
    }

    void readBand(Band* band, BandKind kind)
    {
        const QString name = m_xml.name().toString();
        // present doubles as the mark that the band has been read. For <header> and <footer> the
        // rule holds within one group, as each group brings its own two bands.
        if (band->present)
            fail(line(), QStringLiteral("there is a second <%1>; each band comes once").arg(name));
        QStringList allowed = {QStringLiteral("height"), QStringLiteral("visible")};
        // firstpage and repeat are accepted just for the band they apply to. In other bands
        // checkAttributes refuses them, so the flag() calls below then simply return their
        // defaults.
        if (kind == BandKind::PageHeader)
            allowed << QStringLiteral("firstpage");
        if (kind == BandKind::GroupHeader)
            allowed << QStringLiteral("repeat");
        checkAttributes(allowed);
        band->present = true;
        band->kind = kind;
        band->line = line();
        band->height = length("height", 0);
        if (band->height > kMaxLength)
            fail(line(), QStringLiteral("height is larger than any page"));
        band->visible = attrExpression("visible", QStringLiteral("visible"));
        band->onFirstPage = flag("firstpage", true);
        band->repeat = flag("repeat", false);
        while (nextChild())
            band->elements.append(readElement(kind));
        checkXml();
    }

    // The kind of band matters for text and label, which may not stretch in a page header or
    // footer. Each branch reads its attributes first and its content or end tag last, since that
    // step moves the stream off the start tag and the attributes are gone.
    Element readElement(BandKind band)
    {
        const QString name = m_xml.name().toString();
        Element e;
        e.line = line();
        const QStringList box = {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"),
                                 QStringLiteral("height"), QStringLiteral("visible")};
        if (name == QLatin1String("text") || name == QLatin1String("label")) {
            e.kind = name == QLatin1String("text") ? ElementKind::Text : ElementKind::Label;
            checkAttributes(box + kFontAttributes
                            + QStringList{QStringLiteral("style"), QStringLiteral("stretch"), QStringLiteral("wrap")});
            readRect(&e, false);
            // The look is built in layers: the style named default or the built-in values, then
            // the named style, then the element's own attributes. A named style replaces the first
            // layer as a whole; what it shares with default it took over when it was defined.
            e.style = m_styles.value(QStringLiteral("default"), TextStyle());
            if (has("style")) {
                const QString styleName = attr("style").trimmed();
                if (!m_styles.contains(styleName))
                    fail(line(), QStringLiteral("style '%1' is not defined (define styles before the bands that use them)")
                                     .arg(styleName));
                e.style = m_styles.value(styleName);
            }
            applyTextAttributes(&e.style);
            e.stretch = flag("stretch", false);
            e.wrap = flag("wrap", true);
            if (e.stretch && (band == BandKind::PageHeader || band == BandKind::PageFooter))
                fail(line(), QStringLiteral("text in a page header or footer cannot stretch"));
            if (e.stretch && !e.wrap)
                fail(line(), QStringLiteral("a stretching text wraps its lines; wrap=\"false\" does not go with it"));
            e.visible = attrExpression("visible", QStringLiteral("visible"));
            // Noted before the content is read, since the stream then stands at the end tag.
            // expression() counts the line breaks inside the text from this line to place a fault.
            const int contentLine = line();
            const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (m_xml.hasError()) {
                // A child element raises a reader error of its own kind, which gets a message
                // saying what belongs here; other errors are XML faults and go to checkXml().
                if (m_xml.error() == QXmlStreamReader::UnexpectedElementError)
                    fail(line(), QStringLiteral("<%1> holds only its %2, not other elements")
                                     .arg(name, e.kind == ElementKind::Text ? QStringLiteral("expression")
                                                                            : QStringLiteral("text")));
                checkXml();
            }
            if (e.kind == ElementKind::Text) {
                if (content.trimmed().isEmpty())
                    fail(contentLine, QStringLiteral("<text> needs an expression between <text> and </text>"));
                e.expression = expression(content, contentLine, QStringLiteral("expression"));
            } else {
                // Unlike an expression, a label may be empty. Blanks and line breaks around it are
                // cut, so the text may stand on a line of its own between the tags.
                e.label = content.trimmed();
            }
            return e;
        }
        if (name == QLatin1String("line")) {
            e.kind = ElementKind::Line;
            checkAttributes({QStringLiteral("x1"), QStringLiteral("y1"), QStringLiteral("x2"), QStringLiteral("y2"),
                             QStringLiteral("thickness"), QStringLiteral("color"), QStringLiteral("dash"),
                             QStringLiteral("visible")});
            const double x1 = coordinate("x1", 0);
            const double y1 = coordinate("y1", 0);
            // Without x2 the end takes x1 as a filler until finish() moves it to the right margin.
            // Without y2 the line is level. A plain <line/> thus runs across the whole printable
            // width at the top of its band.
            e.autoWidth = !has("x2");
            const double x2 = coordinate("x2", x1);
            const double y2 = coordinate("y2", y1);
            e.from = QPointF(x1, y1);
            e.to = QPointF(x2, y2);
            e.thickness = length("thickness", 0.5);
            if (e.thickness > 72)
                fail(line(), QStringLiteral("thickness is more than an inch"));
            e.color = color("color", Qt::black, false);
            if (has("dash")) {
                const QString v = attr("dash").trimmed().toLower();
                if (v == QLatin1String("solid"))
                    e.pen = Qt::SolidLine;
                else if (v == QLatin1String("dash"))
                    e.pen = Qt::DashLine;
                else if (v == QLatin1String("dot"))
                    e.pen = Qt::DotLine;
                else
                    fail(line(), QStringLiteral("dash=\"%1\" must be solid, dash or dot").arg(attr("dash")));
            }
            e.visible = attrExpression("visible", QStringLiteral("visible"));
            noChildren(name);
            return e;
        }
        if (name == QLatin1String("box")) {
            e.kind = ElementKind::Box;
            checkAttributes(box + QStringList{QStringLiteral("border"), QStringLiteral("color"),
                                              QStringLiteral("fill"), QStringLiteral("radius")});
            // Text can take its height from its font, but a box or an image has nothing to derive
            // one from, so the height is required for them.
            readRect(&e, true);
            e.thickness = length("border", 0.5);
            if (e.thickness > 72)
                fail(line(), QStringLiteral("border is more than an inch"));
            e.color = color("color", Qt::black, false);
            e.fill = color("fill", QColor(), true);
            e.radius = length("radius", 0);
            e.visible = attrExpression("visible", QStringLiteral("visible"));
            noChildren(name);
            return e;
        }
        if (name == QLatin1String("image")) {
            e.kind = ElementKind::Image;
            checkAttributes(box + QStringList{QStringLiteral("src"), QStringLiteral("fit")});
            readRect(&e, true);
            if (has("fit")) {
                const QString v = attr("fit").trimmed().toLower();
                if (v == QLatin1String("contain"))
                    e.keepAspect = true;
                else if (v == QLatin1String("stretch"))
                    e.keepAspect = false;
                else
                    fail(line(), QStringLiteral("fit=\"%1\" must be contain or stretch").arg(attr("fit")));
            }
            e.source = attr("src").trimmed();
            // The picture is loaded while the layout is read, so a missing or unreadable file is
            // reported with the line of its <image>. A missing src arrives as an empty name, which
            // readImage refuses.
            e.image = readImage(e.source);
            e.visible = attrExpression("visible", QStringLiteral("visible"));
            noChildren(name);
            return e;
        }
        fail(line(), QStringLiteral("unknown element <%1> in a band (it holds text, label, line, box and image)").arg(name));
    }

    // Needed even when nothing is wrong: the call of nextChild() is what carries the stream to the
    // end tag of an element without content.
    void noChildren(const QString& name)
    {
        if (nextChild())
            fail(line(), QStringLiteral("<%1> holds no elements; <%2> does not belong there").arg(name, m_xml.name()));
        checkXml();
    }

    // parseLength takes no sign, so values below 0 cannot arrive and the upper end alone is
    // tested.
    double coordinate(const char* name, double fallback)
    {
        const double v = length(name, fallback);
        if (v > kMaxLength)
            fail(line(), QStringLiteral("%1 lies beyond any page").arg(QLatin1String(name)));
        return v;
    }

    void readRect(Element* e, bool heightRequired)
    {
        const double x = coordinate("x", 0);
        const double y = coordinate("y", 0);
        // A missing width is not a width of 0: it sets the flag and leaves 0 in the rectangle as a
        // filler, which finish() replaces. The height works alike, except that its filler stays
        // and autoHeight tells of it. A written 0 is refused below.
        e->autoWidth = !has("width");
        const double w = coordinate("width", 0);
        if (heightRequired && !has("height"))
            fail(line(), QStringLiteral("<%1> needs a height").arg(m_xml.name()));
        e->autoHeight = !has("height");
        const double h = coordinate("height", 0);
        if (has("width") && w <= 0)
            fail(line(), QStringLiteral("width must be more than 0"));
        if (has("height") && h <= 0)
            fail(line(), QStringLiteral("height must be more than 0"));
        e->rect = QRectF(x, y, w, h);
    }

    QImage readImage(const QString& source)
    {
        if (source.isEmpty())
            fail(line(), QStringLiteral("<image> needs src, the name of an image file next to the layout"));
        // Only plain file names: a layout reads nothing outside its own folder.
        if (source.contains(QLatin1Char('/')) || source.contains(QLatin1Char('\\')) || source.contains(QLatin1Char(':'))
            || source == QLatin1String(".") || source == QLatin1String(".."))
            fail(line(), QStringLiteral("src=\"%1\" must be the name of a file in the layout's own folder, "
                                        "without any folder")
                             .arg(source));
        const QDir folder(m_folder);
        const QFileInfo file(folder.filePath(source));
        // exists() follows links, so one whose target is gone ends here, and the next test has a
        // real file to resolve. That test resolves the folder as well, since the folder may itself
        // be reached through a link: a link to a file in the same folder passes, one to a file in
        // a subfolder does not.
        if (!file.exists())
            fail(line(), QStringLiteral("the image \"%1\" is not in the layout's folder %2")
                             .arg(source, QDir::toNativeSeparators(m_folder)));
        // A link that leads elsewhere counts as elsewhere.
        if (QFileInfo(file.canonicalFilePath()).absolutePath() != QFileInfo(folder.canonicalPath()).absoluteFilePath())
            fail(line(), QStringLiteral("the image \"%1\" leads outside the layout's folder").arg(source));
        QImage image;
        QString why;
        if (!readLayoutImage(file.filePath(), &image, &why))
            fail(line(), QStringLiteral("the image \"%1\" cannot be read: %2").arg(source, why));
        return image;
    }

    // Does what needs the whole layout. Open widths and the right margin depend on <page>, which
    // may stand after the bands, and a group name can be judged only when the last group has been
    // read.
    void finish()
    {
        const double width = m_layout.page.bodyWidth();
        // Fills in open widths and refuses what passes the right margin. Upright Letter with
        // margins of 36 points is 540 wide: a text at x 72 without a width gets 468, while a box
        // at 300 with a width of 250 ends at 550 and fails as 3.5 mm too far.
        auto fixBand = [&](Band& band) {
            for (Element& e : band.elements) {
                if (e.kind == ElementKind::Line) {
                    if (e.autoWidth)
                        e.to.setX(width);
                    // The larger x is tested, as a line may be written from right to left. The
                    // 0.01 points leave room for rounding when lengths are converted.
                    if (qMax(e.from.x(), e.to.x()) > width + 0.01)
                        fail(e.line, QStringLiteral("the line reaches %1 mm past the right margin")
                                         .arg(QString::number((qMax(e.from.x(), e.to.x()) - width) / 72 * 25.4, 'f', 1)));
                    // A line has its place in from and to, and its rect stays empty; the width
                    // test below would refuse it.
                    continue;
                }
                // An element that starts at or past the right margin gets a width of 0 or less
                // here and fails the next test.
                if (e.autoWidth)
                    e.rect.setWidth(width - e.rect.x());
                if (e.rect.width() <= 0 || e.rect.right() > width + 0.01)
                    fail(e.line, QStringLiteral("the element reaches %1 mm past the right margin (the printable width is %2 mm)")
                                     .arg(QString::number((e.rect.right() - width) / 72 * 25.4, 'f', 1),
                                          QString::number(width / 72 * 25.4, 'f', 1)));
            }
        };
        fixBand(m_layout.reportHeader);
        fixBand(m_layout.pageHeader);
        fixBand(m_layout.detail);
        fixBand(m_layout.pageFooter);
        fixBand(m_layout.summary);
        // Both bands are handled even if the group lacks one; a band that was not read has no
        // elements, so nothing happens.
        for (Group& g : m_layout.groups) {
            fixBand(g.header);
            fixBand(g.footer);
        }
        // Names are compared without regard to case, as in readGroup. A name that fits no group
        // fails with the line and the text of its expression, as noted when it was read.
        for (const PendingScope& s : std::as_const(m_scopes)) {
            if (s.scope.compare(QLatin1String("report"), Qt::CaseInsensitive) == 0)
                continue;
            bool known = false;
            for (const Group& g : std::as_const(m_layout.groups))
                known = known || g.name.compare(s.scope, Qt::CaseInsensitive) == 0;
            if (!known)
                fail(s.line, QStringLiteral("in \"%1\": there is no group named '%2' (name a <group> or \"report\")")
                                 .arg(shortened(s.expression), s.scope));
        }
    }

    QXmlStreamReader m_xml;
    // The caller's object, not a copy, so it must outlive the Reader.
    Layout& m_layout;
    QString m_folder;
    // Filled in file order and keyed by the exact name, so "Big" and "big" are two styles, unlike
    // groups and columns, whose names ignore case. Elements take copies and keep no link to this
    // table.
    QHash<QString, TextStyle> m_styles;
    QList<PendingScope> m_scopes;
};

} // namespace

QSizeF PageSpec::paperSize() const
{
    // Landscape swaps the sides: Letter, 612 by 792 points, becomes 792 by 612, and margins of 36
    // points then leave a body 720 wide.
    const QSizeF s = size.size(QPageSize::Point);
    return landscape ? s.transposed() : s;
}

// Null when no column has the name. The pointer leads into the list itself, so it must not be kept
// across a change of the columns.
const ColumnDecl* Layout::column(const QString& name) const
{
    for (const ColumnDecl& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString Layout::where(int line) const
{
    // A line of 0 or less means the place is unknown, and just the file is named.
    const QString file = QDir::toNativeSeparators(path);
    return line > 0 ? QStringLiteral("%1 line %2: ").arg(file).arg(line) : file + QStringLiteral(": ");
}

// Splits off a unit, then accepts plain digits with a decimal point. "12mm" gives about 34 points,
// "1.5cm" about 42.5, "0.5in" 36 and a bare "10" about 28.3. *points is written only on success.
bool parseLength(const QString& text, double* points)
{
    QString t = text.trimmed().toLower();
    double factor = 72.0 / 25.4;  // millimetres
    static const std::pair<const char*, double> units[] = {
        {"mm", 72.0 / 25.4}, {"cm", 72.0 / 2.54}, {"in", 72.0}, {"pt", 1.0}};
    for (const auto& [unit, f] : units) {
        if (t.endsWith(QLatin1String(unit))) {
            // Cuts two characters, so it fits units of two letters; one of another length would
            // need its own count. Blanks before the unit are allowed: "12 mm" reads as "12mm".
            t.chop(2);
            t = t.trimmed();
            factor = f;
            break;
        }
    }
    // A unit alone, such as "mm", leaves nothing and fails. Refusing signs here is what lets the
    // callers count on lengths of 0 or more.
    if (t.isEmpty() || t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        return false;
    for (const QChar c : t)
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *points = v * factor;
    return true;
}

// The boundary for LayoutFailure: callers see a plain true or false. After a failure the layout is
// reset, so no half-read state is left to use; the message was built before that and does not
// depend on it.
bool parseLayout(const QByteArray& xml, const QString& path, Layout* layout, QString* error)
{
    Reader reader(xml, path, layout);
    try {
        reader.run();
        return true;
    } catch (const LayoutFailure& f) {
        *error = f.message;
        *layout = Layout();
        return false;
    }
}

// If the file cannot be read, *layout stays as it was, since no Reader has touched it yet; a fault
// in the content resets it. In both cases *error holds the message and the result is false.
bool loadLayout(const QString& path, Layout* layout, QString* error)
{
    QByteArray bytes;
    if (!readInputFile(path, QStringLiteral("layout file"), kMaxLayoutBytes,
                       QStringLiteral("the file is larger than 8 MB, too large for a layout"), &bytes, error))
        return false;
    return parseLayout(bytes, path, layout, error);
}

} // namespace gw::rpt
