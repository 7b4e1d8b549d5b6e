/*
 * Builds the window that turns up to four drop-down choices into a song filter, and registers it
 * for opening by name. The constructor makes one drop-down for each entry of kSongFilterFields and
 * keeps them in m_dropdowns in the same order, so an index means the same field in both; ok relies
 * on that to pair choice and field. m_filter carries the caller's filter in and the result out: ok
 * replaces it, cancel empties it, and reject goes through cancel.
 */
#include "songs/frmfiltersongs.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/windowregistry.h"
#include "libs/genbuttons.h"
#include "libs/uifont.h"
#include "songs/cbodistinctvalues.h"
#include "songs/chkfilter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace gw {

namespace {

QString captionof(SongField field)
{
    switch (field) {
    case SongField::Artist: return QStringLiteral("Artist:");
    case SongField::Album: return QStringLiteral("Album:");
    case SongField::Style: return QStringLiteral("Style:");
    case SongField::Tempo: return QStringLiteral("Tempo:");
    }
    return {};
}

} // namespace

frmfiltersongs::frmfiltersongs(QWidget* parent, const SongFilter& current) : frmgkbase(parent), m_filter(current)
{
    setObjectName(QStringLiteral("frmfiltersongs"));
    setWindowTitle(QString::fromLatin1(kFilterSongsCaption));

    auto* fields = new QGridLayout;
    for (SongField field : kSongFilterFields) {
        auto* box = new cbodistinctvalues(this);
        box->setObjectName(QStringLiteral("cbo") + songfieldname(field));
        // Wide enough for a typical value; a long one shows in full in the opened list.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(24);
        auto* label = new lblgkbase(this);
        label->setText(captionof(field));
        label->setBuddy(box);
        // A new QGridLayout already counts one row, so the first field lands in row 1 and the next
        // in row 2; the empty row 0 takes no height.
        const int row = fields->rowCount();
        fields->addWidget(label, row, 0);
        fields->addWidget(box, row, 1);
        m_dropdowns.append(box);
    }
    fields->setColumnStretch(1, 1);

    m_ok = new cmdok(this);
    m_ok->setObjectName(QStringLiteral("Cmdok1"));
    m_ok->setclick([this] { ok(); });
    m_cancel = new cmdcancel(this);
    m_cancel->setObjectName(QStringLiteral("Cmdcancel1"));
    m_cancel->setclick([this] { cancel(); });
    // Enter in a drop-down presses no button.
    for (cmdbase* b : {m_ok, m_cancel}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The lists are read now, in the caller's workspace, which the controls reach through the window.
    for (int i = 0; i < m_dropdowns.size(); ++i)
        m_dropdowns[i]->setctablefield(QStringLiteral("tblSongs.") + songfieldname(kSongFilterFields[size_t(i)]));
}

frmfiltersongs::~frmfiltersongs() = default;

cbodistinctvalues* frmfiltersongs::dropdown(SongField field) const
{
    // The enum value is used as the list index, so SongField must number its values in the order
    // of kSongFilterFields. An index outside the list gives null.
    return m_dropdowns.value(int(field));
}

void frmfiltersongs::formcreated()
{
    applyuifont(this);
    // The font is set before this, because the size hint is measured with it. The width is at
    // least 380; the height is whatever the hint asks for.
    resize(sizeHint().expandedTo(QSize(380, 0)));
    frmgkbase::formcreated();
    refreshform();
}

void frmfiltersongs::ok()
{
    // Gathered in a local filter, so m_filter keeps its value while the window stays open with
    // nothing chosen. Choosing only an artist and a tempo gives two criteria.
    SongFilter chosen;
    for (int i = 0; i < m_dropdowns.size(); ++i)
        if (m_dropdowns[i]->haschoice())
            chosen.set(kSongFilterFields[size_t(i)], m_dropdowns[i]->choice());
    if (chosen.isEmpty()) {
        messagebox(QString::fromLatin1(kNoFilterChosenText), QString::fromLatin1(kNoFilterChosenTitle),
                   MsgIcon::Exclamation);
        return;
    }
    m_filter = chosen;
    g().glrefreshsongs = true;
    accept();
}

void frmfiltersongs::cancel()
{
    m_filter.clear();
    g().glrefreshsongs = true;
    // Calls the base class by name: the virtual reject leads back to cancel and would recurse
    // without end.
    QDialog::reject();
}

void frmfiltersongs::reject()
{
    cancel();
}

void registerSongFilterWindow()
{
    registerWindow(QString::fromLatin1(kFilterWindowName), [](QWidget* parent, const QVariantList& args) -> QWidget* {
        // Without a first argument, value(0) is an invalid variant and converts to a
        // default-constructed filter.
        return new frmfiltersongs(parent, args.value(0).value<SongFilter>());
    });
}

} // namespace gw
