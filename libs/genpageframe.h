#pragma once
// The edit-mode page frame: browse pages list the records of their table and offer new, edit and
// delete; edit pages show the fields of the current row and offer save and undo. A new row is
// appended and edited like any other. Leaving an edit page with pending changes asks "Do you want
// to save changes?" once, whatever the number of its tables: Yes saves (a failed save keeps the
// user on the page with the edits in place), No discards them (a new row goes away).
//
// The data buttons (genbuttons.h) placed on a page call that page's operations. A window may
// replace an operation for one page by deriving from pggen; pgfgen::addpage makes pages of any
// class.

#include "libs/recordcontainer.h"
#include "libs/refreshable.h"
#include "libs/rootclass.h"

#include <QPointer>
#include <QStringList>

namespace gw {

class pgfgen;

class pggen : public xpg, public RecordContainer, public Refreshable {
    Q_OBJECT
public:
    explicit pggen(QWidget* parent = nullptr);

    // The cursors and tables the page edits, separated by commas ("tblSetlists,tmpSet"). donew,
    // dodelete and a browse page's activation use the first (pages that use them name one).
    const QString& calias() const { return m_calias; }
    void setcalias(const QString& aliases) { m_calias = aliases; }
    QStringList aliases() const;
    bool ledittab() const { return m_ledittab; }
    void setledittab(bool edit) { m_ledittab = edit; }
    pgfgen* pageframe() const;

    // Validates, then commits the current row of each listed table (zorvupdate, current row
    // only). The result of the last commit made; true when nothing needed committing.
    bool dosave() override;
    // Discards the pending changes of the current row of each listed table (an appended row goes
    // away) and refreshes the page.
    void dorevert() override;
    // Appends a blank row to the page's table, makes it current and refreshes the page.
    void donew() override;
    // Deletes the current row after "Delete the selected record?" and commits; a failed commit
    // brings the row back. True when the row was deleted.
    bool dodelete() override;
    // The mandatory-field check of a window that offers one, over the whole page frame.
    virtual bool validatedata();
    // Asks once whether to save pending changes; false when the user chose to save and the save
    // failed.
    virtual bool checkforchanges();
    // From a browse page with a current row: the next page becomes active.
    void doedit() override;
    // Entering the page: a browse page re-reads its current row (or moves to a valid one); the
    // window is refreshed.
    virtual void Activate();
    // Leaving the page: an edit page settles its pending changes; false keeps it active.
    virtual bool Deactivate();

    // The page's own refresh code, run before its controls refresh.
    void refresh() override {}
    void refreshpage();

private:
    QString m_calias;
    bool m_ledittab = false;
};

class pgfgen : public xpgf {
    Q_OBJECT
public:
    explicit pgfgen(QWidget* parent = nullptr);

    // Adds a page of the given class (pggen by default) with the caption.
    template <typename Page = pggen>
    Page* addpage(const QString& caption)
    {
        auto* page = new Page;
        addTab(page, caption);
        return page;
    }
    // The page at the index (from 0), when it is a pggen.
    pggen* page(int index) const;
    pggen* activepage() const { return page(currentIndex()); }

    // Makes the page at the index active: the page being left may refuse (an edit page whose save
    // failed), and then nothing changes. The entered page is activated. False when refused.
    // Clicking a tab, the tab keys and setCurrentIndex all go through here.
    bool activatepage(int index);

signals:
    void pageactivated(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void currentWasChanged(int index);

    int m_current = -1;
    bool m_switching = false;
    bool m_activatedOnce = false;
    QPointer<QWidget> m_lastFocus;
};

inline constexpr const char* kSaveChangesText = "Do you want to save changes?";
inline constexpr const char* kSaveChangesTitle = "Save Changes";

} // namespace gw
