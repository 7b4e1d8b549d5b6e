/*
 * Loads one picture file in steps, each of which either passes or fills *why and returns false:
 * the kind of file, its size, the format found in the bytes. A plain SVG drawing takes an extra
 * way through svgExternalReference, which walks its XML and stops at the first thing that leads
 * outside. The picture itself is decoded last.
 */
#include "reports/layoutimage.h"

#include "reports/inputfile.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace gw::rpt {

namespace {

// The message in readLayoutImage states this limit in words, so the two change together.
constexpr qint64 kMaxImageBytes = 64LL * 1024 * 1024;

// A reference that stays inside the drawing: a fragment ("#id") or data written in place.
bool isInternal(QStringView ref)
{
    const QStringView r = ref.trimmed();
    // Blank counts as inside, as there is nothing to load. It also keeps externalUrl from
    // returning an empty text for a real find, on which its callers' isEmpty() tests rest.
    return r.isEmpty() || r.startsWith(QLatin1Char('#')) || r.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// The first url(...) in a style text that leads outside the drawing.
QString externalUrl(const QString& style)
{
    // Captures what stands between the bracket and the closing quote or bracket: url(#fade) gives
    // "#fade", which passes, and url('a.png') gives "a.png", which does not.
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*['\"]?([^'\")]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    auto it = url.globalMatch(style);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (!isInternal(m.capturedView(1)))
            return m.captured(1).trimmed();
    }
    // An @import may name its sheet as a bare string without url(), which the pattern above cannot
    // see.
    if (style.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return QStringLiteral("@import");
    return QString();
}

QString refersTo(const QString& target, qint64 line)
{
    return QStringLiteral("it refers to \"%1\" (line %2 of the drawing); a drawing in a layout must hold "
                          "everything it shows")
        .arg(target.left(80))
        .arg(line);
}

} // namespace

QString svgExternalReference(const QByteArray& svg)
{
    QXmlStreamReader xml(svg);
    bool inStyle = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::ProcessingInstruction:
            // <?xml-stylesheet href="..."?> loads a style sheet from elsewhere.
            if (xml.processingInstructionTarget().compare(QLatin1String("xml-stylesheet"), Qt::CaseInsensitive) == 0)
                return refersTo(xml.processingInstructionData().toString().simplified(), xml.lineNumber());
            break;
        case QXmlStreamReader::DTD:
            // A document type that declares no entities passes.
            if (!xml.entityDeclarations().isEmpty())
                return QStringLiteral("it declares entities (line %1 of the drawing)").arg(xml.lineNumber());
            break;
        case QXmlStreamReader::StartElement:
            inStyle = xml.name() == QLatin1String("style");
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                // name() leaves out the prefix, so xlink:href is caught along with href. These two
                // hold a bare reference; the other attributes, such as fill or style, are searched
                // for url().
                if (a.name() == QLatin1String("href") || a.name() == QLatin1String("src")) {
                    if (!isInternal(a.value()))
                        return refersTo(a.value().toString(), xml.lineNumber());
                } else {
                    const QString url = externalUrl(a.value().toString());
                    if (!url.isEmpty())
                        return refersTo(url, xml.lineNumber());
                }
            }
            break;
        case QXmlStreamReader::EndElement:
            inStyle = false;
            break;
        case QXmlStreamReader::Characters:
            if (inStyle) {
                const QString url = externalUrl(xml.text().toString());
                if (!url.isEmpty())
                    return refersTo(url, xml.lineNumber());
            }
            break;
        default:
            break;
        }
    }
    // A fault ends the loop early and leaves the rest unread, so the drawing is refused rather
    // than taken to have no references.
    if (xml.hasError())
        return QStringLiteral("the drawing is not well-formed XML (line %1: %2)")
            .arg(xml.lineNumber())
            .arg(xml.errorString());
    return QString();
}

bool readLayoutImage(const QString& path, QImage* image, QString* why)
{
    // A missing file passes this test and fails at open() below, with the system's reason.
    const QString what = notRegularFile(path);
    if (!what.isEmpty()) {
        *why = QStringLiteral("it is %1, not a file").arg(what);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = file.errorString();
        return false;
    }
    if (file.size() > kMaxImageBytes) {
        *why = QStringLiteral("it is larger than 64 MB");
        return false;
    }
    // The bytes are read once and decoded from memory: what was checked is what is drawn.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader probe(&buffer);
    const QByteArray format = probe.format().toLower();
    // The two bytes open a gzip file, so compression is noticed even if the format goes by another
    // name. The search for references reads plain XML and could not look inside.
    if (format == "svgz" || bytes.startsWith("\x1f\x8b")) {
        *why = QStringLiteral("it is a compressed drawing; save it as plain SVG");
        return false;
    }
    if (format == "svg") {
        const QString ref = svgExternalReference(bytes);
        if (!ref.isEmpty()) {
            *why = ref;
            return false;
        }
    }
    // The probe may have moved the position; decoding starts again at the first byte, with the
    // format found above.
    buffer.seek(0);
    QImageReader reader(&buffer, format);
    *image = reader.read();
    if (image->isNull()) {
        *why = reader.errorString();
        return false;
    }
    return true;
}

} // namespace gw::rpt
