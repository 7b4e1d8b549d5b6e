/*
 * Builds a viewer with a list of chapters on the left and the chosen page on the right. The
 * constructor fills the list from the links of the index page and only then connects the signals.
 * A list choice goes through showpage and a clicked link through follow; both either load a page
 * or scroll within the one shown. A load makes the browser report its new source, and selectentry
 * then moves the list to match, with the list's signals blocked so that the two do not drive each
 * other.
 */
#include "shell/info/helpwindow.h"

#include "libs/uifont.h"
#include "shell/info/lblhotlink.h"
#include "store/shellexec.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTextDocument>

namespace gw {

namespace {

// The text of a bit of HTML without its tags and entities.
QString plaintext(const QString& html)
{
    QTextDocument doc;
    doc.setHtml(html);
    return doc.toPlainText().simplified();
}

// Fragment and query are dropped and path segments normalized first, so "help/songs.html#keys" and
// "help/x/../songs.html" count as one page.
bool samepage(const QUrl& a, const QUrl& b)
{
    return a.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery).matches(b.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery),
                                                                      QUrl::NormalizePathSegments);
}

} // namespace

QList<QPair<QString, QString>> helpchapters(const QString& indexHtml)
{
    QList<QPair<QString, QString>> chapters;
    // The list that carries class="contents", up to its end.
    static const QRegularExpression listStart(QStringLiteral("<(ol|ul)[^>]*class=\"[^\"]*\\bcontents\\b[^\"]*\"[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch start = listStart.match(indexHtml);
    if (!start.hasMatch())
        return chapters;
    const QString tag = start.captured(1);
    const int end = indexHtml.indexOf(QStringLiteral("</") + tag, start.capturedEnd(), Qt::CaseInsensitive);
    // Without a closing tag end is -1, and mid with a length of -1 takes everything to the end of
    // the text.
    const QString list = indexHtml.mid(start.capturedEnd(), end < 0 ? -1 : end - start.capturedEnd());
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href=\"([^\"]+)\"[^>]*>(.*?)</a>"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    for (auto it = link.globalMatch(list); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The caption is the link's content as a reader sees it: "<b>Set &amp; Go</b>" gives "Set
        // & Go". The address stays as written, for the caller to resolve.
        chapters.append({plaintext(m.captured(2)), m.captured(1)});
    }
    return chapters;
}

helpwindow::helpwindow(const QString& contents, QWidget* owner)
    : QWidget(owner, Qt::Window), m_contents(QUrl::fromLocalFile(QFileInfo(contents).absoluteFilePath()))
{
    setObjectName(QStringLiteral("helpwindow"));
    setWindowTitle(QString::fromLatin1(kHelpCaption));
    // Closing deletes the object, so a pointer kept elsewhere has to be one that notices this.
    setAttribute(Qt::WA_DeleteOnClose);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstcontents"));
    m_list->setAccessibleName(QStringLiteral("Contents"));
    m_browser = new QTextBrowser;
    m_browser->setObjectName(QStringLiteral("helpbrowser"));
    m_browser->setAccessibleName(QStringLiteral("Help page"));
    // The browser must not open links by itself, or it would try to load web addresses too; it
    // only reports the click, and follow decides.
    m_browser->setOpenLinks(false);
    m_browser->setSearchPaths({QFileInfo(contents).absolutePath()});

    auto* splitter = new QSplitter;
    splitter->addWidget(m_list);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 680});
    splitter->setChildrenCollapsible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(splitter);

    applyuifont(this);
    // Comes before any page is loaded, so that the first one is already read with the right link
    // colour.
    inklinks();
    readcontents();
    // Measured after the font is set and the rows are in, since both decide how wide the longest
    // caption is.
    m_list->setMinimumWidth(m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth() + 8);

    // Connected after readcontents, so filling the list opens no page. The row is -1 when nothing
    // is current.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            showpage(m_list->item(row)->data(Qt::UserRole).toUrl());
    });
    connect(m_browser, &QTextBrowser::anchorClicked, this, &helpwindow::follow);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &helpwindow::selectentry);

    resize(960, 680);
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // At most nine tenths of the free screen area: 1000 by 700 free gives 900 by 630. The move
        // comes after this because it centres by the final size.
        resize(size().boundedTo(available.size() * 9 / 10));
        move(available.center() - rect().center());
    }
}

void helpwindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        inklinks();
}

void helpwindow::inklinks()
{
    // Pages take their link colour when they are read, so the colour goes into the style sheet
    // every page is read with, and a page already shown is read again.
    const QColor link = readablelink(palette(), QPalette::Base);
    const QString sheet = QStringLiteral("a { color: %1; }").arg(link.name());
    // A palette change that leaves the link colour alone ends here and spares the page a reload.
    if (m_browser->document()->defaultStyleSheet() == sheet)
        return;
    m_browser->document()->setDefaultStyleSheet(sheet);
    QPalette p = m_browser->palette();
    p.setColor(QPalette::Link, link);
    m_browser->setPalette(p);
    if (!m_browser->source().isEmpty())
        m_browser->reload();
}

void helpwindow::readcontents()
{
    m_list->clear();
    // The index page itself is the first row, added before the file is opened, so the list has an
    // entry even when reading fails.
    auto* top = new QListWidgetItem(QStringLiteral("Contents"), m_list);
    top->setData(Qt::UserRole, m_contents);
    QFile index(m_contents.toLocalFile());
    if (!index.open(QIODevice::ReadOnly))
        return;
    for (const auto& [caption, href] : helpchapters(QString::fromUtf8(index.readAll()))) {
        auto* item = new QListWidgetItem(caption, m_list);
        // Addresses are relative to the index page: "songs.html" beside help/index.html becomes
        // help/songs.html.
        item->setData(Qt::UserRole, m_contents.resolved(QUrl(href)));
    }
}

QList<QPair<QString, QUrl>> helpwindow::entries() const
{
    QList<QPair<QString, QUrl>> out;
    for (int i = 0; i < m_list->count(); ++i)
        out.append({m_list->item(i)->text(), m_list->item(i)->data(Qt::UserRole).toUrl()});
    return out;
}

void helpwindow::showcontents()
{
    showpage(m_contents);
}

// A relative address is resolved against the page now shown. When that page is already the target,
// it is not loaded again, only scrolled if the address has a fragment.
void helpwindow::showpage(const QUrl& page)
{
    const QUrl target = page.isRelative() ? m_browser->source().resolved(page) : page;
    if (!samepage(target, m_browser->source()) || m_browser->source().isEmpty())
        m_browser->setSource(target);
    else if (target.hasFragment())
        m_browser->scrollToAnchor(target.fragment());
    // Needed for the case without a load, where the browser reports no new source and the list
    // would keep its old row.
    selectentry(target);
}

void helpwindow::follow(const QUrl& link)
{
    const QUrl target = m_browser->source().resolved(link);
    if (target.isLocalFile() || target.scheme().isEmpty()) {
        // On songs.html the link "#keys" resolves to songs.html#keys, the same page, and only
        // scrolls; a link to another page loads it.
        if (target.fragment().isEmpty() || !samepage(target, m_browser->source()))
            m_browser->setSource(target);
        else
            m_browser->scrollToAnchor(target.fragment());
        return;
    }
    // Web sites and mail addresses go to the desktop's programs.
    ShellExec(target.toString());
}

// The first entry for the page wins; a page that is not in the list leaves the selection as it
// was.
void helpwindow::selectentry(const QUrl& page)
{
    for (int i = 0; i < m_list->count(); ++i) {
        if (samepage(m_list->item(i)->data(Qt::UserRole).toUrl(), page)) {
            // With signals on, setting the row would call showpage with the entry's own address,
            // whose fragment could scroll away from the place the link led to.
            const bool blocked = m_list->blockSignals(true);
            m_list->setCurrentRow(i);
            m_list->blockSignals(blocked);
            return;
        }
    }
}

} // namespace gw
