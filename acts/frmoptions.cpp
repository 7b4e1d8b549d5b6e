/*
 * Loads three option lists from the globals and writes the choices back on OK. The constructor
 * notes the stored layout names and gives both layout lists the files of the reports folder, where
 * layoutentry finds the row of the stored name. saveoptions later works from the current rows,
 * falls back on the noted names where no row is chosen, and updates the globals and the settings
 * file before it closes the dialog. Cancel goes straight to reject, so nothing is written before
 * OK.
 */
#include "acts/frmoptions.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "reports/layout.h"
#include "shell/inimgr.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace gw {

namespace {

// A letter's position here is its row in the list, so the order must follow songdisplayentries,
// whose texts begin with these letters: B is at 2, as is "Both Active & Inactive Songs".
const QString kLetters = QStringLiteral("AIB");

QString layoutSuffix()
{
    return QLatin1Char('.') + QLatin1String(rpt::kLayoutExtension);
}

// The stored name as a layout file name: its file part, the layout extension in place of any.
QString asfilename(const QString& stored)
{
    const QFileInfo info(stored.trimmed());
    QString base = info.fileName();
    // suffix() leaves out the dot, hence the + 1: "lists/Duo.old" gives the file name "Duo.old",
    // loses four characters and becomes "Duo" before the layout extension is added.
    if (!info.suffix().isEmpty())
        base.chop(info.suffix().size() + 1);
    return base.isEmpty() ? QString() : base + layoutSuffix();
}

// A drop-down list and its label, the label made first so that it is drawn before its list.
cbogkbase* labelled(const char* text, const QString& name, lblgkbase** label)
{
    *label = new lblgkbase;
    (*label)->setText(QString::fromLatin1(text));
    auto* list = new cbogkbase;
    list->setObjectName(name);
    (*label)->setBuddy(list);
    list->setAccessibleName((*label)->text());
    return list;
}

void filllayouts(cbogkbase* list, const QStringList& files, const QString& stored)
{
    QList<ComboEntry> entries;
    for (const QString& f : files)
        entries.append({f, f});
    // The lambda holds its own copy of the entries, so it does not depend on this local list.
    list->setrowsource([entries] { return entries; });
    list->setCurrentIndex(layoutentry(files, stored));
    // A layout not in the folder: the list says which one stays in use.
    if (list->currentIndex() < 0 && !stored.trimmed().isEmpty())
        list->setPlaceholderText(QStringLiteral("%1 (not in the reports folder)").arg(stored.trimmed()));
}

} // namespace

QStringList songdisplayentries()
{
    return {QStringLiteral("Active Songs"), QStringLiteral("Inactive Songs"),
            QStringLiteral("Both Active & Inactive Songs")};
}

int songdisplayentry(const QString& stored)
{
    // Without the length test a longer value such as "IB" would be found at 1 and pass for "I".
    const int at = stored.size() == 1 ? kLetters.indexOf(stored) : -1;
    return at < 0 ? 0 : at;
}

QStringList layoutfiles(const QString& folder)
{
    // QDir takes an empty path as the current directory, whose files would otherwise be offered as
    // layouts.
    if (folder.trimmed().isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*") + layoutSuffix()});
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    QStringList files;
    for (const QString& entry : dir.entryList())
        if (entry.endsWith(layoutSuffix(), Qt::CaseInsensitive))
            files << entry;
    return files;
}

int layoutentry(const QStringList& files, const QString& stored)
{
    const QString wanted = asfilename(stored);
    if (wanted.isEmpty())
        return -1;
    // The exact pass comes first for folders that hold names differing only in case: with both
    // "DUO" and "Duo" present, a stored "Duo" must not select "DUO" just because it is listed
    // earlier.
    const int exact = files.indexOf(wanted);
    if (exact >= 0)
        return exact;
    for (int i = 0; i < files.size(); ++i)
        if (files.at(i).compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

frmoptions::frmoptions(QWidget* parent) : frmgkbase(parent)
{
    setObjectName(QStringLiteral("frmoptions"));
    setWindowTitle(QString::fromLatin1(kOptionsCaption));
    const Globals& gl = g();
    m_storedSetForm = gl.gcsetlistform;
    m_storedSongForm = gl.gcsongform;

    cboSongDisplay = labelled(kSongDisplayLabel, QStringLiteral("cboSongDisplay"), &lblSongDisplay);
    cboSetForm = labelled(kSetFormLabel, QStringLiteral("cboSetForm"), &lblSetForm);
    cboSongForm = labelled(kSongFormLabel, QStringLiteral("cboSongForm"), &lblSongForm);

    // The reports folder is listed once for both lists.
    const QStringList files = layoutfiles(gl.reptpath);
    filllayouts(cboSetForm, files, m_storedSetForm);
    filllayouts(cboSongForm, files, m_storedSongForm);
    QList<ComboEntry> shows;
    for (const QString& e : songdisplayentries())
        shows.append({e, QString(e.at(0))});
    cboSongDisplay->setrowsource([shows] { return shows; });
    cboSongDisplay->setCurrentIndex(songdisplayentry(gl.gcsongdisplay));

    Cmdok1 = new cmdok;
    Cmdok1->setObjectName(QStringLiteral("Cmdok1"));
    Cmdok1->setclick([this] { saveoptions(); });
    Cmdcancel1 = new cmdcancel;
    Cmdcancel1->setObjectName(QStringLiteral("Cmdcancel1"));
    Cmdcancel1->setclick([this] { reject(); });

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->setHorizontalSpacing(10);
    fields->addWidget(lblSongDisplay, 0, 0);
    fields->addWidget(cboSongDisplay, 0, 1);
    fields->addWidget(lblSetForm, 1, 0);
    fields->addWidget(cboSetForm, 1, 1);
    fields->addWidget(lblSongForm, 2, 0);
    fields->addWidget(cboSongForm, 2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cmdok1);
    buttons->addWidget(Cmdcancel1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(520);
}

QString frmoptions::layoutvalue(const cbogkbase* list, const QString& stored)
{
    // With no row chosen currentText would not give the stored name, and saving would lose it. A
    // chosen row returns the full file name, so a name stored without its extension gains one on
    // OK even if the user changed nothing.
    return list->currentIndex() >= 0 ? list->currentText() : stored;
}

void frmoptions::saveoptions()
{
    Globals& gl = g();
    IniMgr* ini = oini();
    const QString section = gl.gcsec;
    gl.gcsetlistform = layoutvalue(cboSetForm, m_storedSetForm);
    if (ini)
        ini->SetValue(section, QStringLiteral("SETLISTFORM"), gl.gcsetlistform);
    // No selection counts as the first entry, which also keeps the index valid for at() below.
    const int chosen = cboSongDisplay->currentIndex() < 0 ? 0 : cboSongDisplay->currentIndex();
    const QString letter = songdisplayentries().at(chosen).left(1);
    // This must run before gcsongdisplay is overwritten below, or the two could never differ. The
    // flag is only raised here, so a refresh already pending survives an unchanged choice.
    if (letter != gl.gcsongdisplay)
        gl.glrefreshsongs = true;
    gl.gcsongform = layoutvalue(cboSongForm, m_storedSongForm);
    if (ini)
        ini->SetValue(section, QStringLiteral("SONGFORM"), gl.gcsongform);
    gl.gcsongdisplay = letter;
    if (ini)
        ini->SetValue(section, QStringLiteral("SONGDISPLAY"), gl.gcsongdisplay);
    accept();
}

} // namespace gw
