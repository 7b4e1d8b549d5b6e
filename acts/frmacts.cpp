#include "acts/frmacts.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "libs/formrows.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "libs/uifont.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include <functional>

namespace gw {

namespace {

const QString kAlias = QStringLiteral("tblAct");

// The list page: entering it re-reads the current act as every browse page does, then lays the
// list out afresh; a new act goes straight to the details page.
class ActsListPage : public pggen {
public:
    std::function<void()> afteractivate;
    std::function<void()> afternew;

    void Activate() override
    {
        pggen::Activate();
        if (afteractivate)
            afteractivate();
    }

    void donew() override
    {
        pggen::donew();
        if (afternew)
            afternew();
    }
};

} // namespace

frmacts::frmacts(QWidget* parent) : frmgkbase(parent)
{
    setObjectName(QStringLiteral("frmacts"));
    setWindowTitle(QString::fromLatin1(kActsCaption));

    // The caller's tblAct (opened when it is not open yet), buffered until the window closes,
    // ordered by name, on the first act.
    Workspace& ws = dataworkspace();
    m_ws = &ws;
    m_opened = usetable(ws, kAlias);
    if (m_opened) {
        setbuff(ws, 5, kAlias);
        if (Cursor* c = ws.cursor(kAlias)) {
            c->setOrder(QStringLiteral("act_nme"));
            c->first();
        }
    }

    m_pages = new pgfgen;
    m_pages->setObjectName(QStringLiteral("Pgfgen1"));
    buildlistpage();
    builddetailspage();

    m_exit = new cmdexit;
    m_exit->setObjectName(QStringLiteral("Cmdexit1"));

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(bottom);

    // Bound once the controls stand in the window, whose workspace they read.
    m_grid->setrecordsource(kAlias);
    m_name->setcontrolsource(QStringLiteral("tblact.act_nme"));
    m_layout->setcontrolsource(QStringLiteral("tblact.rpt_nme"));
    if (Cursor* c = ws.cursor(kAlias)) {
        const int field = c->fieldIndex(QStringLiteral("act_nme"));
        if (field >= 0 && c->fields()[field].width > 0)
            m_name->setMaxLength(c->fields()[field].width);
    }
}

frmacts::~frmacts()
{
    releasetable();
}

void frmacts::buildlistpage()
{
    auto* page = m_pages->addpage<ActsListPage>(QStringLiteral("Acts List"));
    page->setObjectName(QStringLiteral("Page1"));
    page->setcalias(kAlias);

    m_grid = new gengrid;
    m_grid->setObjectName(QStringLiteral("Gengrid1"));
    m_grid->setcolumncount(1);
    m_grid->setcsep(QStringLiteral("/"));
    m_grid->setcheaderstr(QStringLiteral("Name of Act"));
    m_grid->setcctrlsourcestr(QStringLiteral("tblAct.act_nme"));
    auto* add = new cmdadd;
    add->setObjectName(QStringLiteral("Cmdadd1"));
    m_delete = new cmddelete;
    m_delete->setObjectName(QStringLiteral("CMDDELETE1"));
    m_delete->setclick([this] { deleteact(); });

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(page);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    page->afteractivate = [this] { m_grid->setgrid(); };
    page->afternew = [this] {
        if (m_pages->activatepage(1))
            m_name->setFocus(Qt::OtherFocusReason);
    };
}

void frmacts::builddetailspage()
{
    auto* page = m_pages->addpage(QStringLiteral("Act Details"));
    page->setObjectName(QStringLiteral("Page2"));
    page->setcalias(kAlias);
    page->setledittab(true);

    m_name = new txtgkbase;
    m_name->setObjectName(QStringLiteral("txtact_nme"));
    m_layout = new txtgkbase;
    m_layout->setObjectName(QStringLiteral("Txtrpt_nme"));
    m_layout->setReadOnly(true);
    auto* choose = new cmdbase;
    choose->setObjectName(QStringLiteral("Cmdbase1"));
    choose->setText(QStringLiteral("..."));
    choose->setToolTip(QString::fromLatin1(kChooseLayoutTitle));
    choose->setclick([this] { chooselayout(); });
    auto* save = new cmdsave;
    save->setObjectName(QStringLiteral("CMDSAVE1"));
    auto* undo = new cmdundo;
    undo->setObjectName(QStringLiteral("Cmdundo1"));

    auto* fields = new formrows;
    fields->addfield(QStringLiteral("Name of Act:"), m_name);
    fields->addfield(QStringLiteral("Setlist Layout to Use:"), m_layout, {choose});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addWidget(undo);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fields);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void frmacts::formcreated()
{
    // The designed size: room for a list of acts and for the longest caption in the window's font.
    applyuifont(this);
    resize(sizeHint().expandedTo(QSize(480, 320)));
    frmgkbase::formcreated();
    refreshform();
}

void frmacts::showEvent(QShowEvent* event)
{
    frmgkbase::showEvent(event);
    // Without its table there is nothing to manage; usetable has told the user why.
    if (!m_opened)
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void frmacts::deleteact()
{
    Cursor* c = m_ws ? m_ws->cursor(kAlias) : nullptr;
    if (!c || c->eof())
        return;
    // No is the default: Enter on a warning that deletes set lists and songs keeps them.
    if (messagebox(QString::fromLatin1(kActDeleteWarning), QString::fromLatin1(kConfirmDeletionTitle),
                   MsgIcon::Exclamation, MsgButtons::YesNo, 2)
        != MsgResult::Yes)
        return;
    // The page's delete asks its own question; the database's delete rules take the act's set
    // lists and songs with it.
    m_delete->classclick();
    // The caller resets its act selection whatever came of it.
    m_plDeleted = true;
}

void frmacts::chooselayout()
{
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QString::fromLatin1(kChooseLayoutTitle);
    request.label = QStringLiteral("Filename:");
    request.caption = QStringLiteral("Save");
    const QString reports = g().reptpath;
    request.directory = !reports.isEmpty() && QDir(reports).exists() ? reports : QDir::currentPath();
    request.filters = {QStringLiteral("Report layouts (*.gwr)")};
    const QString chosen = dialogs().file(request);
    if (chosen.isEmpty())
        return;
    const QFileInfo file(chosen);
    if (!file.isFile())
        return;
    Cursor* c = m_ws ? m_ws->cursor(kAlias) : nullptr;
    if (!c || c->eof())
        return;
    // Only the name is kept: set lists of the act are output with the layout of that name in the
    // reports folder.
    const QString name = file.completeBaseName();
    const int field = c->fieldIndex(QStringLiteral("rpt_nme"));
    const int width = field >= 0 ? c->fields()[field].width : 0;
    if (width > 0 && name.size() > width) {
        // A shortened name would name another layout, or none.
        messagebox(QStringLiteral("The name of this layout is too long. A layout name can have at most %1 characters.")
                       .arg(width),
                   QStringLiteral("Setlist Layout"), MsgIcon::Exclamation);
        return;
    }
    c->setValue(QStringLiteral("rpt_nme"), name);
    refreshform();
}

void frmacts::done(int result)
{
    releasetable();
    frmgkbase::done(result);
}

void frmacts::releasetable()
{
    if (m_released)
        return;
    m_released = true;
    // Unbuffering discards whatever was not saved.
    if (m_opened && m_ws && m_ws->isOpen(kAlias))
        setbuff(*m_ws, 1, kAlias);
}

} // namespace gw
