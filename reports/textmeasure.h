#pragma once
// Measures and breaks text into lines, in points, on one fixed reference resolution, so that a
// page is laid out the same whatever it is later painted on.

#include <QFont>
#include <QList>
#include <QString>

namespace gw::rpt {

struct FontSpec;

struct MeasuredLine {
    QString text;
    double width = 0;  // points
};

struct MeasuredText {
    QList<MeasuredLine> lines;
    double lineHeight = 0;  // points, the same for every line of one font
    double ascent = 0;
};

QFont makeFont(const FontSpec& style);

// Breaks text into lines no wider than width (points): at line breaks, and, when wrap is set, at
// word boundaries (or anywhere inside a word longer than a line). Without wrap every paragraph
// is one line, cut with "..." where it is too wide. Tabs stand for spaces to the next column of 8.
MeasuredText measureText(const QFont& font, const QString& text, double width, bool wrap);

// Shortens text with "..." at its end so that it fits the width.
MeasuredLine elideLine(const QFont& font, const QString& text, double width);

// The characters of text that neither the font nor any installed font it falls back on can
// print (they come out as empty boxes, or as nothing where the only font that has them holds
// colour bitmaps), each once, in the order they first come. Blanks, controls and invisible
// formatting characters are not counted.
QList<char32_t> missingCharacters(const QFont& font, const QString& text);

} // namespace gw::rpt
