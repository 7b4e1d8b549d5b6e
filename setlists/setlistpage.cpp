/*
 * Builds the page where one set list is edited and runs its work: the act, date and description
 * are bound to the current tblSetlists row, while two song lists show the working cursors cursongs
 * (songs on offer) and cursetsongs (the running order). getsongs and getsetsongs fill those
 * cursors afresh from the tables. Additions and moves in the running order live in the working
 * cursor and are flagged through markchanged until dosave reads the list back from the screen and
 * stores it. Removals also delete the matching tblSetSongs row at once, as a pending change.
 * revertall and undo drop pending changes and then refill the running order from the tables.
 */
#include "setlists/setlistpage.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/doform.h"
#include "libs/genbuttons.h"
#include "libs/icons.h"
#include "libs/uifont.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "setlists/newfromexisting.h"
#include "setlists/pickertests.h"
#include "setlists/printset.h"
#include "setlists/runningorder.h"
#include "songs/chkfilter.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/keys/newid.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QSet>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace gw {

namespace {

const QString kPicker = QStringLiteral("cursongs");
const QString kOrder = QStringLiteral("cursetsongs");
// The list columns follow these field orders and are read by position, counted from 1. Column 2 is
// the song's key in both lists, which lets opensongdetails serve either of them; column 3 exists
// in the running order alone and is the key of the tblSetSongs row.
const QStringList kPickerFields = {QStringLiteral("songtitle"), QStringLiteral("pksongid")};
const QStringList kOrderFields = {QStringLiteral("songtitle"), QStringLiteral("fksongid"), QStringLiteral("pksetsonid")};

// Sets the name and type; the other members of CursorField keep their defaults.
CursorField field(const char* name, FieldType type)
{
    CursorField f;
    f.name = QString::fromLatin1(name);
    f.type = type;
    return f;
}

// A working cursor made afresh (empty) under the alias; the list shows it.
Cursor* freshlist(Workspace& ws, const QString& alias, const QList<CursorField>& fields)
{
    // The selected alias is noted before the cursor is replaced and selected again afterwards, so
    // that refilling a list does not leave the rest of the program working in another cursor.
    const QString selected = ws.selectedAlias();
    // Closing the old cursor makes pointers to it stale. Callers therefore hand the returned one
    // to their list with setcursor after each refill.
    ws.close(alias);
    Cursor* c = ws.createCursor(alias, fields);
    // When the replaced cursor was itself the selected one there is nothing to go back to. The
    // comparison ignores case, as the alias may be spelled either way.
    if (!selected.isEmpty() && selected.compare(alias, Qt::CaseInsensitive) != 0)
        ws.select(selected);
    return c;
}

// getsongs adds its rows as bare value lists, so this order must match the title and key it
// pushes.
QList<CursorField> pickerfields()
{
    return {field("songtitle", FieldType::Text), field("pksongid", FieldType::Integer)};
}

// The fields of one running order entry: the title for show, the song, and the stored row it came
// from.
QList<CursorField> orderfields()
{
    return {field("songtitle", FieldType::Text), field("fksongid", FieldType::Integer),
            field("pksetsonid", FieldType::Integer)};
}

// Makes the row with that key current and tells whether there was one; a null cursor gives false.
// The move is the point: callers go on to read, change or delete the current row, so they must not
// do so after false.
bool locatekey(Cursor* c, const char* keyfield, qint64 key)
{
    const QString name = QString::fromLatin1(keyfield);
    return c && c->locate([&](const RowRef& r) { return r.value(name).toLongLong() == key; });
}

lblgkbase* label(const QString& text, QWidget* buddy)
{
    auto* l = new lblgkbase;
    l->setText(text);
    l->setBuddy(buddy);
    return l;
}

// A QDateEdit cannot hold an empty date. This one is the lowest the box allows and is what refresh
// sets when the row has no date, so it can't be used as a real date here.
const QDate kNoDate(1900, 1, 1);

} // namespace

// ---------------------------------------------------------------- the page

bool SetEditorPage::dosave()
{
    // Without a window nothing can have been saved, so the answer is false.
    return window ? window->dosave() : false;
}

void SetEditorPage::dorevert()
{
    if (window)
        window->revertall();
}

// True means the caller may go on. Yes gives the result of dosave, so a save refused by
// validatedata keeps the user where they are; any other answer discards the changes and goes on.
// One question covers the fields and the order together, since dosave and dorevert handle both.
// With an unchanged order, or no set list displayed, the base class decides.
bool SetEditorPage::checkforchanges()
{
    // A running order that only changed order counts like a changed field.
    if (window && window->orderchanged() && window->displayedsetid() != 0) {
        if (messagebox(QString::fromLatin1(kSaveChangesText), QString::fromLatin1(kSaveChangesTitle),
                       MsgIcon::Question, MsgButtons::YesNo)
            == MsgResult::Yes)
            return dosave();
        dorevert();
        return true;
    }
    return pggen::checkforchanges();
}

// The lists are filled on arrival from another page. If the page is activated while it is already
// number 2, a refill is skipped, because getsetsongs would replace an unsaved running order by the
// stored one.
void SetEditorPage::Activate()
{
    if (window && window->nactivepage() != 2) {
        window->enterEditor();
        window->setnactivepage(2);
    }
    pggen::Activate();
}

// ---------------------------------------------------------------- building the page

void frmsetlist::buildeditorpage()
{
    // The order of the steps matters: the working cursors come first because the mover is set up
    // on them, then the controls and their handlers, then the layout, and last the binding to the
    // tblSetlists fields.
    auto* page = m_pages->addpage<SetEditorPage>(QStringLiteral("Setlist Details"));
    page->window = this;
    page->setObjectName(QStringLiteral("Pggen2"));
    // The same three cursors that revertall puts back.
    page->setcalias(QStringLiteral("tblSetlists,tmpSet,tblSetSongs"));
    page->setledittab(true);

    Workspace& ws = dataworkspace();
    // Both cursors start empty. getsongs and getsetsongs later replace them under the same
    // aliases.
    ws.createCursor(kPicker, pickerfields());
    ws.createCursor(kOrder, orderfields());

    m_act = new cbogkbase;
    m_act->setObjectName(QStringLiteral("cboAct"));
    m_act->setToolTip(QString::fromLatin1(kActTooltip));
    m_act->setStatusTip(QString::fromLatin1(kActTooltip));
    m_act->setrowsource(QStringLiteral("tblAct"), QStringLiteral("act_nme"), QStringLiteral("act_pk"));
    m_act->setlmanage(true);
    m_act->setclookupname(QStringLiteral("Acts"));
    m_act->setcformtocall(QStringLiteral("frmacts"));
    // The signal activated comes from a choice by the user, not from setting the box in code. The
    // act is written to the row before getsongs runs, because getsongs reads the act for its
    // filter from tblSetlists and not from this box.
    connect(m_act, &QComboBox::activated, this, [this] {
        if (Cursor* sets = cursor(QStringLiteral("tblSetlists")); sets && !sets->eof())
            sets->setValue(QStringLiteral("act_fk"), m_act->value());
        getsongs();
    });
    connect(m_act, &cbogkbase::managed, this, [this](QWidget* form) { actsmanaged(form, 2); });

    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("txtdcreated"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    // The earliest date stands for none: the box then shows nothing.
    m_date->setMinimumDate(kNoDate);
    m_date->setSpecialValueText(QStringLiteral(" "));
    m_desc = new txtgkbase;
    m_desc->setObjectName(QStringLiteral("txtSetdesc"));

    m_mover = new cntgkmover;
    m_mover->setObjectName(QStringLiteral("Cntgkmover1"));
    // The field lists passed here are the same ones that each refill passes to setcursor, so the
    // column numbers stay valid.
    m_mover->Init({kPicker, kPickerFields}, {kOrder, kOrderFields});
    m_mover->lstSource()->setlremoveitems(false);
    m_mover->lstSource()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_mover->lstDestination()->setlmoverbars(true);
    // One row at a time: the arrows and removesong act on a single selected entry, while several
    // songs can be selected in the picker and added together.
    m_mover->lstDestination()->setSelectionMode(QAbstractItemView::SingleSelection);
    m_mover->lstDestination()->setStatusTip(QStringLiteral(
        "Rearrange Songs in the list by clicking and dragging the handle (the small box) to the left of the Song Title"));
    m_mover->setbuttonsvisible(false);
    m_mover->setcaptions(QStringLiteral("Song &List:"), QStringLiteral("Songs in this Setlist:"));
    // Songs arriving in the running order make it changed. A move towards the picker, or one of no
    // rows, does not.
    connect(m_mover, &moverlist::cntmover::itemsmoved, this, [this](moverlist::lstbase* to, int count) {
        if (to == m_mover->lstDestination() && count > 0)
            markchanged();
    });
    connect(m_mover, &moverlist::cntmover::itemmoved, this, [this] { markchanged(); });
    connect(m_mover->lstDestination(), &moverlist::lstbase::deletepressed, this, [this] { removesong(); });
    // True tells the mover that the double-click has been dealt with; false leaves it to the
    // mover, which adds the song. With no set list displayed there is nothing to add to, so a
    // double-click in the picker opens the song instead.
    m_mover->setdblclickhook([this](moverlist::lstbase* list) {
        if (list == m_mover->lstDestination()) {
            editrunningordersong();
            return true;
        }
        if (displayedsetid() == 0) {
            editsong();
            return true;
        }
        return false;
    });
    // Claims the drop without doing anything when the target is the picker or no set list is
    // displayed, so that songs can land only in the running order of a displayed set list.
    m_mover->setdrophook([this](moverlist::lstbase* target, moverlist::lstbase*) {
        return target == m_mover->lstSource() || displayedsetid() == 0;
    });

    // The picker's shortcut menu and F2; the running order's shortcut menu.
    auto* picker = m_mover->lstSource();
    picker->setContextMenuPolicy(Qt::ActionsContextMenu);
    // With Qt::ActionsContextMenu a widget shows its own actions as its menu, in the order they
    // were added. The list is the parent of each action and so deletes it along with itself.
    auto addaction = [this](QWidget* list, const QString& text, const QString& name, void (frmsetlist::*slot)(),
                            const char* picture) {
        auto* a = new QAction(icon(QString::fromLatin1(picture)), text, list);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        list->addAction(a);
    };
    addaction(picker, QStringLiteral("Add New"), QStringLiteral("mnuAddNew"), &frmsetlist::addsong, "add");
    addaction(picker, QStringLiteral("Edit Selection"), QStringLiteral("mnuEditSelection"), &frmsetlist::editsong,
              "application_edit");
    addaction(picker, QStringLiteral("Delete Selection"), QStringLiteral("mnuDeleteSelection"), &frmsetlist::deletesong,
              "delete");
    // WidgetShortcut limits F2 to the moments when the picker itself has the focus, so the key
    // does not open a song while the user is in a text box or in the running order.
    auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), picker, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, &frmsetlist::editsong);
    m_mover->lstDestination()->setContextMenuPolicy(Qt::ActionsContextMenu);
    addaction(m_mover->lstDestination(), QStringLiteral("Edit Selection"), QStringLiteral("mnuEditRunning"),
              &frmsetlist::editrunningordersong, "application_edit");

    m_actsongs = new chkgkbase;
    m_actsongs->setObjectName(QStringLiteral("chkActFilter"));
    m_actsongs->setText(QStringLiteral("Filter Song List by Selected Act"));
    // Checked before the signal is connected, so that setting the start value does not run
    // getsongs on a half-built page.
    m_actsongs->setChecked(true);
    connect(m_actsongs, &QCheckBox::toggled, this, [this] { getsongs(); });
    m_favsongs = new chkgkbase;
    m_favsongs->setObjectName(QStringLiteral("chkFavorites"));
    m_favsongs->setText(QStringLiteral("Display Favorite Songs Only"));
    connect(m_favsongs, &QCheckBox::toggled, this, [this] { getsongs(); });
    m_filterbutton = new chkfilter;
    m_filterbutton->setObjectName(QStringLiteral("Chkfilter1"));
    m_filterbutton->setfilterowner(this);
    // The button does not touch the list itself: getsongs reads m_filter anew at each run, so
    // calling it is enough to apply a changed filter.
    m_filterbutton->setrefill([this] { getsongs(); });

    auto button = [](cmdbase* b, const char* name, std::function<void()> click) {
        b->setObjectName(QString::fromLatin1(name));
        b->setclick(std::move(click));
        return b;
    };
    auto* newset = button(new cmdnew, "Cmdnew1", [this] { newsetlist(); });
    newset->setText(QStringLiteral("New"));
    auto* add = button(new cmdadd, "Cmdadd1", [this] { addsong(); });
    auto* edit = button(new cmdedit, "Cmdedit1", [this] { editsong(); });
    auto* del = button(new cmddelete, "Cmddelete1", [this] { deletesong(); });
    // place is an index into the table in movearrow: 0 top, 1 up, 2 down, 3 bottom. The two must
    // stay in step. The tip also serves as the accessible name, so a screen reader can tell the
    // four arrows apart.
    auto arrow = [&](cmdbase* b, const char* name, const char* tip, int place) {
        button(b, name, [this, place] { movearrow(place); });
        b->setToolTip(QString::fromLatin1(tip));
        b->setAccessibleName(QString::fromLatin1(tip));
        return b;
    };
    auto* top = arrow(new cmdarrowtop, "Cmdarrowtop1", "Move the selected item to the top of the list", 0);
    auto* up = arrow(new cmdarrowup, "Cmdarrowup1", "Move the selected item up in the list", 1);
    auto* down = arrow(new cmdarrowdown, "Cmdarrowdown1", "Move the selected item down in the list", 2);
    auto* bottom = arrow(new cmdarrowbottom, "Cmdarrowbottom1", "Move the selected item to the bottom of the list", 3);
    auto* remove = button(new cmdbase, "cmdremove1", [this] { removesong(); });
    remove->setText(QStringLiteral("&Remove"));
    remove->setToolTip(QStringLiteral("Remove the selected Song from the displayed Setlist"));
    auto* removeall = button(new cmdbase, "cmdRemoveAll", [this] { removeallsongs(); });
    removeall->setText(QStringLiteral("Remo&ve All"));
    removeall->setToolTip(QStringLiteral("Remove ALL Songs from the displayed Setlist"));
    auto* save = button(new cmdsave, "Cmdsave1", [this] { dosave(); });
    save->setToolTip(QStringLiteral("Save the displayed Setlist"));
    auto* undobutton = button(new cmdundo, "Cmdundo1", [this] { undo(); });
    undobutton->setToolTip(QStringLiteral("Discard any un-saved changes"));
    // Print, PDF and E-mail save the set list first, then put it out (setlists/printset.h).
    auto* print = button(new cmdprint, "Cmdprint1", [this] { outputsetlist(*this, SetListOutput::Print); });
    print->setToolTip(QStringLiteral("Print the displayed Setlist"));
    auto* pdf = button(new cmdpdf, "Cmdpdf1", [this] { outputsetlist(*this, SetListOutput::Pdf); });
    pdf->setToolTip(QStringLiteral("Print the selected Setlist to a PDF"));
    auto* email = button(new cmdemailnew, "Cmdpdf2", [this] { outputsetlist(*this, SetListOutput::Email); });
    email->setText(QStringLiteral("E-&mail"));
    email->setToolTip(QStringLiteral("Attach a PDF of the Setlist and send via E-mail"));

    auto* fields = new QGridLayout;
    fields->addWidget(label(QStringLiteral("Act:"), m_act), 0, 0);
    fields->addWidget(m_act, 0, 1);
    fields->addWidget(label(QStringLiteral("Date:"), m_date), 0, 2);
    fields->addWidget(m_date, 0, 3);
    fields->addWidget(label(QStringLiteral("Setlist Description:"), m_desc), 1, 0);
    fields->addWidget(m_desc, 1, 1, 1, 3);
    fields->setColumnStretch(1, 1);

    auto* arrows = new QVBoxLayout;
    arrows->addStretch(1);
    for (cmdbase* b : {top, up, down, bottom})
        arrows->addWidget(b);
    arrows->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_mover, 1);
    middle->addLayout(arrows);

    auto* checks = new QHBoxLayout;
    checks->addWidget(m_actsongs);
    checks->addWidget(m_favsongs);
    checks->addWidget(m_filterbutton);
    checks->addStretch(1);
    checks->addWidget(remove);
    checks->addWidget(removeall);

    auto* buttons = new QHBoxLayout;
    for (cmdbase* b : {static_cast<cmdbase*>(newset), static_cast<cmdbase*>(add), static_cast<cmdbase*>(edit),
                       static_cast<cmdbase*>(del)})
        buttons->addWidget(b);
    buttons->addStretch(1);
    for (cmdbase* b : {static_cast<cmdbase*>(print), static_cast<cmdbase*>(pdf), static_cast<cmdbase*>(email),
                       static_cast<cmdbase*>(save), static_cast<cmdbase*>(undobutton)})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addLayout(middle, 1);
    layout->addLayout(checks);
    layout->addLayout(buttons);

    // Bound straight to the current tblSetlists row: what the user enters is a pending edit there
    // until dosave commits it or a revert drops it.
    m_act->setcontrolsource(QStringLiteral("tblsetlists.act_fk"));
    bind(m_date, QStringLiteral("tblsetlists.dcreated"));
    m_desc->setcontrolsource(QStringLiteral("tblsetlists.setdesc"));
    if (Cursor* c = ws.cursor(QStringLiteral("tblSetlists"))) {
        // Keeps the text within the column's width. A missing field gives an index below 0 and a
        // width of 0 states no limit; in both cases the box is left as it is.
        const int f = c->fieldIndex(QStringLiteral("setdesc"));
        if (f >= 0 && c->fields()[f].width > 0)
            m_desc->setMaxLength(c->fields()[f].width);
    }
}

void frmsetlist::refresh()
{
    // Without a set list, or without a date, the date box is empty.
    if (!m_date)
        return;
    Cursor* sets = cursor(QStringLiteral("tblSetlists"));
    if (!sets || sets->eof() || sets->value(QStringLiteral("dcreated")).toDate().isNull()) {
        const QSignalBlocker block(m_date);
        m_date->setDate(kNoDate);
    }
}

void frmsetlist::enterEditor()
{
    // Comes first because both fills below depend on the current set list: getsongs reads its act,
    // getsetsongs its key.
    followbrowser();
    m_act->requery();
    getsongs();
    getsetsongs();
    m_act->setFocus(Qt::OtherFocusReason);
    refreshform();
}

// ---------------------------------------------------------------- the lists

void frmsetlist::getsongs()
{
    // Works in three steps: note the selected song, build a fresh cursongs from the songs that
    // pass the tests, then select the noted song again if it is still offered.
    Workspace& ws = dataworkspace();
    Cursor* songs = ws.cursor(QStringLiteral("tblSongs"));
    if (!m_mover || !songs)
        return;
    moverlist::lstbase* picker = m_mover->lstSource();
    // The song's key is kept and not its row number, since the row may differ after the refill. 0
    // means that nothing was selected. Of several selected songs the first is kept.
    qint64 remembered = 0;
    const QList<int> selected = picker->selectedrows();
    if (!selected.isEmpty())
        remembered = picker->value(selected.first(), 2).toLongLong();

    PickerTests tests;
    tests.favoritesOnly = m_favsongs && m_favsongs->isChecked();
    tests.actFilter = m_actsongs && m_actsongs->isChecked();
    // Without a displayed set list the act stays at its default in PickerTests, even if the
    // tblSetlists cursor happens to stand on a row.
    if (Cursor* sets = ws.cursor(QStringLiteral("tblSetlists")); sets && !sets->eof() && displayedsetid() != 0)
        tests.setlistAct = sets->value(QStringLiteral("act_fk")).toLongLong();
    tests.songDisplay = g().gcsongdisplay;
    // The test takes its own copy of the filter, so it does not depend on m_filter while it runs.
    // No test is set for an empty filter.
    if (!m_filter.isEmpty())
        tests.songFilter = [filter = m_filter](const RowRef& song) { return filter.matches(song); };
    const std::vector<qint64> offered = offeredSongs(*songs, tests);

    Cursor* list = freshlist(ws, kPicker, pickerfields());
    if (!list)
        return;
    int keep = -1;
    {
        // No signals while the rows go in; the list receives the finished cursor from setcursor
        // below.
        const QSignalBlocker block(list);
        size_t next = 0;
        const int title = songs->fieldIndex(QStringLiteral("songtitle"));
        const int key = songs->fieldIndex(QStringLiteral("pksongid"));
        // The picker's rows in its field order (songtitle, pksongid), added in one step.
        std::vector<QVariantList> rows;
        rows.reserve(offered.size());
        // Walks the songs and the offered record numbers side by side, so offered must be in the
        // cursor's visible order. With visible records 7, 3, 9 and offered 7, 9, record 7 matches,
        // 3 is passed over, 9 matches and the loop ends. A number out of that order would hold up
        // the walk and lose the songs after it.
        for (int i = 0, n = songs->visibleCount(); i < n && next < offered.size(); ++i) {
            const RowRef r = songs->visibleRow(i);
            if (r.recno() != offered[next])
                continue;
            ++next;
            const qint64 songkey = r.value(key).toLongLong();
            // The size before the row is added is the index that row will have, for example 4 when
            // four rows precede it.
            if (songkey == remembered && keep < 0)
                keep = int(rows.size());
            rows.push_back({r.value(title), songkey});
        }
        list->appendRows(rows);
    }
    // The model is still on the cursor that freshlist closed, so it must be moved to the new one
    // before rows are selected.
    picker->movermodel()->setcursor(list, kPickerFields);
    // A remembered song that no longer passes the tests leaves keep at -1, and the first row is
    // selected instead. An empty list gets no selection.
    if (keep >= 0)
        picker->selectrows({keep});
    else if (picker->rowcount() > 0)
        picker->selectrows({0});
    refreshform();
}

void frmsetlist::getsetsongs()
{
    Workspace& ws = dataworkspace();
    if (!m_mover)
        return;
    // The entries are collected and sorted outside the cursor, so tblSetSongs keeps its own order
    // and current row.
    struct Entry {
        qint64 norder, setsong, song;
    };
    QList<Entry> entries;
    // Key 0 means no set list is displayed. The running order is then emptied instead of keeping
    // the songs of the one before.
    const qint64 id = displayedsetid();
    if (Cursor* rows = ws.cursor(QStringLiteral("tblSetSongs")); rows && id != 0) {
        for (int i = 0, n = rows->visibleCount(); i < n; ++i) {
            const RowRef r = rows->visibleRow(i);
            if (r.value("fksetid").toLongLong() == id)
                entries.append({r.value("norder").toLongLong(), r.value("pksetsonid").toLongLong(),
                                r.value("fksongid").toLongLong()});
        }
    }
    // A stable sort keeps entries with the same norder in the order in which the table gave them:
    // A with 2, B with 1 and C with 2 come out as B, A, C.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.norder < b.norder; });
    // The titles, in one pass over the songs.
    QHash<qint64, QString> titles;
    // A song that occurs twice in the set list has one title here but keeps both entries. A song
    // not found in tblSongs stays with an empty title, and its entry is still listed, so that
    // saving does not silently drop it.
    for (const Entry& e : entries)
        titles.insert(e.song, QString());
    if (Cursor* songs = ws.cursor(QStringLiteral("tblSongs")); songs && !titles.isEmpty()) {
        for (int i = 0, n = songs->visibleCount(); i < n; ++i) {
            const RowRef r = songs->visibleRow(i);
            auto it = titles.find(r.value("pksongid").toLongLong());
            if (it != titles.end())
                it.value() = r.value("songtitle").toString();
        }
    }
    Cursor* list = freshlist(ws, kOrder, orderfields());
    if (!list)
        return;
    {
        const QSignalBlocker block(list);
        for (const Entry& e : entries)
            list->append({{QStringLiteral("songtitle"), titles.value(e.song)},
                          {QStringLiteral("fksongid"), e.song},
                          {QStringLiteral("pksetsonid"), e.setsong}});
        list->first();
    }
    // The list leaves the closed cursor for the new one before its first row is selected.
    m_mover->lstDestination()->movermodel()->setcursor(list, kOrderFields);
    if (!entries.isEmpty())
        m_mover->lstDestination()->selectrows({0});
    refreshform();
}

// ---------------------------------------------------------------- saving

bool frmsetlist::validatedata()
{
    // A description of spaces alone and an act key of 0 count as missing, and so does having no
    // current set list.
    Cursor* sets = cursor(QStringLiteral("tblSetlists"));
    const bool missing = !sets || sets->eof() || sets->value(QStringLiteral("setdesc")).toString().trimmed().isEmpty()
        || sets->value(QStringLiteral("dcreated")).toDate().isNull()
        || sets->value(QStringLiteral("act_fk")).toLongLong() == 0;
    if (missing) {
        messagebox(QStringLiteral("Please enter an Act, Date, and Description for this Setlist."),
                   QStringLiteral("Required Fields"), MsgIcon::Information);
        return false;
    }
    // An empty running order is allowed, but only after the user confirms it. Any answer other
    // than Yes stops the save, with no further message from dosave.
    if (m_mover->lstDestination()->rowcount() == 0
        && messagebox(QStringLiteral("There are no Songs associated with this Setlist. You can add Songs to a Setlist by "
                                     "clicking and dragging the Song/s from the 'Song List' into the 'Songs in this "
                                     "Setlist', or by double-clicking on the Song in the Song List. Do you still want "
                                     "to Save this Setlist?"),
                      QStringLiteral("No Songs in Setlist"), MsgIcon::Question, MsgButtons::YesNo)
            != MsgResult::Yes)
        return false;
    return true;
}

bool frmsetlist::dosave()
{
    // The order is fixed: make the displayed set list current, check it, commit its row, copy the
    // saved values to the browser, and then store the running order from the screen. Nothing is
    // written before the checks have passed.
    Workspace& ws = dataworkspace();
    const qint64 id = displayedsetid();
    Cursor* sets = cursor(QStringLiteral("tblSetlists"));
    Cursor* browser = cursor(QStringLiteral("tmpSet"));
    if (id == 0 || !sets || !browser) {
        messagebox(QStringLiteral("Please select a Setlist."), QStringLiteral("No Setlist Selected"),
                   MsgIcon::Information);
        return false;
    }
    // The browser and tblSetlists must stand on the same set list before validatedata looks at the
    // current row. If no row answers, the save ends here.
    followbrowser();
    if (sets->eof()) {
        messagebox(QStringLiteral("Please select a Setlist."), QStringLiteral("No Setlist Selected"),
                   MsgIcon::Information);
        return false;
    }
    if (!validatedata())
        return false;

    const auto saveerror = [] {
        messagebox(QStringLiteral("An error occurred while saving the data."), QStringLiteral("Error"), MsgIcon::Stop);
    };
    // The row is committed only when it has pending edits, so a set list in which just the order
    // changed skips this step.
    if (sets->currentRowPending() && !sets->commit(CommitScope::CurrentRow).ok)
        saveerror();
    // The browser shows the saved values.
    if (locatekey(sets, "pksetid", id)) {
        // The flag is up while this code changes the cursors itself and comes down before
        // followbrowser is called, here as in revertall and undo. Keep that pairing when adding an
        // exit or a step in between.
        m_following = true;
        // Copies each field that both cursors have, matched by name.
        for (const CursorField& f : sets->fields()) {
            if (browser->hasField(f.name))
                browser->setValue(f.name, sets->value(f.name));
        }
        // tblSetlists stores just the act's key, so the name shown in the browser has to be looked
        // up in tblAct. It is empty when the act is not found.
        QString actname;
        if (Cursor* acts = cursor(QStringLiteral("tblAct"));
            acts && locatekey(acts, "act_pk", sets->value(QStringLiteral("act_fk")).toLongLong()))
            actname = acts->value(QStringLiteral("act_nme")).toString();
        browser->setValue(QStringLiteral("act_nme"), actname);
        // The copied values are committed so that they do not linger as pending edits, which a
        // later revert would undo.
        browser->commit(CommitScope::CurrentRow);
        m_following = false;
        // A changed date or act can move the row within the browser's order, so the set list is
        // located again by key before it is followed.
        locatekey(browser, "pksetid", id);
        followbrowser();
    }

    QList<RunningOrderEntry> screen;
    const moverlist::lstbase* order = m_mover->lstDestination();
    // The position in this list is the running order; norder is not read from the screen. Each
    // entry pairs the tblSetSongs key (column 3) with the song (column 2).
    for (int r = 0; r < order->rowcount(); ++r)
        screen.append({order->value(r, 3).toLongLong(), order->value(r, 2).toLongLong()});
    saveRunningOrder(ws, QStringLiteral("tblSetSongs"), id, screen);
    // Lowered after the order has been handed over for storing, so that checkforchanges no longer
    // asks about it.
    m_orderchanged = false;
    followbrowser();
    refreshform();
    return true;
}

// Discards pending changes in all rows of the three cursors, whereas undo limits itself to the
// displayed set list for tblSetlists and the browser.
void frmsetlist::revertall()
{
    Workspace& ws = dataworkspace();
    m_following = true;
    for (const char* name : {"tblSetlists", "tblSetSongs", "tmpSet"}) {
        if (Cursor* c = ws.cursor(QString::fromLatin1(name)))
            c->revertAll();
    }
    m_following = false;
    m_orderchanged = false;
    // Reverting can take away an added row that was current and leave the browser past its end.
    // GoNext gives it a row again before followbrowser relies on it.
    if (Cursor* browser = ws.cursor(QStringLiteral("tmpSet")); browser && browser->eof())
        GoNext(ws, QStringLiteral("tmpSet"));
    followbrowser();
    getsetsongs();
    refreshform();
}

void frmsetlist::undo()
{
    Workspace& ws = dataworkspace();
    // Read before anything is reverted, because the reverts can change which row is current; the
    // browser row is then found by this key.
    const qint64 id = displayedsetid();
    m_following = true;
    if (Cursor* sets = ws.cursor(QStringLiteral("tblSetlists")); sets && !sets->eof())
        sets->revertRow();
    // Running order rows are reverted as a whole, not for this set list alone.
    if (Cursor* rows = ws.cursor(QStringLiteral("tblSetSongs")))
        rows->revertAll();
    if (Cursor* browser = ws.cursor(QStringLiteral("tmpSet")); browser && locatekey(browser, "pksetid", id))
        browser->revertRow();
    m_following = false;
    m_orderchanged = false;
    if (Cursor* browser = ws.cursor(QStringLiteral("tmpSet")); browser && browser->eof())
        GoNext(ws, QStringLiteral("tmpSet"));
    followbrowser();
    // Additions and moves exist just in the working cursor, so reverting the tables does not take
    // them back. The refill does.
    getsetsongs();
    refreshform();
}

void frmsetlist::newsetlist()
{
    // Unsaved work on the displayed set list is settled first. If its save is refused, no new set
    // list is made.
    auto* page = m_pages->page(1);
    if (page && !page->checkforchanges())
        return;
    // Key 0 means that no set list was added; the page then stays as it was.
    if (appendsetlist().key == 0)
        return;
    // The flag spoke of the set list left behind, and the new one starts without changes.
    m_orderchanged = false;
    enterEditor();
    // Noting the page here keeps a following Activate from filling it a second time.
    m_nactivepage = 2;
}

// ---------------------------------------------------------------- the running order

void frmsetlist::movearrow(int place)
{
    // Indexed by the place number that the arrow buttons pass; numbers outside 0 to 3 are ignored.
    static const moverlist::cntmover::Place places[] = {moverlist::cntmover::Place::Top, moverlist::cntmover::Place::Up,
                                                        moverlist::cntmover::Place::Down,
                                                        moverlist::cntmover::Place::Bottom};
    if (place < 0 || place > 3)
        return;
    const auto done = m_mover->moveselected(places[place]);
    if (done == moverlist::cntmover::Reorder::NoSelection) {
        messagebox(QStringLiteral("Please select an item first."), QStringLiteral("No Item Selected"),
                   MsgIcon::Information);
        return;
    }
    // An item already at the end it was sent to has not moved, so the set list is not marked
    // changed and no needless save question follows.
    if (done == moverlist::cntmover::Reorder::Moved)
        markchanged();
}

void frmsetlist::removesong()
{
    moverlist::lstbase* order = m_mover->lstDestination();
    // An empty list returns quietly. A list with songs but no selection gets a message.
    if (order->rowcount() == 0)
        return;
    const QList<int> selected = order->selectedrows();
    if (selected.isEmpty()) {
        messagebox(QStringLiteral("Please select the Song you want to remove in the list."),
                   QStringLiteral("No Song Selected"), MsgIcon::Information);
        return;
    }
    if (messagebox(QStringLiteral("Remove the selected Song from the currently-displayed Setlist?"),
                   QStringLiteral("Remove Song"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    // Must be read before removeselected takes the row off the list.
    const qint64 key = order->value(selected.first(), 3).toLongLong();
    // The deletion stays pending, so undo can bring it back. An entry that has no stored row yet
    // is not found here and goes from the list alone.
    if (Cursor* rows = cursor(QStringLiteral("tblSetSongs")); rows && locatekey(rows, "pksetsonid", key))
        rows->deleteRow();
    m_mover->removeselected();
    markchanged();
    refreshform();
}

void frmsetlist::removeallsongs()
{
    if (m_mover->lstDestination()->rowcount() == 0)
        return;
    if (messagebox(QStringLiteral("Remove ALL Songs from the currently-displayed Setlist?"),
                   QStringLiteral("Remove All Songs"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    m_mover->cleardestination();
    const qint64 id = displayedsetid();
    if (Cursor* rows = cursor(QStringLiteral("tblSetSongs")); rows && id != 0) {
        // Goes from the last row to the first because a deletion shifts the rows after it. With
        // matches at 1 and 2, row 2 goes first and 1 is still in place; counting upwards, the
        // second match would slide to 1 and be skipped. Rows of other set lists are looked at but
        // not made current.
        for (int i = rows->visibleCount() - 1; i >= 0; --i) {
            if (rows->visibleRow(i).value("fksetid").toLongLong() == id && rows->goVisible(i))
                rows->deleteRow();
        }
    }
    markchanged();
    refreshform();
}

// ---------------------------------------------------------------- songs

namespace {

const QString kSongDetails = QStringLiteral("frmsongdetails");

// True means that the window cannot be opened and the user has been told, so callers simply
// return.
bool songdetailsmissing()
{
    if (hasWindow(kSongDetails))
        return false;
    messagebox(QStringLiteral("The song details window is not available in this version."),
               QStringLiteral("Song Details"), MsgIcon::Information);
    return true;
}

} // namespace

void frmsetlist::addsong()
{
    Workspace& ws = dataworkspace();
    Cursor* songs = cursor(QStringLiteral("tblSongs"));
    if (!songs)
        return;
    // Tested before the new row is appended, so that no blank song is left behind when there is no
    // window to fill it in.
    if (songdetailsmissing())
        return;
    // A key of 0 means none could be had, and nothing is appended.
    const qint64 key = newid(ws, QStringLiteral("tblsongs"), QStringLiteral("pksongid"));
    if (key == 0)
        return;
    // A new song belongs to the act chosen in this window's browser.
    songs->append({{QStringLiteral("pksongid"), key}, {QStringLiteral("isactive"), true},
                   {QStringLiteral("act_fk"), g().gnActPK}});
    songs->setOrder(QStringLiteral("songtitle"));
    openform(kSongDetails, this);
    // Refilled whatever the user did in the window. The new song shows up only if it passes the
    // picker's current tests.
    getsongs();
    refreshform();
}

bool frmsetlist::opensongdetails(const moverlist::lstbase* list, bool* changed)
{
    // Serves both lists, as column 2 is the song's key in each. The result tells whether the
    // window was opened; when it was not, changed keeps the value the caller gave it.
    const QList<int> selected = list->selectedrows();
    if (selected.isEmpty())
        return false;
    Cursor* songs = cursor(QStringLiteral("tblSongs"));
    // Makes the song the current row of tblSongs before the window is opened on it. A song that is
    // no longer there ends the call without a message.
    if (!songs || !locatekey(songs, "pksongid", list->value(selected.first(), 2).toLongLong()))
        return false;
    if (songdetailsmissing())
        return false;
    songs->setOrder(QStringLiteral("songtitle"));
    // Writes through a pointer to a local variable of editsong, which is read as soon as openform
    // returns. The callback must therefore run before that, not later.
    openform(kSongDetails, this, {}, [changed](QWidget* form) {
        if (changed)
            *changed = form->property("plChangesMade").toBool();
    });
    return true;
}

void frmsetlist::editsong()
{
    bool changed = false;
    if (!opensongdetails(m_mover->lstSource(), &changed))
        return;
    // The picker is refilled only if the window reported changes.
    if (changed)
        getsongs();
    refreshform();
}

void frmsetlist::editrunningordersong()
{
    // Null says that no report of changes is wanted; this method does not refill a list
    // afterwards.
    opensongdetails(m_mover->lstDestination(), nullptr);
}

void frmsetlist::deletesong()
{
    moverlist::lstbase* picker = m_mover->lstSource();
    // The picker allows several selected songs, but only the first of them is deleted.
    const QList<int> selected = picker->selectedrows();
    if (selected.isEmpty())
        return;
    if (messagebox(QStringLiteral("If you delete the selected Song, this Song will also be deleted from all SetLists. "
                                  "Are you sure you want to delete?"),
                   QStringLiteral("Confirm Deletion"), MsgIcon::Question, MsgButtons::YesNo)
        != MsgResult::Yes)
        return;
    Cursor* songs = cursor(QStringLiteral("tblSongs"));
    if (songs && locatekey(songs, "pksongid", picker->value(selected.first(), 2).toLongLong())) {
        songs->deleteRow();
        zorvupdate(dataworkspace(), 1, false, QStringLiteral("tblSongs"));
    }
    // Both lists are refilled, since the deleted song may have been shown in either.
    getsongs();
    getsetsongs();
    refreshform();
}

} // namespace gw
