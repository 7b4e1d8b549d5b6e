#pragma once
// The help viewer: the manual's pages in a browser beside a contents list. The list holds the
// entries of the manual's table of contents (its index page's list of chapters) in their order;
// choosing one shows its page, and following a link in a page selects its entry. Links to web
// sites and mail addresses open in the desktop's programs, not in the viewer.
//
// The viewer is a window of its own that the program does not wait for; it is owned by the window
// that had the focus when help was asked for, so that it takes input even while that window is a
// modal one, and closes with it.

#include <QUrl>
#include <QWidget>

class QListWidget;
class QTextBrowser;

namespace gw {

class helpwindow : public QWidget {
    Q_OBJECT
public:
    // Shows the manual whose table of contents is the file contents.
    explicit helpwindow(const QString& contents, QWidget* owner = nullptr);

    // Shows the table of contents.
    void showcontents();
    // Shows the page (a file of the manual, relative to its folder or absolute).
    void showpage(const QUrl& page);

    QListWidget* lstcontents() const { return m_list; }
    QTextBrowser* browser() const { return m_browser; }
    // The entries of the contents list: caption and page.
    QList<QPair<QString, QUrl>> entries() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void readcontents();
    // Links in the pages in a colour that reads on the page's background.
    void inklinks();
    void follow(const QUrl& link);
    void selectentry(const QUrl& page);

    QUrl m_contents;
    QListWidget* m_list = nullptr;
    QTextBrowser* m_browser = nullptr;
};

inline constexpr const char* kHelpCaption = "Gigwright Help";

// The chapters an index page lists: the links of its element marked class="contents", in order.
QList<QPair<QString, QString>> helpchapters(const QString& indexHtml);

} // namespace gw
