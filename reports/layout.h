#pragma once
// A report layout: page, bands and the elements printed in them, as read from a layout file
// (".gwr", our own XML; docs/layouts.md describes it for users). Lengths are held in points
// (1/72 inch), measured from the left margin and from the top of the band.

#include "reports/expression.h"
#include "reports/value.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace gw::rpt {

inline constexpr const char* kLayoutExtension = "gwr";

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 12;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// What styles and text elements share.
struct TextStyle {
    FontSpec font;
    QColor color = Qt::black;
    QColor background;  // invalid: none
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Top;
};

enum class ElementKind { Text, Label, Line, Box, Image };

struct Element {
    ElementKind kind = ElementKind::Label;
    int line = 0;            // line of the layout file, for messages
    Expression visible;      // empty: always printed
    QRectF rect;             // text, label, box, image
    bool autoHeight = false; // text and label without a height: one line of their font
    bool autoWidth = false;  // no width (no x2 for a line): up to the right margin
    // text and label
    Expression expression;   // text
    QString label;           // label
    TextStyle style;
    bool stretch = false;    // grows downward with its text and flows over pages
    bool wrap = true;        // false: one line per paragraph, cut with "..." at the box edge
    // line
    QPointF from, to;
    double thickness = 0.5;  // points; also the border of a box
    Qt::PenStyle pen = Qt::SolidLine;
    QColor color = Qt::black;
    // box
    QColor fill;             // invalid: none
    double radius = 0;
    // image
    QString source;          // file name next to the layout
    QImage image;
    bool keepAspect = true;
};

enum class BandKind { ReportHeader, PageHeader, GroupHeader, GroupFooter, Detail, PageFooter, Summary };

struct Band {
    BandKind kind = BandKind::Detail;
    bool present = false;
    int line = 0;
    double height = 0;        // points; the band grows with elements that reach further
    Expression visible;
    bool onFirstPage = true;  // page header only
    bool repeat = false;      // group header only: printed again atop each page its group continues on
    QList<Element> elements;
};

struct Group {
    QString name;
    int line = 0;
    Expression key;           // a new group starts where its value changes
    bool newPage = false;     // every group after the first starts on a new page
    Band header;
    Band footer;
};

struct ColumnDecl {
    QString name;
    ColumnType type = ColumnType::Any;
    bool optional = false;    // the data may lack it; it then reads as empty
    int line = 0;
};

// A column an expression of the layout reads, with the line that reads it.
struct ColumnUse {
    QString name;
    int line = 0;
};

struct PageSpec {
    QPageSize size = QPageSize(QPageSize::Letter);
    bool landscape = false;
    double left = 36, top = 36, right = 36, bottom = 36;  // margins, points

    QSizeF paperSize() const;  // points, with the orientation applied
    double bodyWidth() const { return paperSize().width() - left - right; }
};

struct Layout {
    QString path;      // the file it was read from, as given
    QString title;
    PageSpec page;
    QList<ColumnDecl> columns;
    Band reportHeader;
    Band pageHeader;
    QList<Group> groups;  // outermost first
    Band detail;
    Band pageFooter;
    Band summary;
    QList<ColumnUse> columnUses;
    bool usesPageCount = false;

    const ColumnDecl* column(const QString& name) const;  // any case
    // "FILE line N: " for messages about a place in the file.
    QString where(int line) const;
};

// Reads a layout file. On failure returns false and says, naming the file and the line, what is
// wrong. Images are read from the layout's own folder only.
bool loadLayout(const QString& path, Layout* layout, QString* error);
// The same from bytes; path names the file in messages and gives the folder of its images.
bool parseLayout(const QByteArray& xml, const QString& path, Layout* layout, QString* error);

// "12mm", "1.5cm", "0.5in", "10pt"; a bare number is millimetres. False for anything else.
bool parseLength(const QString& text, double* points);

} // namespace gw::rpt
