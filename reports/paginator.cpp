#include "reports/paginator.h"

#include "reports/textmeasure.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>

#include <cmath>

namespace gw::rpt {

namespace {

constexpr double kEpsilon = 0.01;  // points; below anything that can be seen

Q_LOGGING_CATEGORY(lcReports, "gigwright.reports")

struct RenderFailure {
    QString message;
};

// Stretching text of one band, laid out into lines that may continue on later pages.
struct Flow {
    PageText proto;        // font, colour and background
    double x = 0;
    double top = 0;        // relative to the band
    double width = 0;
    double minHeight = 0;  // the element's own height
    double bottomPad = 0;  // room the band keeps below the element
    HAlign align = HAlign::Left;
    QList<MeasuredLine> lines;
    double lineHeight = 0;
    double ascent = 0;
    int next = 0;          // first line not yet placed

    int remaining() const { return int(lines.size()) - next; }
};

// One band evaluated for one row, positioned relative to its top-left corner.
struct BandInstance {
    QList<PageItem> fixed;
    double fixedBottom = 0;
    double bandHeight = 0;
    QList<Flow> flows;
    bool continuation = false;  // the rest of a band whose first part is on an earlier page

    double flowHeight(const Flow& f) const
    {
        const double text = f.remaining() * f.lineHeight;
        return continuation ? text : qMax(f.minHeight, text);
    }

    double height() const
    {
        double h = continuation ? 0 : qMax(bandHeight, fixedBottom);
        for (const Flow& f : flows)
            if (!continuation || f.remaining() > 0)
                h = qMax(h, f.top + flowHeight(f) + f.bottomPad);
        return h;
    }

    // The least room the band needs on a page: all of its fixed part and a first line of text.
    double minimumHeight() const
    {
        if (flows.isEmpty())
            return height();
        double h = fixedBottom;
        for (const Flow& f : flows)
            h = qMax(h, f.top + (f.remaining() > 0 ? f.lineHeight : f.minHeight));
        return h;
    }

    bool hasMoreText() const
    {
        for (const Flow& f : flows)
            if (f.remaining() > 0)
                return true;
        return false;
    }
};

double alignedX(HAlign align, double x, double boxWidth, double lineWidth)
{
    switch (align) {
    case HAlign::Left: return x;
    case HAlign::Center: return x + (boxWidth - lineWidth) / 2;
    case HAlign::Right: return x + boxWidth - lineWidth;
    }
    return x;
}

void translate(PageItem& item, double dx, double dy)
{
    std::visit(
        [&](auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, PageText>) {
                it.backgroundRect.translate(dx, dy);
                for (TextLine& l : it.lines)
                    l.baseline += QPointF(dx, dy);
            } else if constexpr (std::is_same_v<T, PageLine>) {
                it.line.translate(dx, dy);
            } else {
                it.rect.translate(dx, dy);
            }
        },
        item);
}

class Paginator;

class Context : public EvalContext {
public:
    Context(const Paginator& p, int row, int scopeLevel, int page, int pages)
        : m_p(p), m_row(row), m_scopeLevel(scopeLevel), m_page(page), m_pages(pages)
    {
    }
    int currentRow() const override { return m_row; }
    int rowCount() const override;
    bool hasColumn(const QString& name) const override;
    Value column(int row, const QString& name) const override;
    bool scopeRows(const QString& scope, RowRange* rows) const override;
    int page() const override { return m_page; }
    int pages() const override { return m_pages; }
    QDate today() const override;
    AggregateCache* aggregateCache() const override;

private:
    const Paginator& m_p;
    int m_row;
    int m_scopeLevel;
    int m_page;
    int m_pages;
};

class Paginator {
public:
    Paginator(const Layout& layout, const DataSet& data, const RenderOptions& options)
        : m_layout(layout), m_data(data), m_options(options), m_rows(data.rowCount())
    {
    }

    void prepare()
    {
        const QStringList names = m_data.columns();
        for (int i = 0; i < names.size(); ++i)
            m_columnIndex.insert(names.at(i).toLower(), i);
        for (const ColumnUse& use : m_layout.columnUses) {
            if (m_columnIndex.contains(use.name.toLower()))
                continue;
            const ColumnDecl* decl = m_layout.column(use.name);
            if (decl && decl->optional) {
                m_columnIndex.insert(use.name.toLower(), -1);
                continue;
            }
            throw RenderFailure{m_layout.where(use.line)
                                + QStringLiteral("the data has no column named '%1' (it has: %2)")
                                      .arg(use.name, names.isEmpty() ? QStringLiteral("no columns")
                                                                      : names.join(QStringLiteral(", ")))};
        }
        // Columns the layout declares are brought into their type once, so a wrong value is
        // reported with its row instead of printing as something else.
        for (const ColumnDecl& decl : m_layout.columns) {
            const int col = m_columnIndex.value(decl.name.toLower(), -1);
            if (col < 0 || decl.type == ColumnType::Any)
                continue;
            QVector<Value> values(m_rows);
            for (int r = 0; r < m_rows; ++r) {
                QVariant converted;
                QString why;
                if (!convertToColumnType(m_data.value(r, col), decl.type, &converted, &why))
                    throw RenderFailure{m_layout.where(decl.line)
                                        + QStringLiteral("row %1 of the data: column '%2' holds \"%3\": %4")
                                              .arg(r + 1)
                                              .arg(decl.name, m_data.value(r, col).toString(), why)};
                values[r] = Value::fromVariant(converted);
            }
            m_typed.insert(col, values);
        }
        computeGroups();
    }

    void run(int pageCount, RenderedReport* out)
    {
        m_pageCount = pageCount;
        m_pages.clear();
        m_pageOpen = false;
        m_openLevels = 0;
        const QSizeF paper = m_layout.page.paperSize();
        m_paperHeight = paper.height();
        m_footerReserve = m_layout.pageFooter.present ? reservedHeight(m_layout.pageFooter) : 0;
        m_limit = m_paperHeight - m_layout.page.bottom - m_footerReserve;

        const int first = m_rows > 0 ? 0 : -1;
        startPage(first);
        const int levels = int(m_layout.groups.size());
        for (int r = 0; r < m_rows; ++r) {
            const int broken = r == 0 ? 0 : m_breakLevel[r];
            if (r > 0) {
                for (int level = levels - 1; level >= broken; --level) {
                    placeBand(m_layout.groups[level].footer, r - 1, level);
                    m_openLevels = level;
                }
                bool pageBreak = false;
                for (int level = broken; level < levels; ++level)
                    pageBreak = pageBreak || m_layout.groups[level].newPage;
                if (pageBreak && !m_bodyEmpty)
                    newPage(r);
            }
            const double footers = keepLastRowWithFooters(r, broken);
            for (int level = broken; level < levels; ++level) {
                placeGroupHeader(level, r);
                m_openLevels = level + 1;
            }
            m_keepWithNext = footers;
            placeBand(m_layout.detail, r, levels - 1);
            m_keepWithNext = 0;
        }
        if (m_rows > 0) {
            for (int level = levels - 1; level >= 0; --level) {
                placeBand(m_layout.groups[level].footer, m_rows - 1, level);
                m_openLevels = level;
            }
        }
        placeBand(m_layout.summary, m_rows - 1, -1);
        finishPage();

        out->title = m_layout.title;
        out->pageSize = m_layout.page.size;
        out->landscape = m_layout.page.landscape;
        out->paperSize = paper;
        out->pages = m_pages;
    }

    // What the context reads.
    int rows() const { return m_rows; }
    bool hasColumn(const QString& name) const { return m_columnIndex.contains(name.toLower()); }
    Value cell(int row, const QString& name) const
    {
        const int col = m_columnIndex.value(name.toLower(), -1);
        if (col < 0 || row < 0 || row >= m_rows)
            return {};
        auto typed = m_typed.constFind(col);
        if (typed != m_typed.constEnd())
            return typed->at(row);
        return Value::fromVariant(m_data.value(row, col));
    }
    bool scopeRows(const QString& scope, int scopeLevel, int row, RowRange* range) const
    {
        int level = scopeLevel;
        if (!scope.isEmpty()) {
            level = -1;
            if (scope.compare(QLatin1String("report"), Qt::CaseInsensitive) != 0) {
                for (int i = 0; i < m_layout.groups.size(); ++i)
                    if (m_layout.groups[i].name.compare(scope, Qt::CaseInsensitive) == 0)
                        level = i;
                if (level < 0)
                    return false;
            }
        }
        if (level < 0 || row < 0 || row >= m_rows || level >= int(m_groupRanges.size())
            || m_instanceOf[level][row] >= int(m_groupRanges[level].size())) {
            *range = {0, m_rows};
            return true;
        }
        *range = m_groupRanges[level][m_instanceOf[level][row]];
        return true;
    }
    const RenderOptions& options() const { return m_options; }
    AggregateCache* cache() const { return &m_cache; }

private:
    Value evaluate(const Expression& e, int line, int row, int scopeLevel, const QString& what) const
    {
        Context ctx(*this, row, scopeLevel, int(m_pages.size()), m_pageCount);
        Value v;
        ExprError err;
        if (!e.evaluate(ctx, &v, &err)) {
            QString src = e.source().simplified();
            if (src.size() > 60)
                src = src.left(57) + QStringLiteral("...");
            throw RenderFailure{m_layout.where(line)
                                + QStringLiteral("%1 \"%2\": %3 (at character %4)")
                                      .arg(what, src, err.message).arg(err.position + 1)};
        }
        return v;
    }

    bool visible(const Expression& e, int line, int row, int scopeLevel) const
    {
        if (e.isNull())
            return true;
        const Value v = evaluate(e, line, row, scopeLevel, QStringLiteral("visible"));
        if (v.isEmpty())
            return false;
        if (v.kind() != Value::Kind::Flag)
            throw RenderFailure{m_layout.where(line)
                                + QStringLiteral("visible \"%1\" must give true or false, not %2")
                                      .arg(e.source(), Value::kindName(v.kind()))};
        return v.asFlag();
    }

    void computeGroups()
    {
        const int levels = int(m_layout.groups.size());
        m_breakLevel.assign(m_rows, levels);
        m_groupRanges.assign(levels, {});
        m_instanceOf.assign(levels, std::vector<int>(m_rows, 0));
        std::vector<Value> previous(levels);
        for (int r = 0; r < m_rows; ++r) {
            int broken = r == 0 ? 0 : levels;
            for (int level = 0; level < levels; ++level) {
                const Group& g = m_layout.groups[level];
                const Value key = evaluate(g.key, g.line, r, -1, QStringLiteral("group key"));
                if (r > 0 && broken == levels && !sameValue(key, previous[level]))
                    broken = level;
                previous[level] = key;
            }
            m_breakLevel[r] = broken;
            for (int level = 0; level < levels; ++level) {
                auto& ranges = m_groupRanges[level];
                if (level >= broken || ranges.empty())
                    ranges.push_back({r, r + 1});
                else
                    ranges.back().end = r + 1;
                m_instanceOf[level][r] = int(ranges.size()) - 1;
            }
        }
    }

    // The height a page band takes: its own height or what its elements reach, whichever is more.
    double reservedHeight(const Band& band) const
    {
        double h = band.height;
        for (const Element& e : band.elements) {
            switch (e.kind) {
            case ElementKind::Line:
                h = qMax(h, qMax(e.from.y(), e.to.y()) + e.thickness / 2);
                break;
            case ElementKind::Text:
            case ElementKind::Label: {
                const double lh = measureText(makeFont(e.style.font), QString(), 1, true).lineHeight;
                h = qMax(h, e.rect.y() + (e.autoHeight ? lh : e.rect.height()));
                break;
            }
            default:
                h = qMax(h, e.rect.bottom());
            }
        }
        return h;
    }

    BandInstance build(const Band& band, int row, int scopeLevel) const
    {
        BandInstance inst;
        inst.bandHeight = band.height;
        for (const Element& e : band.elements) {
            if (!visible(e.visible, e.line, row, scopeLevel))
                continue;
            switch (e.kind) {
            case ElementKind::Text:
            case ElementKind::Label: {
                const QString text = e.kind == ElementKind::Label
                    ? e.label
                    : evaluate(e.expression, e.line, row, scopeLevel, QStringLiteral("expression")).display();
                addText(e, text, &inst);
                break;
            }
            case ElementKind::Line: {
                PageLine l;
                l.line = QLineF(e.from, e.to);
                l.thickness = e.thickness;
                l.color = e.color;
                l.pen = e.pen;
                inst.fixed.append(l);
                inst.fixedBottom = qMax(inst.fixedBottom, qMax(e.from.y(), e.to.y()) + e.thickness / 2);
                break;
            }
            case ElementKind::Box: {
                PageBox b;
                b.rect = e.rect;
                b.border = e.thickness;
                b.color = e.color;
                b.fill = e.fill;
                b.radius = e.radius;
                inst.fixed.append(b);
                inst.fixedBottom = qMax(inst.fixedBottom, e.rect.bottom());
                break;
            }
            case ElementKind::Image: {
                PageImage img;
                img.image = e.image;
                img.rect = e.rect;
                if (e.keepAspect && !e.image.isNull()) {
                    QSizeF s = QSizeF(e.image.size()).scaled(e.rect.size(), Qt::KeepAspectRatio);
                    img.rect = QRectF(e.rect.x() + (e.rect.width() - s.width()) / 2,
                                      e.rect.y() + (e.rect.height() - s.height()) / 2, s.width(), s.height());
                }
                inst.fixed.append(img);
                inst.fixedBottom = qMax(inst.fixedBottom, e.rect.bottom());
                break;
            }
            }
        }
        return inst;
    }

    const QFont& fontOf(const Element& e) const
    {
        auto it = m_fonts.constFind(&e);
        if (it == m_fonts.constEnd())
            it = m_fonts.insert(&e, makeFont(e.style.font));
        return it.value();
    }

    // A character no installed font can print comes out as an empty box or not at all; the log
    // says which and where, once per character and report.
    void warnAboutMissingGlyphs(const Element& e, const QFont& font, const QString& text) const
    {
        for (const char32_t c : missingCharacters(font, text)) {
            if (m_reportedMissing.contains(c))
                continue;
            m_reportedMissing.insert(c);
            QString sample = text.simplified();
            if (sample.size() > 40)
                sample = sample.left(37) + QStringLiteral("...");
            const QString code = QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
            qCWarning(lcReports).noquote()
                << m_layout.where(e.line)
                       + QStringLiteral("no installed font can print the character U+%1 of \"%2\" (font %3); it prints as a box or not at all")
                             .arg(code, sample, font.family());
        }
    }

    void addText(const Element& e, const QString& text, BandInstance* inst) const
    {
        const QFont& font = fontOf(e);
        warnAboutMissingGlyphs(e, font, text);
        MeasuredText m = measureText(font, text, e.rect.width(), e.wrap);
        const double boxHeight = e.autoHeight ? m.lineHeight : e.rect.height();
        PageText proto;
        proto.font = font;
        proto.color = e.style.color;
        proto.background = e.style.background;
        if (e.stretch) {
            Flow f;
            f.proto = proto;
            f.x = e.rect.x();
            f.top = e.rect.y();
            f.width = e.rect.width();
            f.minHeight = boxHeight;
            f.bottomPad = qMax(0.0, inst->bandHeight - (e.rect.y() + boxHeight));
            f.align = e.style.align;
            f.lines = m.lines;
            f.lineHeight = m.lineHeight;
            f.ascent = m.ascent;
            inst->flows.append(f);
            return;
        }
        // A fixed box shows the lines that fit; the last one shown ends in "..." when some are left.
        int fit = qMax(1, int(std::floor((boxHeight + kEpsilon) / m.lineHeight)));
        if (m.lines.size() > fit) {
            const QString joined = m.lines[fit - 1].text + QLatin1Char(' ') + m.lines[fit].text;
            m.lines.resize(fit);
            m.lines[fit - 1] = elideLine(font, joined + QStringLiteral("\u2026"), e.rect.width());
        }
        const double textHeight = m.lines.size() * m.lineHeight;
        double y = e.rect.y();
        if (e.style.valign == VAlign::Middle)
            y += (boxHeight - textHeight) / 2;
        else if (e.style.valign == VAlign::Bottom)
            y += boxHeight - textHeight;
        PageText t = proto;
        t.backgroundRect = QRectF(e.rect.x(), e.rect.y(), e.rect.width(), boxHeight);
        for (int i = 0; i < m.lines.size(); ++i) {
            const MeasuredLine& line = m.lines[i];
            t.lines.append({line.text, QPointF(alignedX(e.style.align, e.rect.x(), e.rect.width(), line.width),
                                               y + i * m.lineHeight + m.ascent)});
        }
        inst->fixed.append(t);
        inst->fixedBottom = qMax(inst->fixedBottom, qMax(e.rect.y() + boxHeight, y + textHeight));
    }

    // Puts the band's content on the current page at y; at most maxLines[i] lines of flow i
    // (all of them when maxLines is empty).
    void putBand(BandInstance& inst, double y, const QList<int>& maxLines = {})
    {
        RenderedPage& page = m_pages.last();
        const double x0 = m_layout.page.left;
        for (PageItem item : inst.fixed) {
            translate(item, x0, y);
            page.items.append(item);
        }
        inst.fixed.clear();
        inst.fixedBottom = 0;
        for (int i = 0; i < inst.flows.size(); ++i) {
            Flow& f = inst.flows[i];
            const int take = maxLines.isEmpty() ? f.remaining() : qMin(maxLines[i], f.remaining());
            PageText t = f.proto;
            const double height = maxLines.isEmpty() ? inst.flowHeight(f) : take * f.lineHeight;
            t.backgroundRect = QRectF(x0 + f.x, y + f.top, f.width, height);
            for (int k = 0; k < take; ++k) {
                const MeasuredLine& line = f.lines[f.next + k];
                t.lines.append({line.text, QPointF(x0 + alignedX(f.align, f.x, f.width, line.width),
                                                   y + f.top + k * f.lineHeight + f.ascent)});
            }
            if (!t.lines.isEmpty() || (t.background.isValid() && height > 0))
                page.items.append(t);
            f.next += take;
        }
    }

    // Lines of each flow that fit in the room; empty when the band cannot be split there.
    QList<int> splitAt(const BandInstance& inst, double room, bool force) const
    {
        if (inst.flows.isEmpty() || (!inst.continuation && inst.fixedBottom > room + kEpsilon && !force))
            return {};
        QList<int> take;
        int total = 0;
        for (const Flow& f : inst.flows) {
            const int n = qBound(0, int(std::floor((room - f.top + kEpsilon) / f.lineHeight)), f.remaining());
            take.append(n);
            total += n;
        }
        if (total == 0) {
            if (!force)
                return {};
            // A line taller than a whole page still has to go somewhere.
            for (int i = 0; i < inst.flows.size(); ++i) {
                if (inst.flows[i].remaining() > 0) {
                    take[i] = 1;
                    break;
                }
            }
        }
        return take;
    }

    void checkPageCount() const
    {
        if (m_pages.size() >= m_options.maxPages)
            throw RenderFailure{m_layout.where(0) + QStringLiteral("the report would have more than %1 pages")
                                                        .arg(m_options.maxPages)};
    }

    void startPage(int row)
    {
        checkPageCount();
        m_pages.append(RenderedPage());
        m_pageOpen = true;
        m_y = m_layout.page.top;
        m_lastRow = row;
        const int number = int(m_pages.size());
        if (number == 1 && m_layout.reportHeader.present
            && visible(m_layout.reportHeader.visible, m_layout.reportHeader.line, row, -1)) {
            BandInstance inst = build(m_layout.reportHeader, row, -1);
            const double h = inst.height();
            putBand(inst, m_y);
            m_y += h;
        }
        if (m_layout.pageHeader.present && (number > 1 || m_layout.pageHeader.onFirstPage)
            && visible(m_layout.pageHeader.visible, m_layout.pageHeader.line, row, -1)) {
            BandInstance inst = build(m_layout.pageHeader, row, -1);
            const double h = inst.height();
            putBand(inst, m_y);
            m_y += h;
        }
        // The groups that go on over the page break show their headers again where they ask to.
        for (int level = 0; level < m_openLevels; ++level) {
            const Band& header = m_layout.groups[level].header;
            if (header.present && header.repeat && row >= 0 && visible(header.visible, header.line, row, level)) {
                BandInstance inst = build(header, row, level);
                const double h = inst.height();
                putBand(inst, m_y);
                m_y += h;
            }
        }
        m_bodyEmpty = !(number == 1 && m_layout.reportHeader.present);
    }

    void finishPage()
    {
        if (!m_pageOpen)
            return;
        const Band& footer = m_layout.pageFooter;
        if (footer.present && visible(footer.visible, footer.line, m_lastRow, -1)) {
            BandInstance inst = build(footer, m_lastRow, -1);
            putBand(inst, m_paperHeight - m_layout.page.bottom - m_footerReserve);
        }
        m_pageOpen = false;
    }

    void newPage(int row)
    {
        finishPage();
        startPage(row);
    }

    void placeGroupHeader(int level, int row)
    {
        const Band& header = m_layout.groups[level].header;
        if (!header.present || !visible(header.visible, header.line, row, level))
            return;
        // A group header does not stand alone at the foot of a page: it needs room for the start
        // of the group's first row too.
        if (!m_bodyEmpty) {
            const BandInstance h = build(header, row, level);
            double next = 0;
            if (m_layout.detail.present && visible(m_layout.detail.visible, m_layout.detail.line, row, level))
                next = build(m_layout.detail, row, int(m_layout.groups.size()) - 1).minimumHeight();
            if (h.height() + next > m_limit - m_y + kEpsilon)
                newPage(row);
        }
        placeBand(header, row, level);
    }

    // The height of a band for a row, or 0 when it is not printed there.
    double bandHeight(const Band& band, int row, int scopeLevel) const
    {
        if (!band.present || !visible(band.visible, band.line, row, scopeLevel))
            return 0;
        return build(band, row, scopeLevel).height();
    }

    // A group footer never stands alone at the top of a page: when the last row of a group fits
    // on the page but the footers that close after it do not, the row goes to the next page with
    // them, and so do the headers of the groups that start at that row. (A row whose text flows
    // over pages keeps its last line for the footers' page instead; see placeBand.) Returns the
    // height of the footers that close after the row.
    double keepLastRowWithFooters(int row, int firstHeaderLevel)
    {
        const int levels = int(m_layout.groups.size());
        if (levels == 0)
            return 0;
        const int closing = row + 1 >= m_rows ? 0 : m_breakLevel[row + 1];
        double footers = 0;
        for (int level = closing; level < levels; ++level)
            footers += bandHeight(m_layout.groups[level].footer, row, level);
        if (footers <= kEpsilon || m_bodyEmpty)
            return footers;
        double before = bandHeight(m_layout.detail, row, levels - 1);
        for (int level = firstHeaderLevel; level < levels; ++level)
            before += bandHeight(m_layout.groups[level].header, row, level);
        const double room = m_limit - m_y;
        if (before > room + kEpsilon || before + footers <= room + kEpsilon)
            return footers;
        if (before + footers <= m_limit - bodyTopOfNextPage() + kEpsilon)
            newPage(row);
        return footers;
    }

    // Flowing text whose last lines would end a page that has no room left for the footers that
    // must follow keeps one line back, so that it goes on with the footers: take (the lines of
    // each flow to put on this page) loses one line of its longest flow when it holds all that
    // is left. False when nothing was held back.
    bool holdBackForFooters(const BandInstance& inst, QList<int>* take) const
    {
        if (m_keepWithNext <= kEpsilon || take->size() != inst.flows.size())
            return false;
        int total = 0;
        int longest = 0;
        for (int i = 0; i < inst.flows.size(); ++i) {
            if (take->at(i) < inst.flows[i].remaining())
                return false;  // the text goes on anyway
            total += take->at(i);
            if (take->at(i) > take->at(longest))
                longest = i;
        }
        if (total < 2)
            return false;
        --(*take)[longest];
        return true;
    }

    void placeBand(const Band& band, int row, int scopeLevel)
    {
        if (!band.present || !visible(band.visible, band.line, row, scopeLevel))
            return;
        BandInstance inst = build(band, row, scopeLevel);
        for (;;) {
            m_lastRow = row;
            const double room = m_limit - m_y;
            const double h = inst.height();
            if (h <= room + kEpsilon) {
                QList<int> held;
                for (const Flow& f : std::as_const(inst.flows))
                    held.append(f.remaining());
                if (h + m_keepWithNext > room + kEpsilon && holdBackForFooters(inst, &held)) {
                    putBand(inst, m_y, held);
                    m_bodyEmpty = false;
                    inst.continuation = true;
                    for (Flow& f : inst.flows)
                        f.top = 0;
                    newPage(row);
                    continue;
                }
                putBand(inst, m_y);
                m_y += h;
                m_bodyEmpty = false;
                return;
            }
            // Stretching text is split where the page ends, unless the band can start afresh
            // on a new page and does not need splitting there to fit.
            const bool wouldFitFresh = h <= m_limit - bodyTopOfNextPage() + kEpsilon;
            if (!m_bodyEmpty && (wouldFitFresh || !inst.hasMoreText() || inst.minimumHeight() > room + kEpsilon)) {
                newPage(row);
                if (!inst.continuation)
                    inst = build(band, row, scopeLevel);  // page numbers may have changed
                continue;
            }
            QList<int> take = splitAt(inst, room, m_bodyEmpty);
            holdBackForFooters(inst, &take);
            if (take.isEmpty()) {
                // Taller than a page and nothing to split: print what fits.
                putBand(inst, m_y);
                m_y = m_limit;
                m_bodyEmpty = false;
                return;
            }
            putBand(inst, m_y, take);
            m_bodyEmpty = false;
            inst.continuation = true;
            for (Flow& f : inst.flows)
                f.top = 0;  // the rest continues at the top of the next page's body
            if (!inst.hasMoreText()) {
                m_y += room;
                return;
            }
            newPage(row);
        }
    }

    // Where the body of a page after the first begins (below its page header).
    double bodyTopOfNextPage() const
    {
        double top = m_layout.page.top;
        if (m_layout.pageHeader.present)
            top += reservedHeight(m_layout.pageHeader);
        for (int level = 0; level < m_openLevels; ++level)
            if (m_layout.groups[level].header.present && m_layout.groups[level].header.repeat)
                top += reservedHeight(m_layout.groups[level].header);
        return top;
    }

    const Layout& m_layout;
    const DataSet& m_data;
    const RenderOptions& m_options;
    const int m_rows;
    QHash<QString, int> m_columnIndex;  // lower-case name -> column; -1 optional and missing
    QHash<int, QVector<Value>> m_typed;
    std::vector<int> m_breakLevel;                      // per row: outermost group that starts there
    std::vector<std::vector<RowRange>> m_groupRanges;   // per group level: its instances
    std::vector<std::vector<int>> m_instanceOf;         // per level and row: the instance holding it
    mutable AggregateCache m_cache;
    mutable QHash<const Element*, QFont> m_fonts;
    mutable QSet<char32_t> m_reportedMissing;

    QList<RenderedPage> m_pages;
    int m_pageCount = 0;
    bool m_pageOpen = false;
    bool m_bodyEmpty = true;
    double m_y = 0;
    double m_limit = 0;
    double m_paperHeight = 0;
    double m_footerReserve = 0;
    int m_lastRow = -1;
    int m_openLevels = 0;  // groups whose header is printed and footer not yet
    double m_keepWithNext = 0;  // height of the footers that follow the band being placed
};

int Context::rowCount() const { return m_p.rows(); }
bool Context::hasColumn(const QString& name) const { return m_p.hasColumn(name); }
Value Context::column(int row, const QString& name) const { return m_p.cell(row, name); }
bool Context::scopeRows(const QString& scope, RowRange* rows) const
{
    return m_p.scopeRows(scope, m_scopeLevel, m_row, rows);
}
QDate Context::today() const { return m_p.options().today; }
AggregateCache* Context::aggregateCache() const { return m_p.cache(); }

} // namespace

bool paginateReport(const Layout& layout, const DataSet& data, const RenderOptions& options,
                    RenderedReport* report, QString* error)
{
    try {
        Paginator paginator(layout, data, options);
        paginator.prepare();
        paginator.run(0, report);
        if (layout.usesPageCount) {
            // Lay out again knowing the count; a text that grows with it may move the count once
            // more, so repeat until it settles.
            for (int pass = 0; pass < 4; ++pass) {
                const int count = report->pageCount();
                paginator.run(count, report);
                if (report->pageCount() == count)
                    break;
            }
        }
        return true;
    } catch (const RenderFailure& f) {
        *error = f.message;
        *report = RenderedReport();
        return false;
    }
}

} // namespace gw::rpt
