/*
 * Runs the set list window: a browse page over the cursor tmpSet and further pages for the
 * displayed set list, all in a private workspace. The constructor opens the tables, builds the
 * pages on them and then fills the browser from the stored filters and order. When the browser
 * moves to another row, tblSetlists is moved to the same pksetid, so both stand on one set list.
 * The act filter is kept in the shared gnActPK, which a window sets to its own choice again when
 * it becomes active. Closing stores the choices, discards unsaved edits and, for the last window,
 * can end the program.
 */
#include "setlists/frmsetlist.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/doform.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "libs/uifont.h"
#include "setlists/gkmover.h"
#include "setlists/newfromexisting.h"
#include "setlists/setlistbrowser.h"
#include "setlists/setlistpage.h"
#include "setlists/setmediapage.h"
#include "setlists/setnotespage.h"
#include "shell/inimgr.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/keys/newid.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRandomGenerator>
#include <QVBoxLayout>

namespace gw {

namespace {

// The windows share this settings section, so the one released last decides the filters and order
// the next window starts with.
const QString kSection = QStringLiteral("GIGWRIGHT");

// The set list windows open now, oldest first.
QList<QPointer<frmsetlist>>& openwindows()
{
    // The entries are guarded pointers: one turns null when its window is destroyed, so readers
    // test each entry before using it.
    static QList<QPointer<frmsetlist>> windows;
    return windows;
}

// The browse page: entering it re-reads the current row as every browse page does and records
// that page 1 was the last one shown; the linked files page's type filter goes.
class SetListBrowserPage : public pggen {
public:
    // Null until buildbrowserpage sets it; an activation before that does the base class's work
    // only.
    frmsetlist* window = nullptr;
    void Activate() override
    {
        pggen::Activate();
        if (window)
            window->setnactivepage(1);
        if (Cursor* files = window ? window->workspace().cursor(QStringLiteral("curAttach")) : nullptr)
            files->setFilter({});
    }
};

// What runs when the last set list window has closed: it leaves the event loop with code 0 until
// setlastwindowclosed puts another function here.
std::function<void()>& lastwindowclosed()
{
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}

} // namespace

std::function<void()> setlastwindowclosed(std::function<void()> end)
{
    std::function<void()> old = lastwindowclosed();
    // An empty function brings the default exit back, so there is something to call in either
    // case.
    lastwindowclosed() = end ? std::move(end) : std::function<void()>([] { QCoreApplication::exit(0); });
    return old;
}

frmsetlist::frmsetlist(QWidget* parent) : frmgkbase(parent, WorkspaceChoice::Private)
{
    setObjectName(QStringLiteral("frmsetlist"));
    setWindowTitle(QString::fromLatin1(kSetListCaption));
    setModal(false);
    setWindowModality(Qt::NonModal);
    setAttribute(Qt::WA_AlwaysShowToolTips);

    // Comes before the pages are built, because their lists and combo boxes name tmpAct and tmpSet
    // as sources.
    loadtables();

    m_pages = new pgfgen;
    m_pages->setObjectName(QStringLiteral("Pgfgen1"));
    buildbrowserpage();
    buildeditorpage();
    SetNotesPage::add(this, m_pages);
    SetMediaPage::add(this, m_pages);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);

    // Init: the picker, the stored filters and order, the act filter, then the browser.
    getsongs();
    const QString future = oini() ? oini()->GetValue(kSection, QStringLiteral("FUTUREONLY")) : QString();
    // Checking the box fires toggled, which already runs getsetlists once. The call further down
    // is still needed for the case where the box stays unchecked and no signal comes.
    m_future->setChecked(future == QLatin1String("1"));
    const int sort = validSetListSort(oini() ? oini()->GetValue(kSection, QStringLiteral("SORT")).toInt() : 0);
    // Settings hold the position counted from 1 and the combo box counts from 0, so a sort of 2
    // selects index 1. Setting the index in code does not fire activated, so the order is applied
    // separately.
    m_sort->setCurrentIndex(sort - 1);
    applySetListSort(cursor(QStringLiteral("tmpSet")), sort);
    m_actfilter->requery();
    m_actfilter->setvalue(g().gnActPK);
    getsetlists();
    if (Cursor* c = cursor(QStringLiteral("tmpSet")))
        c->first();
    followbrowser();

    openwindows().append(this);
}

frmsetlist::~frmsetlist()
{
    // A window destroyed without having been closed still stores its choices and leaves the list
    // here. After a normal close, release returns at once.
    release();
    openwindows().removeAll(QPointer<frmsetlist>(this));
    openwindows().removeAll(QPointer<frmsetlist>());
}

Cursor* frmsetlist::cursor(const QString& alias) const
{
    return dataworkspace().cursor(alias);
}

void frmsetlist::loadtables()
{
    Workspace& ws = dataworkspace();
    struct Table {
        const char* name;
        int buffering;
        const char* order;
    };
    // The second value is the buffering mode. The three tables with a mode above 1 hold unsaved
    // edits, and release sets the same three back to 1; a buffered table added here belongs in
    // that list too.
    const Table tables[] = {{"tblSongs", 5, "songtitle"},
                            {"tblSetlists", 5, "pksetid"},
                            {"tblSetSongs", 5, ""},
                            {"tblAct", 1, "act_nme"},
                            {"tblAttach", 1, ""}};
    for (const Table& t : tables) {
        const QString name = QString::fromLatin1(t.name);
        // A table that cannot be opened is skipped and the others are still loaded, so later code
        // tests its cursors for null.
        if (!usetable(ws, name))
            continue;
        if (t.buffering > 1)
            setbuff(ws, t.buffering, name);
        if (Cursor* c = ws.cursor(name); c && *t.order)
            c->setOrder(QString::fromLatin1(t.order));
    }

    // The stored act filter; an act that has gone means "All Acts".
    qint64 act = oini() ? oini()->GetValue(kSection, QStringLiteral("ACTPK")).trimmed().toLongLong() : 0;
    if (act != 0) {
        Cursor* acts = ws.cursor(QStringLiteral("tblAct"));
        if (!acts || !acts->locate([act](const RowRef& r) { return r.value("act_pk").toLongLong() == act; }))
            act = 0;
    }
    // Set before the browser is filled, because getsetlists takes the act from here. The value is
    // shared: opening this window replaces the choice of another one until that window becomes
    // active again.
    g().gnActPK = int(act);

    buildtmpact();

    // The linked files of the displayed set list: tblAttach's fields, its place and extension.
    if (Cursor* attach = ws.cursor(QStringLiteral("tblAttach"))) {
        QList<CursorField> fields = attach->fields();
        CursorField norder;
        norder.name = QStringLiteral("norder");
        norder.type = FieldType::Integer;
        CursorField ext;
        ext.name = QStringLiteral("myext");
        ext.width = 4;
        fields << norder << ext;
        // The list is a copy, so clearing these flags changes the fields of curAttach and leaves
        // those of tblAttach alone. The comma makes both assignments part of the loop.
        for (CursorField& f : fields)
            f.autoinc = false, f.deferred = false;
        ws.createCursor(QStringLiteral("curAttach"), fields);
    }

    if (Cursor* browser = makeSetListBrowser(ws)) {
        // The connection belongs to this cursor object. If tmpSet were created anew, the new
        // cursor would have to be connected as well, or tblSetlists would no longer follow the
        // browser.
        connect(browser, &Cursor::positionChanged, this, [this] { followbrowser(); });
    }
}

// Builds the act choices from scratch. It runs again after the acts window has been used, so the
// previous tmpAct is closed first.
void frmsetlist::buildtmpact()
{
    Workspace& ws = dataworkspace();
    ws.close(QStringLiteral("tmpAct"));
    auto field = [](const char* name, FieldType type) {
        CursorField f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        return f;
    };
    Cursor* tmp = ws.createCursor(QStringLiteral("tmpAct"), {field("act_nme", FieldType::Text),
                                                            field("act_pk", FieldType::Integer),
                                                            field("myorder", FieldType::Text)});
    if (!tmp)
        return;
    // Key 0 means no act filter, the value loadtables falls back to. This row has no name in
    // myorder, so ascending order keeps it ahead of the acts, and actsmanaged can reach it as
    // index 0.
    tmp->append({{QStringLiteral("act_nme"), QString::fromLatin1(kAllActs)},
                 {QStringLiteral("act_pk"), 0},
                 {QStringLiteral("myorder"), QString()}});
    if (Cursor* acts = ws.cursor(QStringLiteral("tblAct"))) {
        // Acts stored by another window since the table was read appear only after this.
        acts->refresh();
        for (int i = 0; i < acts->visibleCount(); ++i) {
            const RowRef r = acts->visibleRow(i);
            tmp->append({{QStringLiteral("act_nme"), r.value("act_nme")},
                         {QStringLiteral("act_pk"), r.value("act_pk")},
                         {QStringLiteral("myorder"), r.value("act_nme")}});
        }
    }
    tmp->addTag(QStringLiteral("myorder"), {QStringLiteral("myorder")});
    tmp->setOrder(QStringLiteral("myorder"));
    tmp->first();
}

void frmsetlist::buildbrowserpage()
{
    auto* page = m_pages->addpage<SetListBrowserPage>(QStringLiteral("Setlists"));
    page->window = this;
    page->setObjectName(QStringLiteral("Pggen1"));
    page->setcalias(QStringLiteral("tmpSet"));

    m_actfilter = new cbogkbase;
    m_actfilter->setObjectName(QStringLiteral("cboAct"));
    m_actfilter->setToolTip(QString::fromLatin1(kActTooltip));
    m_actfilter->setStatusTip(QString::fromLatin1(kActTooltip));
    m_actfilter->setrowsource(QStringLiteral("tmpAct"), QStringLiteral("act_nme"), QStringLiteral("act_pk"));
    m_actfilter->setlmanage(true);
    m_actfilter->setclookupname(QStringLiteral("Acts"));
    m_actfilter->setcformtocall(QStringLiteral("frmacts"));
    // The signal activated reports choices made by the user only. Code that sets the index itself,
    // as actsmanaged does, must also update gnActPK and call getsetlists.
    connect(m_actfilter, &QComboBox::activated, this, [this] {
        g().gnActPK = m_actfilter->value().toInt();
        getsetlists();
    });
    connect(m_actfilter, &cbogkbase::managed, this, [this](QWidget* form) { actsmanaged(form, 1); });

    m_sort = new cbogkbase;
    m_sort->setObjectName(QStringLiteral("cboSort"));
    m_sort->addItems(setListSortEntries());
    connect(m_sort, &QComboBox::activated, this, [this](int index) {
        applySetListSort(cursor(QStringLiteral("tmpSet")), index + 1);
        m_grid->setgrid();
        followbrowser();
        refreshform();
    });

    m_favourites = new chkgkbase;
    m_favourites->setObjectName(QStringLiteral("chkFavorites"));
    m_favourites->setText(QStringLiteral("Only disp&lay Favorite SetLists"));
    connect(m_favourites, &QCheckBox::toggled, this, [this] { getsetlists(); });
    m_future = new chkgkbase;
    m_future->setObjectName(QStringLiteral("chkFuture"));
    m_future->setText(QStringLiteral("Only display &Upcoming Setlists"));
    connect(m_future, &QCheckBox::toggled, this, [this] { getsetlists(); });

    m_grid = new gengrid;
    m_grid->setObjectName(QStringLiteral("Gengrid1"));
    m_grid->setcolumncount(3);
    // The header and source lists below are both written with this separator and must name the
    // same three columns in the same order.
    m_grid->setcsep(QStringLiteral("/"));
    m_grid->setcheaderstr(QStringLiteral("Date/Description/Act"));
    m_grid->setcctrlsourcestr(QStringLiteral("tmpSet.dcreated/tmpSet.setdesc/tmpSet.act_nme"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double click does nothing while the list has no visible rows.
    m_grid->setdblclick([this] {
        if (Cursor* c = cursor(QStringLiteral("tmpSet")); c && c->visibleCount() > 0)
            editsetlist();
    });

    auto* add = new cmdadd;
    add->setObjectName(QStringLiteral("Cmdadd1"));
    add->setclick([this] { addsetlist(); });
    auto* edit = new cmdedit;
    edit->setObjectName(QStringLiteral("Cmdedit1"));
    edit->setclick([this] { editsetlist(); });
    auto* del = new cmddelete;
    del->setObjectName(QStringLiteral("Cmddelete1"));
    del->setToolTip(QStringLiteral("Delete the displayed Setlist"));
    del->setclick([this] { deletesetlist(); });

    auto label = [](const QString& text, QWidget* buddy) {
        auto* l = new lblgkbase;
        l->setText(text);
        l->setBuddy(buddy);
        return l;
    };
    auto* filters = new QGridLayout;
    filters->addWidget(label(QStringLiteral("&Filter by Act:"), m_actfilter), 0, 0);
    filters->addWidget(m_actfilter, 0, 1);
    filters->addWidget(m_favourites, 0, 3);
    filters->addWidget(label(QStringLiteral("&Sort by:"), m_sort), 1, 0);
    filters->addWidget(m_sort, 1, 1);
    filters->addWidget(m_future, 1, 3);
    filters->setColumnStretch(2, 1);
    filters->setColumnMinimumWidth(1, 200);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(del);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // Done last, once the layout has placed the grid in the window, because the grid finds tmpSet
    // through the window's workspace.
    m_grid->setrecordsource(QStringLiteral("tmpSet"));
}

void frmsetlist::formcreated()
{
    // The font comes first, since the size hint and the fitted columns depend on it. The hint is
    // only ever enlarged: 900 by 400 becomes 900 by 520.
    applyuifont(this);
    resize(sizeHint().expandedTo(QSize(760, 520)));
    frmgkbase::formcreated();
    m_grid->setgrid();
    refreshform();
}

void frmsetlist::showEvent(QShowEvent* event)
{
    // Inside the main window's MDI area the area places the sub-window; the window itself is
    // not centred within its frame.
    if (qobject_cast<QMdiSubWindow*>(parentWidget()))
        setautocenter(false);
    frmgkbase::showEvent(event);
    // Only the first showing connects and moves the window. Repeating it would run becameactive
    // several times for one activation and shift the window each time it is shown again.
    if (!m_placed) {
        m_placed = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    [this](Qt::WindowStates before, Qt::WindowStates now) {
                        // Other state changes, such as maximizing an active window, also arrive
                        // here; only the step from inactive to active counts.
                        if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive))
                            becameactive();
                    });
        }
        offsetwindow();
    }
}

void frmsetlist::offsetwindow()
{
    // Moved right and down by the same few pixels relative to another open window, so that it
    // never exactly covers it.
    frmsetlist* other = nullptr;
    // The loop runs to the end on purpose: the list is oldest first, so the last match is the
    // newest visible window.
    for (const QPointer<frmsetlist>& w : openwindows())
        if (w && w != this && w->isVisible())
            other = w;
    if (!other)
        return;
    // The upper bound is excluded, so the offset is 1 to 9 pixels. With the other window at 40, 60
    // and an offset of 4, this one goes to 44, 64.
    const int offset = QRandomGenerator::global()->bounded(1, 10);
    // Inside the MDI area the frame is what moves. Moving the window itself would only shift it
    // within its frame.
    QWidget* mine = parentWidget() && qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    QWidget* theirs = other->parentWidget() && qobject_cast<QMdiSubWindow*>(other->parentWidget())
        ? other->parentWidget()
        : other;
    mine->move(theirs->pos() + QPoint(offset, offset));
}

bool frmsetlist::getsetlists()
{
    SetListFilters filters;
    filters.act = g().gnActPK;
    filters.upcomingOnly = m_future && m_future->isChecked();
    filters.favoritesOnly = m_favourites && m_favourites->isChecked();
    // The qualifier is needed because the member of the same name hides the free function. The
    // grid and tblSetlists are brought up to date even when it returns false.
    const bool ok = gw::getsetlists(dataworkspace(), filters);
    if (m_grid)
        m_grid->setgrid();
    followbrowser();
    refreshform();
    return ok;
}

void frmsetlist::markchanged()
{
    m_orderchanged = true;
    // The flag is set in any case, but a row is marked only when a set list is displayed and
    // tblSetlists stands on a row.
    if (Cursor* sets = cursor(QStringLiteral("tblSetlists")); sets && !sets->eof() && displayedsetid() != 0)
        sets->markChanged();
}

// Returns the key of the browser's current row, or 0 for none. newid also reports failure with 0,
// so callers treat 0 as no set list.
qint64 frmsetlist::displayedsetid() const
{
    Cursor* c = cursor(QStringLiteral("tmpSet"));
    if (!c || c->eof())
        return 0;
    return c->value(QStringLiteral("pksetid")).toLongLong();
}

bool frmsetlist::positiondisplayedset()
{
    // tblSetlists stands on the set list of the browser's current row (past its end for none).
    Cursor* t = cursor(QStringLiteral("tblSetlists"));
    if (!t)
        return false;
    const qint64 id = displayedsetid();
    // A cursor already on the right row is left there without a search.
    const bool found = id != 0
        && ((!t->eof() && t->value(QStringLiteral("pksetid")).toLongLong() == id)
            || t->locate([id](const RowRef& r) { return r.value("pksetid").toLongLong() == id; }));
    // Past its end, tblSetlists tells its users that there is no row to write to. Left on the
    // earlier row, it would let actsmanaged store an act in the wrong set list.
    if (!found)
        t->goEnd();
    return found;
}

void frmsetlist::followbrowser()
{
    // Stops a second call from running inside the first. appendsetlist sets the same flag to keep
    // tblSetlists still while it adds rows.
    if (m_following)
        return;
    m_following = true;
    positiondisplayedset();
    m_following = false;
}

// Adds the new set list to the browser and to tblSetlists and offers to copy an existing one. The
// result tells addsetlist whether a key was obtained, whether the user asked for a copy and
// whether one was picked.
frmsetlist::NewSetList frmsetlist::appendsetlist()
{
    NewSetList made;
    Workspace& ws = dataworkspace();
    Cursor* browser = cursor(QStringLiteral("tmpSet"));
    Cursor* sets = cursor(QStringLiteral("tblSetlists"));
    if (!browser || !sets)
        return made;
    // Read before the new row is added, which would otherwise count as a stored set list and bring
    // up the copy question with nothing to copy.
    const bool anystored = sets->visibleCount() > 0;
    made.key = newid(ws, QStringLiteral("tblsetlists"), QStringLiteral("pksetid"));
    if (made.key == 0)
        return made;
    // The browser gets the key before tblSetlists does. Following it in between would find no such
    // row and send tblSetlists past its end.
    m_following = true;
    browser->append({{QStringLiteral("pksetid"), made.key}});
    sets->append({{QStringLiteral("pksetid"), made.key}, {QStringLiteral("dcreated"), QDate::currentDate()}});
    m_following = false;
    made.asked = anystored
                 && messagebox(QStringLiteral("Do you want to copy the songs from an existing setlist?"),
                               QStringLiteral("Copy From Existing"), MsgIcon::Question, MsgButtons::YesNo)
                        == MsgResult::Yes;
    if (made.asked)
        made.picked = newfromexisting(ws, made.key, this, [this] { getsetsongs(); });
    return made;
}

void frmsetlist::addsetlist()
{
    const NewSetList made = appendsetlist();
    if (made.key == 0)
        return;
    // Only an accepted question without a pick undoes the new set list. Answering No, or not being
    // asked, goes on to the editor with an empty one.
    if (made.asked && !made.picked) {
        // Nothing picked: the new set list goes again and the browser stays.
        const qint64 key = made.key;
        const auto isNew = [key](const RowRef& r) { return r.value("pksetid").toLongLong() == key; };
        // revertRow works on the current row, and choosing from existing set lists can move
        // tblSetlists, so both cursors are first put back on the new key.
        if (Cursor* sets = cursor(QStringLiteral("tblSetlists")); sets && sets->locate(isNew))
            sets->revertRow();
        if (Cursor* browser = cursor(QStringLiteral("tmpSet")); browser && browser->locate(isNew))
            browser->revertRow();
        GoNext(dataworkspace(), QStringLiteral("tmpSet"));
        followbrowser();
        refreshform();
        return;
    }
    m_nactivepage = 0;
    if (m_pages->activatepage(1))
        m_act->setFocus(Qt::OtherFocusReason);
}

void frmsetlist::editsetlist()
{
    // The focus moves to the act field only if the page change succeeded.
    if (m_pages->activatepage(1))
        m_act->setFocus(Qt::OtherFocusReason);
}

void frmsetlist::deletesetlist()
{
    Workspace& ws = dataworkspace();
    Cursor* browser = cursor(QStringLiteral("tmpSet"));
    if (!browser || browser->eof() || browser->visibleCount() == 0) {
        messagebox(QStringLiteral("Please select a Setlist."), QStringLiteral("No Setlist Selected"),
                   MsgIcon::Information);
        return;
    }
    if (messagebox(QStringLiteral("Delete the displayed Setlist?"), QStringLiteral("Confirm Deletion"),
                   MsgIcon::Question, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    // Kept in a variable because displayedsetid reads the browser's current row, which is deleted
    // below.
    const qint64 id = displayedsetid();
    Cursor* sets = cursor(QStringLiteral("tblSetlists"));
    Cursor* songs = cursor(QStringLiteral("tblSetSongs"));
    if (sets && sets->locate([id](const RowRef& r) { return r.value("pksetid").toLongLong() == id; })) {
        if (songs) {
            // Counts down because a deleted row can drop out of the visible rows and move the
            // later ones up. Deleting row 3 of 0 to 4 leaves rows 0 to 2, still to be checked, in
            // place. goVisible is needed since deleteRow takes the current row.
            for (int i = songs->visibleCount() - 1; i >= 0; --i) {
                if (songs->visibleRow(i).value("fksetid").toLongLong() == id && songs->goVisible(i))
                    songs->deleteRow();
            }
            // The song rows are written before the set list itself is deleted, so that the two
            // steps do not leave songs of a set list already gone.
            zorvupdate(ws, 1, false, QStringLiteral("tblSetSongs"));
        }
        if (sets->locate([id](const RowRef& r) { return r.value("pksetid").toLongLong() == id; })) {
            sets->deleteRow();
            zorvupdate(ws, 0, false, QStringLiteral("tblSetlists"));
        }
    }
    // The browser holds its own copy of the row, so it is removed there separately, without
    // running the filters again.
    if (browser->locate([id](const RowRef& r) { return r.value("pksetid").toLongLong() == id; })) {
        browser->deleteRow();
        browser->commit();
    }
    GoNext(ws, QStringLiteral("tmpSet"));
    followbrowser();
    m_grid->setgrid();
    refreshform();
}

// Updates the act choices after the acts window was used. Page 1 is the browser's filter; any
// other page number means the act field of the editor.
void frmsetlist::actsmanaged(QWidget* form, int page)
{
    buildtmpact();
    // No form, or one without this property, counts as nothing deleted.
    const bool deleted = form && form->property("plDeleted").toBool();
    if (page == 1) {
        m_actfilter->requery();
        if (deleted) {
            // Back to "All Acts", since the chosen act may be the deleted one. Setting the index
            // fires no activated signal, so the filter and the list are updated by hand.
            m_actfilter->setCurrentIndex(0);
            g().gnActPK = m_actfilter->value().toInt();
            getsetlists();
        }
    } else {
        if (Cursor* acts = cursor(QStringLiteral("tblAct")))
            acts->refresh();
        m_act->requery();
        if (deleted && m_act->count() > 0) {
            m_act->setCurrentIndex(0);
            // The first remaining act is also written to the displayed set list, so that field and
            // row agree. With tblSetlists past its end there is nothing to write.
            if (Cursor* sets = cursor(QStringLiteral("tblSetlists")); sets && !sets->eof())
                sets->setValue(QStringLiteral("act_fk"), m_act->value());
            getsongs();
        }
    }
    refreshform();
}

int frmsetlist::activepage() const
{
    // Pages count from 1 here. 0 means that there are no pages or that none is current, where the
    // index is -1.
    return m_pages ? m_pages->currentIndex() + 1 : 0;
}

// Finds a control by its object name, ignoring case, on a page counted from 1. The search includes
// nested children and returns the first match, or null.
QWidget* frmsetlist::control(int page, const QString& name) const
{
    QWidget* p = m_pages ? m_pages->widget(page - 1) : nullptr;
    if (!p)
        return nullptr;
    for (QWidget* w : p->findChildren<QWidget*>()) {
        // The mover's own (hidden) buttons carry names of the page's buttons.
        if (m_mover && m_mover->isAncestorOf(w) && qobject_cast<QAbstractButton*>(w))
            continue;
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    }
    return nullptr;
}

bool frmsetlist::press(int page, const QString& name)
{
    QWidget* w = control(page, name);
    // A disabled control counts as not pressed, as it would ignore the user's click too. click()
    // then runs the same handlers a mouse click does.
    if (!w || !w->isEnabled())
        return false;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->click();
        return true;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->click();
        return true;
    }
    return false;
}

void frmsetlist::changeEvent(QEvent* event)
{
    frmgkbase::changeEvent(event);
    // A top-level window; a sub-window of the MDI area reports its activation through its frame.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !qobject_cast<QMdiSubWindow*>(parentWidget()))
        becameactive();
}

void frmsetlist::becameactive()
{
    // The active window's choices are the ones the shared commands use.
    if (g().glrefreshsongs) {
        // Another part of the program sets the flag to ask for fresh songs; it is cleared once the
        // picker has been read again.
        getsongs();
        g().glrefreshsongs = false;
    }
    // With one window on act 3 and another on act 5, activating the first sets gnActPK back to 3.
    // The list is not read again, as it was filled for that act.
    const int chosen = m_actfilter ? m_actfilter->value().toInt() : 0;
    if (g().gnActPK != chosen)
        g().gnActPK = chosen;
}

void frmsetlist::release()
{
    if (m_released)
        return;
    // Set before the work starts, so that the destructor does not repeat it after closeEvent.
    m_released = true;
    if (IniMgr* ini = oini()) {
        ini->SetValue(kSection, QStringLiteral("ACTPK"), QString::number(g().gnActPK));
        ini->SetValue(kSection, QStringLiteral("SORT"), QString::number(m_sort ? m_sort->currentIndex() + 1 : 1));
    }
    // Unbuffering discards what was not saved: closing never asks.
    Workspace& ws = dataworkspace();
    // This has to happen before closeAll, while the tables are still open.
    for (const char* name : {"tblSetSongs", "tblSongs", "tblSetlists"}) {
        if (ws.isOpen(QString::fromLatin1(name)))
            setbuff(ws, 1, QString::fromLatin1(name));
    }
    ws.closeAll();
    if (IniMgr* ini = oini())
        ini->SetValue(kSection, QStringLiteral("FUTUREONLY"),
                      m_future && m_future->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// Until the window has closed, rejecting goes through closeEvent, which releases the tables and
// takes the window off the list. The base class would merely end the dialog.
void frmsetlist::reject()
{
    // Escape closes the window as its close box does: inside the MDI area, its sub-window.
    if (m_closed) {
        frmgkbase::reject();
        return;
    }
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void frmsetlist::closeEvent(QCloseEvent* event)
{
    // Closing never asks: unsaved edits are discarded as the tables are released.
    event->accept();
    // A repeated close is accepted but must not release again or start the end of the program
    // twice.
    if (m_closed)
        return;
    m_closed = true;
    release();
    // Removed here because the destructor may run later, and the test below needs to see the
    // windows still open. The end is queued, so this event finishes first.
    openwindows().removeAll(QPointer<frmsetlist>(this));
    openwindows().removeAll(QPointer<frmsetlist>());
    // The last set list window ends the program, unless backup or maintenance reopen one.
    if (openwindows().isEmpty() && !g().plNoClear && QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { lastwindowclosed()(); }, Qt::QueuedConnection);
}

void registerSetListWindow()
{
    // Arguments are ignored, since the window works in its own workspace; each opening makes a new
    // window.
    registerWindow(QStringLiteral("frmsetlist"), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmsetlist(parent);
    });
}

} // namespace gw
