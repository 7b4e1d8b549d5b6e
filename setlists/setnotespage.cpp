/*
 * Binds two fields of the displayed set list's row to controls and builds, prints or reverts its
 * notes. The row sits in tblSetlists, a cursor of the window's workspace, so an edit or undo first
 * has positionset move it to the displayed set list. Activate refills the running order through
 * the window, and importnotes reads that order from the window's mover to know which songs to
 * gather. The gathered text stays a pending change in the row until the window saves it, whereas
 * printnotes runs its own query.
 */
#include "setlists/setnotespage.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/gigkit.h"
#include "reports/cntprint.h"
#include "reports/cursordataset.h"
#include "setlists/frmsetlist.h"
#include "setlists/gkmover.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

namespace gw {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");
const QString kPrintAlias = QStringLiteral("tmpPrint");

} // namespace

QString gathersongnotes(const QString& current, const QList<SongNotes>& songs)
{
    QString text = current.trimmed();
    if (!text.isEmpty())
        text += kLineBreak + kLineBreak;
    for (const SongNotes& song : songs) {
        const QString notes = song.notes.trimmed();
        // A placeholder is skipped even when it has notes, and a song whose notes are only blanks
        // leaves no title or hyphens behind.
        if (song.placeholder || notes.isEmpty())
            continue;
        // The break goes in front of a block, never after it. With empty current notes and songs A
        // "x", B blank and C "y", the text starts directly with A's title, and one empty line
        // parts "x" from C's title.
        if (!text.isEmpty())
            text += kLineBreak + kLineBreak;
        text += song.title.trimmed() + kLineBreak + QString(30, QLatin1Char('-')) + kLineBreak + notes;
    }
    return text;
}

SetNotesPage* SetNotesPage::add(frmsetlist* window, pgfgen* pages)
{
    auto* page = pages->addpage<SetNotesPage>(QStringLiteral("Additional Setlist Info"));
    // Until this line m_window is null, which is why the methods that use it test it first.
    page->m_window = window;
    page->setObjectName(QStringLiteral("Pggen3"));
    page->setcalias(QStringLiteral("tblSetlists"));
    page->setledittab(true);
    page->build();
    return page;
}

void SetNotesPage::build()
{
    m_favourite = new chkgkbase;
    m_favourite->setObjectName(QStringLiteral("chkFave_flg"));
    m_favourite->setText(QStringLiteral("Add to Favorite Setlists"));

    m_notes = new edtgkbase;
    m_notes->setObjectName(QStringLiteral("edtSet_txt"));
    auto* label = new lblgkbase;
    label->setText(QStringLiteral("Setlist Notes:"));
    label->setBuddy(m_notes);
    m_notes->setAccessibleName(QStringLiteral("Setlist Notes:"));

    auto* import = new cmdbase;
    import->setObjectName(QStringLiteral("cmdImportNotes"));
    import->setText(QStringLiteral("Import Notes from Songs"));
    import->setclick([this] { importnotes(); });

    auto* print = new cmdprint;
    print->setObjectName(QStringLiteral("Cmdprint1"));
    print->setToolTip(QStringLiteral("Print the displayed Setlist"));
    print->setclick([this] { printnotes(); });
    auto* save = new cmdsave;
    save->setObjectName(QStringLiteral("Cmdsave1"));
    save->setToolTip(QStringLiteral("Save the displayed Setlist"));
    save->setclick([this] {
        if (m_window)
            m_window->dosave();
    });
    auto* undobutton = new cmdundo;
    undobutton->setObjectName(QStringLiteral("Cmdundo1"));
    undobutton->setToolTip(QStringLiteral("Discard any un-saved changes"));
    undobutton->setclick([this] { undo(); });

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addStretch(1);
    top->addWidget(m_favourite);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(import);
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(save);
    buttons->addWidget(undobutton);

    // The controls were made without a parent. Adding the inner layouts to this one, which is
    // installed on the page, makes the page their owner.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_notes, 1);
    layout->addLayout(buttons);

    m_favourite->setcontrolsource(QStringLiteral("tblsetlists.fave_flg"));
    m_notes->setcontrolsource(QStringLiteral("tblsetlists.set_txt"));
}

bool SetNotesPage::positionset()
{
    return m_window && m_window->positiondisplayedset();
}

void SetNotesPage::Activate()
{
    // Only arriving from another page moves the row and reloads the order. Activating page 3 again
    // goes straight to the base class and leaves the row where it stands.
    if (m_window && m_window->nactivepage() != 3) {
        positionset();
        // The notes import and the page's Save work on the running order of the set list shown.
        m_window->getsetsongs();
        m_window->setnactivepage(3);
    }
    pggen::Activate();
}

// Works on the order on the screen, which may differ from the stored one. Without a window, a
// displayed set list or either cursor it returns with nothing changed.
void SetNotesPage::importnotes()
{
    if (!m_window || !positionset())
        return;
    Workspace& ws = m_window->workspace();
    Cursor* sets = ws.cursor(QStringLiteral("tblSetlists"));
    Cursor* songs = ws.cursor(QStringLiteral("tblSongs"));
    if (!sets || !songs)
        return;
    // The songs of the running order on the screen, in its order; one pass over the library.
    const moverlist::lstbase* order = m_window->mover()->lstDestination();
    // Column 2 of a mover row holds the song key. The list keeps order and repeats, so a song that
    // is played twice contributes its notes twice.
    QList<qint64> keys;
    for (int r = 0; r < order->rowcount(); ++r)
        keys << order->value(r, 2).toLongLong();
    // The map doubles as the set of wanted keys: -1 marks a song not met yet, and repeated keys
    // share one entry.
    QHash<qint64, int> found;  // song key -> visible row of tblSongs
    for (qint64 key : keys)
        found.insert(key, -1);
    for (int i = 0, n = songs->visibleCount(); i < n; ++i) {
        auto it = found.find(songs->visibleRow(i).value("pksongid").toLongLong());
        // The first visible row with a key wins. A song that is not among the visible rows keeps
        // -1 and is left out below.
        if (it != found.end() && it.value() < 0)
            it.value() = i;
    }
    QList<SongNotes> blocks;
    for (qint64 key : keys) {
        const int row = found.value(key, -1);
        if (row < 0)
            continue;  // no such song
        const RowRef song = songs->visibleRow(row);
        blocks.append({song.value("songtitle").toString(), song.value("notes").toString(),
                       song.value("place_flg").toBool()});
    }
    const QString current = sets->value(QStringLiteral("set_txt")).toString();
    const QString gathered = gathersongnotes(current, blocks);
    // Writing only a different text keeps an unchanged one from being set on the row again.
    if (gathered != current)
        sets->setValue(QStringLiteral("set_txt"), gathered);
    refreshpage();
}

void SetNotesPage::printnotes()
{
    if (!m_window)
        return;
    Workspace& ws = m_window->workspace();
    // The stored set list: notes not saved yet are not printed.
    if (!safeselect(ws, QStringLiteral("setnotes_print"), {{QStringLiteral("set"), m_window->displayedsetid()}},
                    kPrintAlias))
        return;
    if (Cursor* rows = ws.cursor(kPrintAlias)) {
        // The report works on data by pointer, and data on the cursor, so both objects live in
        // this inner block: they are gone before the cursor is closed, and out goes before data.
        rpt::CursorDataSet data(*rows);
        cntprint out;
        out.setLemail(false);
        out.setEntry(cntprint::Preview);
        out.setCreportfile(QDir(g().reptpath).filePath(QStringLiteral("rptlyrics")));
        out.setDataSet(&data);
        out.processreport();
    }
    ws.close(kPrintAlias);
}

void SetNotesPage::undo()
{
    // revertRow acts on the current row, so positionset has to succeed first. The form is
    // refreshed even when there was nothing to revert.
    if (Cursor* sets = m_window ? m_window->workspace().cursor(QStringLiteral("tblSetlists")) : nullptr;
        sets && positionset())
        sets->revertRow();
    if (m_window)
        m_window->refreshform();
}

} // namespace gw
