#include "setlists/frmfindset.h"

#include "core/globals.h"
#include "libs/genbuttons.h"
#include "libs/gengrid.h"
#include "libs/uifont.h"
#include "shell/inimgr.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace gw {

namespace {

const QString kList = QString::fromLatin1(kFindSetList);
const QString kSetlists = QStringLiteral("tblSetlists");

// The sort choices, by position from 1: the entry and the order it gives the list.
struct SortChoice {
    const char* entry;
    const char* tag;
    bool descending;
};
constexpr SortChoice kSorts[] = {
    {"Date (Descending)", "dcreated", true},
    {"Date (Ascending)", "dcreated", false},
    {"Setlist Description", "setdesc", false},
};
constexpr int kSortCount = int(std::size(kSorts));

int storedsort()
{
    const IniMgr* ini = oini();
    if (!ini)
        return 1;
    bool ok = false;
    const int position = ini->GetValue(QString::fromLatin1(kFindSetSection), QString::fromLatin1(kFindSetSortKey))
                             .trimmed()
                             .toInt(&ok);
    return ok && position >= 1 && position <= kSortCount ? position : 1;
}

// Puts tblSetlists on the set list with the key; false when the table holds no such row.
bool positionsetlist(Workspace& ws, qint64 id)
{
    Cursor* c = ws.cursor(kSetlists);
    if (!c)
        return false;
    const auto same = [id](const RowRef& row) { return row.value(QStringLiteral("pksetid")).toLongLong() == id; };
    if (c->locate(same))
        return true;
    // Stored by another window or user after the table was read here.
    c->refresh();
    return c->locate(same);
}

} // namespace

frmfindset::frmfindset(QWidget* parent, Workspace* workspace) : frmgkbase(parent)
{
    if (workspace)
        setdataworkspace(*workspace);
    setObjectName(QStringLiteral("frmfindset"));
    setWindowTitle(QString::fromLatin1(kFindSetCaption));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The committed set lists (of the chosen act), newest first, on the first one.
    Workspace& ws = dataworkspace();
    m_ws = &ws;
    usetable(ws, kSetlists);
    safeselect(ws, QStringLiteral("findset_setlists"), {{QStringLiteral("act"), g().gnActPK}}, kList);
    if (Cursor* c = ws.cursor(kList)) {
        c->addTag(QStringLiteral("dcreated"), {QStringLiteral("dcreated")});
        c->addTag(QStringLiteral("setdesc"), {QStringLiteral("setdesc")});
        c->setOrder(QStringLiteral("dcreated"), true);
        c->first();
    }

    m_sort = new cbogkbase;
    m_sort->setObjectName(QStringLiteral("cboSort"));
    for (int i = 0; i < kSortCount; ++i)
        m_sort->addItem(QString::fromLatin1(kSorts[i].entry), i + 1);
    auto* sortLabel = new lblgkbase;
    sortLabel->setObjectName(QStringLiteral("lblSort"));
    sortLabel->setText(QStringLiteral("&Sort By:"));
    sortLabel->setBuddy(m_sort);
    // A combo box speaks its entry; its name is its label's.
    m_sort->setAccessibleName(QStringLiteral("Sort By:"));

    m_grid = new gengrid;
    m_grid->setObjectName(QStringLiteral("Gengrid1"));
    m_grid->setAccessibleName(QStringLiteral("Setlists"));
    m_grid->setcheaderstr(QStringLiteral("Date,Description,Act"));
    m_grid->setcctrlsourcestr(QStringLiteral("dcreated,setdesc,act_nme"));
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setdblclick([this] { choose(); });
    m_grid->installEventFilter(this);
    // Tab leaves the list rather than walking its cells.
    m_grid->setTabKeyNavigation(false);

    m_cancel = new cmdcancel;
    m_cancel->setObjectName(QStringLiteral("Cmdcancel1"));
    m_cancel->setclick([this] { reject(); });
    // Tab passes it by; a click or Esc still reaches it.
    m_cancel->setFocusPolicy(Qt::ClickFocus);
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);

    auto* top = new QHBoxLayout;
    top->addWidget(sortLabel);
    top->addWidget(m_sort);
    top->addStretch(1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // Bound once the grid stands in the window, whose workspace it reads.
    m_grid->setrecordsource(kList);

    // The remembered sort choice.
    const int position = storedsort();
    m_sort->setCurrentIndex(position - 1);
    applysort(position);
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int index) { applysort(index + 1); });
    m_grid->setFocus(Qt::OtherFocusReason);
}

frmfindset::~frmfindset()
{
    release();
}

void frmfindset::formcreated()
{
    // Room for a date, a long description and an act name in the window's font.
    applyuifont(this);
    m_grid->setgrid();
    // Wide enough for the fitted columns, as far as the screen allows.
    int width = m_grid->horizontalHeader()->length() + 2 * m_grid->frameWidth()
                + m_grid->verticalScrollBar()->sizeHint().width();
    if (const QLayout* l = layout())
        width += l->contentsMargins().left() + l->contentsMargins().right();
    if (const QScreen* s = screen())
        width = qMin(width, s->availableGeometry().width() * 9 / 10);
    resize(sizeHint().expandedTo(QSize(qMax(560, width), 380)));
    frmgkbase::formcreated();
    refreshform();
    m_grid->setFocus(Qt::OtherFocusReason);
}

int frmfindset::sortposition() const
{
    return m_sort->currentIndex() + 1;
}

void frmfindset::setsortposition(int position)
{
    if (position < 1 || position > kSortCount)
        position = 1;
    if (m_sort->currentIndex() == position - 1)
        applysort(position);
    else
        m_sort->setCurrentIndex(position - 1);  // applies it
}

void frmfindset::applysort(int position)
{
    Cursor* c = m_ws ? m_ws->cursor(kList) : nullptr;
    if (!c)
        return;
    const SortChoice& sort = kSorts[qBound(1, position, kSortCount) - 1];
    c->setOrder(QString::fromLatin1(sort.tag), sort.descending);
    c->first();
    m_grid->refresh();
}

void frmfindset::choose()
{
    Cursor* list = m_ws ? m_ws->cursor(kList) : nullptr;
    if (!list || list->eof())
        return;
    const qint64 id = list->value(QStringLiteral("pksetid")).toLongLong();
    if (!positionsetlist(*m_ws, id)) {
        // Deleted since the list was read: the list shows what is stored now.
        const int position = sortposition();
        safeselect(*m_ws, QStringLiteral("findset_setlists"), {{QStringLiteral("act"), g().gnActPK}}, kList);
        applysort(position);
        m_grid->setgrid();
        return;
    }
    m_plChosen = true;
    m_chosenid = id;
    accept();
}

bool frmfindset::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter chooses the current row; with no row it does nothing at all.
            choose();
            return true;
        }
    }
    return frmgkbase::eventFilter(watched, event);
}

void frmfindset::done(int result)
{
    release();
    frmgkbase::done(result);
}

void frmfindset::release()
{
    if (m_released)
        return;
    m_released = true;
    if (IniMgr* ini = oini())
        ini->SetValue(QString::fromLatin1(kFindSetSection), QString::fromLatin1(kFindSetSortKey),
                      QString::number(sortposition()));
    if (m_ws && m_ws->isOpen(kList)) {
        const QString selected = m_ws->selectedAlias();
        m_ws->close(kList);
        if (selected.compare(kList, Qt::CaseInsensitive) != 0)
            m_ws->select(selected);
    }
}

} // namespace gw
