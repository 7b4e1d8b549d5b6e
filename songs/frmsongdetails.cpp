/*
 * Builds the song editor around the current row of tblSongs: the boxes and editors are bound to
 * that row, so the code that saves, discards or checks a song works on the cursor and not on the
 * controls. Every commit goes through dosave, which OK, Save, the Yes answer of settlechanges and
 * the linked files page share. Cancel and the navigator pass through settlechanges before they
 * leave a song, while the close box discards without asking. The two list pages are activated when
 * their tab is entered and released once, in done or else in the destructor.
 */
#include "songs/frmsongdetails.h"

#include "core/dialogs.h"
#include "core/windowregistry.h"
#include "libs/cntnav.h"
#include "libs/genbuttons.h"
#include "libs/genpageframe.h"
#include "libs/txttimewc.h"
#include "libs/uifont.h"
#include "songs/songfiles.h"
#include "songs/songsetlists.h"
#include "songs/txtautocomp.h"
#include "songs/txtyear.h"
#include "store/engine/buffering.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace gw {

namespace {

const QString kSongs = QStringLiteral("tblSongs");

// Zero-based tab positions. They must match the order in which the constructor adds the pages,
// because pageentered recognises a page by its position alone.
enum Page { GeneralPage, NotesPage, LyricsPage, TabPage, FilesPage, SetsPage };

// Index into m_editors, which has three places, so the SongText values must stay within 0 to 2.
int textindex(SongText text)
{
    return int(text);
}

} // namespace

frmsongdetails::frmsongdetails(QWidget* parent) : frmgkbase(parent)
{
    setObjectName(QString::fromLatin1(kSongDetailsName));
    setWindowTitle(QString::fromLatin1(kSongDetailsCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The tables the window reads besides the caller's songs, when the caller has not opened them.
    Workspace& ws = dataworkspace();
    // The caller's selected alias is remembered and selected again after the tables are opened, so
    // that opening this window does not shift the caller's selection. With none selected, nothing
    // is restored.
    const QString selected = ws.selectedAlias();
    usetable(ws, QStringLiteral("tblAttach,tblSetlists,tblSetSongs,tblAct"));
    if (!selected.isEmpty())
        ws.select(selected);

    m_pages = new pgfgkbase(this, 1);
    m_pages->setObjectName(QStringLiteral("Pgfsong"));
    m_pages->setTabText(GeneralPage, QStringLiteral("General Info"));
    // The page frame starts with one page, and page() counts from 1 while tab positions count from
    // 0, hence the + 1.
    buildgeneral(m_pages->page(GeneralPage + 1));

    m_pages->addTab(buildtextpage(SongText::Notes, QStringLiteral("Notes:"), QStringLiteral("notes")),
                    QStringLiteral("Notes"));
    m_pages->addTab(buildtextpage(SongText::Lyrics, QStringLiteral("Lyrics:"), QStringLiteral("lyrics_txt")),
                    QStringLiteral("Lyrics"));
    m_pages->addTab(buildtextpage(SongText::Tab, QStringLiteral("Chords/Tab:"), QStringLiteral("tab_txt")),
                    QStringLiteral("Chords/Tab"));
    m_files = new pagsongfiles;
    // The files page gets dosave itself, not save, so a song stored at its request leaves
    // m_changesmade as it was.
    m_files->setsavesong([this] { return dosave(); });
    m_pages->addTab(m_files, QStringLiteral("Linked Files"));
    m_sets = new pagsongsets;
    m_pages->addTab(m_sets, QStringLiteral("Setlists"));
    // Connected only once m_files and m_sets exist, because pageentered uses both without a null
    // check.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) { pageentered(index); });

    m_nav = new cntnav(this);
    m_nav->setObjectName(QStringLiteral("cntnav"));
    m_nav->setccursor(kSongs);
    m_nav->setcentity(QStringLiteral("Song"));
    // beforemove settles pending edits while the cursor is still on the old song; aftermove brings
    // the window up to date on the new one.
    m_nav->setbeforeskip([this] { return beforemove(); });
    m_nav->setafterskip([this] { aftermove(); });
    // The picture buttons speak what their tooltips say.
    for (cmdbase* b : {m_nav->cmdFirst(), m_nav->cmdprevious(), m_nav->cmdnext(), m_nav->cmdlast()})
        b->setAccessibleName(b->toolTip());

    m_ok = new cmdok(this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setclick([this] { ok(); });
    m_cancel = new cmdcancel(this);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setclick([this] { cancel(); });
    m_save = new cmdsave(this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_save->setclick([this] { save(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_nav);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

// Covers a window destroyed without having gone through done. The pages are child widgets and are
// deleted only after this body, so the pointers are still valid here.
frmsongdetails::~frmsongdetails()
{
    if (!m_released) {
        m_files->release();
        m_sets->release();
    }
}

void frmsongdetails::buildgeneral(QWidget* page)
{
    page->setObjectName(QStringLiteral("pagGeneral"));
    auto* grid = new QGridLayout(page);
    int row = 0;
    // Adds a label and its box as the next grid row; row is shared by reference with the check
    // boxes below. The box needs its object name first, since the label's name is made by swapping
    // the three-letter prefix: "txtartist" gives "lblartist".
    auto addrow = [&](const QString& caption, QWidget* box, int span = 1) {
        auto* label = new lblgkbase(page);
        label->setText(caption);
        label->setBuddy(box);
        label->setObjectName(QStringLiteral("lbl") + box->objectName().mid(3));
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1, 1, span);
        ++row;
    };
    // Makes a text box bound to a tblSongs field of the same name, limited to width characters
    // when width is above zero. With complete set, it is an auto-complete box that is also kept in
    // m_autocomp.
    auto textbox = [&](const QString& field, int width, const QString& caption, bool complete) {
        txtgkbase* box = nullptr;
        if (complete) {
            auto* auto_ = new txtautocomp(page);
            auto_->setcbox(field);
            m_autocomp.append(auto_);
            box = auto_;
        } else {
            box = new txtgkbase(page);
        }
        box->setObjectName(QStringLiteral("txt") + field);
        if (width > 0)
            box->setMaxLength(width);
        box->setcontrolsource(kSongs + QLatin1Char('.') + field);
        addrow(caption, box);
        return box;
    };

    m_title = textbox(QStringLiteral("songtitle"), 50, QStringLiteral("Song Title:"), false);
    m_title->setCObjMode(QStringLiteral("M"));
    textbox(QStringLiteral("artist"), 25, QStringLiteral("Artist:"), true);

    m_act = new cbogkbase(page);
    m_act->setObjectName(QStringLiteral("cboAct"));
    m_act->setrowsource([this] { return actentries(); });
    m_act->setcontrolsource(kSongs + QStringLiteral(".act_fk"));
    m_act->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A drop-down speaks its entry; its name is its label's.
    m_act->setAccessibleName(QStringLiteral("Associated Act:"));
    addrow(QStringLiteral("Associated Act:"), m_act);

    textbox(QStringLiteral("album"), 35, QStringLiteral("Album:"), true);

    m_year = new txtyear(page);
    m_year->setObjectName(QStringLiteral("txtreleaseyr"));
    m_year->setcontrolsource(kSongs + QStringLiteral(".releaseyr"));
    addrow(QStringLiteral("Year Released:"), m_year);

    m_length = new txttimewc(page);
    m_length->setObjectName(QStringLiteral("txtsonglength"));
    bind(m_length, kSongs + QStringLiteral(".songlength"));
    addrow(QStringLiteral("Length:"), m_length);

    textbox(QStringLiteral("keyof"), 10, QStringLiteral("Key:"), true);
    textbox(QStringLiteral("style"), 25, QStringLiteral("Style:"), true);
    textbox(QStringLiteral("tempo"), 25, QStringLiteral("Tempo:"), true);
    textbox(QStringLiteral("leadvox"), 25, QStringLiteral("Lead Vocals:"), true);
    textbox(QStringLiteral("soloist"), 25, QStringLiteral("Featured Soloist:"), true);

    auto checkbox = [&](const QString& field, const QString& caption) {
        auto* box = new chkgkbase(page);
        box->setObjectName(QStringLiteral("chk") + field);
        box->setText(caption);
        box->setcontrolsource(kSongs + QLatin1Char('.') + field);
        // Check boxes carry their own caption, so they start in the second column and span into
        // the stretching third one.
        grid->addWidget(box, row++, 1, 1, 2);
        return box;
    };
    checkbox(QStringLiteral("isactive"), QStringLiteral("Song is Active"));
    checkbox(QStringLiteral("pagebr_flg"), QStringLiteral("Insert Page Break After Song"));
    checkbox(QStringLiteral("place_flg"), QStringLiteral("Song is a Placeholder"))
        ->setToolTip(QString::fromLatin1(kPlaceholderTooltip));
    checkbox(QStringLiteral("fave_flg"), QStringLiteral("Add to Favorites"));
    grid->setColumnStretch(2, 1);
    // By now row is the first free row below the last check box; giving it the stretch keeps the
    // fields together at the top.
    grid->setRowStretch(row, 1);
}

// Builds one editor page with its print buttons. The page has no parent yet; addTab in the
// constructor gives it one.
QWidget* frmsongdetails::buildtextpage(SongText text, const QString& label, const QString& field)
{
    auto* page = new paggkbase;
    page->setObjectName(QStringLiteral("pag") + field);
    auto* caption = new lblgkbase(page);
    caption->setText(label);
    auto* editor = new edtgkbase(page);
    editor->setObjectName(QStringLiteral("edt") + field);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves to the next control instead of typing a tab character, so the keyboard can leave
    // the editor. Tabs already in a text are still shown, at the stops set in formcreated.
    editor->setTabChangesFocus(true);
    editor->setcontrolsource(kSongs + QLatin1Char('.') + field);
    caption->setBuddy(editor);
    editor->setAccessibleName(label);
    m_editors[textindex(text)] = editor;

    auto* print = new cmdprint(page);
    print->setObjectName(QStringLiteral("cmdPrint"));
    print->setclick([this, text] { printtext(text, 1); });
    auto* pdf = new cmdpdf(page);
    pdf->setObjectName(QStringLiteral("cmdPDF"));
    pdf->setclick([this, text] { printtext(text, 3); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(pdf);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(caption);
    layout->addWidget(editor, 1);
    layout->addLayout(buttons);
    return page;
}

// Lists the acts as name and key. A tmpAct cursor with visible rows is taken as it stands, in its
// own order; when it is absent or empty, the list is built from tblAct with "All Acts" under key 0
// in front.
QList<ComboEntry> frmsongdetails::actentries() const
{
    Workspace& ws = dataworkspace();
    QList<ComboEntry> entries;
    // The caller's act list, as its own drop-downs show it.
    if (Cursor* list = ws.cursor(QStringLiteral("tmpAct"))) {
        for (int i = 0; i < list->visibleCount(); ++i) {
            const RowRef r = list->visibleRow(i);
            entries.append({r.value("act_nme").toString(), r.value("act_pk").toLongLong()});
        }
        if (!entries.isEmpty())
            return entries;
    }
    entries.append({QStringLiteral("All Acts"), qint64(0)});
    QList<ComboEntry> acts;
    if (Cursor* table = ws.cursor(QStringLiteral("tblAct"))) {
        for (int i = 0; i < table->visibleCount(); ++i) {
            const RowRef r = table->visibleRow(i);
            acts.append({r.value("act_nme").toString(), r.value("act_pk").toLongLong()});
        }
    }
    // Acts with equal names keep their table order. The comparison goes by character code, so
    // "Zebra" comes before "abba".
    std::stable_sort(acts.begin(), acts.end(),
                     [](const ComboEntry& a, const ComboEntry& b) { return a.text < b.text; });
    return entries + acts;
}

void frmsongdetails::formcreated()
{
    frmgkbase::formcreated();
    // The editors keep chord and tab columns in line: the system's fixed-pitch font, at the
    // size of the window's font.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSizeF(uifont().pointSizeF());
    for (edtgkbase* e : m_editors) {
        e->setFont(fixed);
        // A stop every eight spaces: with a space 7.5 pixels wide, that is every 60 pixels. The
        // width comes from the font just set, so it must be worked out after it.
        e->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')) * 8);
    }
    // The act box sizes itself to its entries, so they are read before the window takes its size
    // hint, and before refreshform shows the song's act.
    m_act->requery();
    resize(sizeHint().expandedTo(QSize(560, 500)));
    m_pages->setCurrentIndex(GeneralPage);
    refreshform();
    m_title->setFocus(Qt::OtherFocusReason);
}

Cursor* frmsongdetails::songs() const
{
    return dataworkspace().cursor(kSongs);
}

edtgkbase* frmsongdetails::editor(SongText text) const
{
    return m_editors[textindex(text)];
}

// An appended row counts as pending even when nothing was typed, so leaving a new song brings up
// the question. Without a cursor or a current row there is nothing to ask about.
bool frmsongdetails::songpending() const
{
    Cursor* c = songs();
    if (!c || c->eof())
        return false;
    return AnythingHasChanged(dataworkspace(), kSongs) || c->isAdded();
}

void frmsongdetails::discardsong()
{
    if (Cursor* c = songs(); c && !c->eof())
        c->revertRow();
}

// Reads the title from the buffer, not from the box. A title of blanks alone fails, but trimming
// serves only the test and the stored text keeps its spaces. A missing cursor or row fails with
// the same message.
bool frmsongdetails::validatedata()
{
    Cursor* c = songs();
    if (c && !c->eof() && !c->value("songtitle").toString().trimmed().isEmpty())
        return true;
    messagebox(QString::fromLatin1(kSongTitleRequiredText), QString::fromLatin1(kSongTitleRequiredTitle),
               MsgIcon::Information);
    m_title->setFocus(Qt::OtherFocusReason);
    return false;
}

bool frmsongdetails::dosave()
{
    if (!validatedata())
        return false;
    Workspace& ws = dataworkspace();
    const QString selected = ws.selectedAlias();
    // The current row only; a change another user made meanwhile is settled by the store's
    // conflict handling, with the user, never written over unasked.
    const bool saved = zorvupdate(ws, 0, false, kSongs);
    if (!selected.isEmpty())
        ws.select(selected);
    // Refreshed after success and failure alike, and before the message, so the controls show the
    // row as the save attempt left it.
    refreshform();
    if (!saved) {
        messagebox(QString::fromLatin1(kSongSaveFailedText), QString::fromLatin1(kSongSaveFailedTitle),
                   MsgIcon::Exclamation);
        return false;
    }
    return true;
}

void frmsongdetails::save()
{
    if (dosave())
        m_changesmade = true;
}

void frmsongdetails::ok()
{
    if (!dosave())
        return;
    m_changesmade = true;
    accept();
}

// Decides whether the window may leave the current song: true when nothing is pending, when the
// save succeeded or when the edits were thrown away. Any answer other than Yes or No counts as
// staying.
bool frmsongdetails::settlechanges(const QString& question)
{
    if (!songpending())
        return true;
    switch (messagebox(question, QString::fromLatin1(kSaveChangesTitle), MsgIcon::Question, MsgButtons::YesNoCancel)) {
    case MsgResult::Yes: return dosave();
    case MsgResult::No: discardsong(); return true;
    default: return false;
    }
}

void frmsongdetails::cancel()
{
    if (!settlechanges(QString::fromLatin1(kSaveChangesText)))
        return;
    // Calls the base class by name, since the virtual reject is routed to cancel and would ask
    // again. QDialog::reject still ends in the virtual done, which releases the pages.
    QDialog::reject();
}

void frmsongdetails::reject()
{
    cancel();
}

// Replaces QDialog's own handling, which would call the virtual reject and so bring up the save
// question.
void frmsongdetails::closeEvent(QCloseEvent* event)
{
    // The close box asks nothing and saves nothing: what was not saved is discarded.
    discardsong();
    event->accept();
    QDialog::reject();
}

// Both accept and QDialog::reject arrive here, so this one place releases the pages however the
// window is closed. The flag keeps a second call, or the destructor, from releasing them again.
void frmsongdetails::done(int result)
{
    if (!m_released) {
        m_released = true;
        m_files->release();
        m_sets->release();
    }
    frmgkbase::done(result);
}

bool frmsongdetails::beforemove()
{
    return settlechanges(QString::fromLatin1(kSaveChangesFirstText));
}

void frmsongdetails::aftermove()
{
    // The files and setlists pages are activated only when entered. Going back to the first page
    // means that the next visit activates them again, for the new song.
    m_pages->setCurrentIndex(GeneralPage);
    refreshform();
    m_title->setFocus(Qt::OtherFocusReason);
}

// The other pages need nothing here, since their controls are bound to the song row and follow
// refreshform.
void frmsongdetails::pageentered(int index)
{
    if (index == FilesPage)
        m_files->activate();
    else if (index == SetsPage)
        m_sets->activate();
}

void frmsongdetails::printtext(SongText text, int output)
{
    Cursor* c = songs();
    // The key stays 0 without a current song, and also for an appended song that is not stored
    // yet, whatever its pksongid holds.
    const qint64 key = c && !c->eof() && !c->isAdded() ? c->value("pksongid").toLongLong() : 0;
    printsongtext(dataworkspace(), key, text, output);
}

void registerSongDetailsWindow()
{
    // The arguments are ignored: the song to show is given by where the caller's tblSongs cursor
    // stands, so it must be positioned before the window is opened.
    registerWindow(QString::fromLatin1(kSongDetailsName), [](QWidget* parent, const QVariantList&) -> QWidget* {
        return new frmsongdetails(parent);
    });
}

} // namespace gw
