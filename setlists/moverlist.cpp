/*
 * Shows two lists over workspace cursors side by side, carries rows between them by button,
 * double-click or drag, and changes the order of the destination's rows. Init has to bind both
 * lists first; until then the moves find no cursor and do nothing. The list views turn mouse, key
 * and drag events into calls on their cntmover, which works on the cursors and emits what
 * happened. A drop comes back through the model's drop handler to dropon and from there to
 * moveitems, which a derived mover can replace. Where cursor signals are blocked during a change,
 * a reload must follow, or the list goes on showing the old rows.
 */
#include "setlists/moverlist.h"

#include "libs/workspaceof.h"
#include "setlists/moverpointers.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace gw::moverlist {

namespace {

// Also the mark of an order made here: emptylist compares a cursor's order with this name to
// decide whether it can rebuild that order itself.
constexpr auto kSortTag = "movercolumn1";

// Draws each row with its handle (a small raised box with grip lines) to the left of the text.
class HandleDelegate : public QStyledItemDelegate {
public:
    explicit HandleDelegate(lstbase* list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        if (m_list->lmoverbars())
            s.rwidth() += lstbase::handlewidth();
        // The minimum height holds with the handles switched off too, so rows do not change height
        // with the flag unless the handle was what made them taller.
        return s.expandedTo(QSize(0, lstbase::handlewidth()));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_list->lmoverbars()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const int w = lstbase::handlewidth();
        const QRect box = QRect(option.rect.left(), option.rect.top(), w, option.rect.height()).adjusted(3, 3, -3, -3);
        const QPalette& pal = option.palette;
        painter->save();
        painter->setPen(pal.color(QPalette::Mid));
        painter->setBrush(pal.color(QPalette::Button));
        painter->drawRect(box.adjusted(0, 0, -1, -1));
        painter->setPen(pal.color(QPalette::ButtonText));
        for (int i = 1; i <= 2; ++i) {
            // Integer thirds of the box: in a row 22 pixels high the box is 16 high, and the lines
            // fall 5 and 10 pixels below its top.
            const int y = box.top() + i * box.height() / 3;
            painter->drawLine(box.left() + 2, y, box.right() - 2, y);
        }
        painter->restore();
        // A copy of the option is narrowed, so the base class lays out text and highlight to the
        // right of the handle.
        QStyleOptionViewItem text(option);
        text.rect.setLeft(option.rect.left() + w);
        QStyledItemDelegate::paint(painter, text, index);
    }

private:
    lstbase* m_list;
};

} // namespace

// ---------------------------------------------------------------- cmdbase, cntbase

cmdbase::cmdbase(QWidget* parent) : QPushButton(parent)
{
    // Inside a dialog an auto-default button could be pressed by the Enter key, which would move
    // rows unasked.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &cmdbase::wasclicked);
}

void cmdbase::OnClick()
{
    if (m_action)
        m_action();
}

// With m_disable set, the button is off while its action runs, so a second click cannot start the
// action again when the action opens a question and events are processed meanwhile. A button that
// was already disabled is not enabled afterwards.
void cmdbase::wasclicked()
{
    const bool disable = m_disable && isEnabled();
    if (disable)
        setEnabled(false);
    OnClick();
    if (disable)
        setEnabled(true);
}

cntbase::cntbase(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
}

// ---------------------------------------------------------------- lstbase

lstbase::lstbase(QWidget* parent) : QListView(parent), m_model(new MoverModel(this))
{
    setModel(m_model);
    setItemDelegate(new HandleDelegate(this));
    // The view may measure one row and use that size for the rest, which holds because the
    // delegate adds the same handle width to each row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Drags are begun by the control (its threshold and pointers), not by the view. A press on a
    // selected row leaves the other selected rows selected until the release, so a drag takes
    // them all.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
}

// The handle is part of the delegate's size hint, so the rows are reloaded to be measured again; a
// repaint alone would keep the old widths.
void lstbase::setlmoverbars(bool on)
{
    m_moverbars = on;
    m_model->reload();
    viewport()->update();
}

int lstbase::handlewidth()
{
    return 16;
}

QStringList lstbase::texts() const
{
    QStringList out;
    for (int r = 0; r < rowcount(); ++r)
        out << value(r, 1).toString();
    return out;
}

// The selection model gives no promise of row order, so the rows are sorted. Callers rely on it:
// moves keep the screen order, and first() is the topmost selected row.
QList<int> lstbase::selectedrows() const
{
    QList<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.append(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rows out of range are skipped, and an empty list clears the selection. The current row becomes
// the first one as given, not the lowest number.
void lstbase::selectrows(const QList<int>& rows)
{
    QItemSelection selection;
    for (int r : rows) {
        if (r >= 0 && r < rowcount())
            selection.select(m_model->index(r), m_model->index(r));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty() && rows.first() >= 0 && rows.first() < rowcount()) {
        // NoUpdate keeps the selection just made; setting the current row the ordinary way would
        // reduce it to that one row.
        selectionModel()->setCurrentIndex(m_model->index(rows.first()), QItemSelectionModel::NoUpdate);
        scrollTo(m_model->index(rows.first()));
    }
}

QRect lstbase::handlerect(int row) const
{
    if (!m_moverbars || row < 0 || row >= rowcount())
        return {};
    const QRect r = visualRect(m_model->index(row));
    return QRect(r.left(), r.top(), handlewidth(), r.height());
}

// Turns a height in the viewport into a gap between rows: gap 0 is before the first row,
// rowcount() after the last. The probe uses a fixed x inside the row, so the pointer may stray
// sideways. For row 2 covering y 40 to 59 the centre is 49: y 45 gives gap 2, y 55 gives gap 3.
int lstbase::gapat(QPoint p) const
{
    const QModelIndex i = indexAt(QPoint(handlewidth() / 2, p.y()));
    if (!i.isValid())
        return p.y() < 0 ? 0 : rowcount();
    const QRect r = visualRect(i);
    return p.y() < r.center().y() ? i.row() : i.row() + 1;
}

void lstbase::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Both kinds of drag measure their threshold from this point, so it is stored at each press,
    // whichever button is used.
    if (m_mover) {
        m_mover->setnmousex(p.x());
        m_mover->setnmousey(p.y());
    }
    QListView::mousePressEvent(event);
    // Set after the base class has handled the selection, and cleared first, so a press beside the
    // handle never continues an earlier handle drag.
    m_handlerow = -1;
    if (event->button() == Qt::LeftButton && m_moverbars) {
        const QModelIndex i = indexAt(p);
        if (i.isValid() && handlerect(i.row()).contains(p))
            m_handlerow = i.row();
    }
}

void lstbase::mouseMoveEvent(QMouseEvent* event)
{
    // While the left button is down and a mover is set, the view does not see the move at all, so
    // it cannot extend the selection under the pointer.
    if (!(event->buttons() & Qt::LeftButton) || !m_mover) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint p = event->position().toPoint();
    // The threshold counts only until the drag has begun; after that the line follows the pointer
    // even back at the starting point.
    if (m_handlerow >= 0) {
        // Dragging a row by its handle: within this list only, with a line where it would go.
        if (!m_handledrag && std::max(std::abs(p.x() - m_mover->nmousex()), std::abs(p.y() - m_mover->nmousey()))
                                 >= m_mover->ndragthreshold()) {
            m_handledrag = true;
            viewport()->setCursor(moverpointer(m_mover->cdropicon()));
        }
        if (m_handledrag) {
            m_handlegap = gapat(p);
            viewport()->update();
        }
        return;
    }
    m_mover->startdrag(this, p.x(), p.y());
}

void lstbase::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_handlerow >= 0 && m_handledrag && m_mover) {
        // Row and gap are read before endhandledrag, which resets m_handlerow.
        const int from = m_handlerow;
        const int gap = gapat(event->position().toPoint());
        endhandledrag();
        // Taking the row out closes the gaps below it by one. Row 1 dropped in gap 4 goes to row
        // 3, while row 4 dropped in gap 1 goes to row 1. Gaps 1 and 2 both leave row 1 where it
        // is, and then nothing is emitted.
        const int to = gap > from ? gap - 1 : gap;
        if (to != from && m_mover->moverow(from, to))
            emit m_mover->itemmoved(from, to);
        return;
    }
    // A handle that was pressed but not dragged past the threshold ends here as an ordinary click.
    endhandledrag();
    QListView::mouseReleaseEvent(event);
}

void lstbase::endhandledrag()
{
    if (m_handledrag)
        viewport()->unsetCursor();
    m_handlerow = -1;
    m_handledrag = false;
    m_handlegap = -1;
    viewport()->update();
}

void lstbase::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton && m_mover && indexAt(event->position().toPoint()).isValid())
        m_mover->dblclick(this);
}

namespace {

// Finds which list of this mover a drag came from, or null for a foreign one. The mover is
// identified by its address, which means something only within one process, hence the process id
// beside it. A drag from another window's mover is therefore refused as well.
lstbase* draggedlist(cntmover* mover, const QMimeData* data)
{
    MoverPayload p;
    if (!mover || !MoverModel::decode(data, &p) || p.mover != quintptr(mover)
        || p.process != QCoreApplication::applicationPid())
        return nullptr;
    return p.side == 0 ? mover->lstSource() : p.side == 1 ? mover->lstDestination() : nullptr;
}

} // namespace

void lstbase::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_mover)
        return event->ignore();
    const QString icon = m_mover->changeicon(draggedlist(m_mover, event->mimeData()), cntmover::DragState::Enter, this);
    // changeicon gives its verdict as a pointer name: the drop icon means the rows may land here.
    // A null list from draggedlist yields the no-drop icon.
    if (icon == m_mover->cdropicon())
        event->acceptProposedAction();
    else
        event->ignore();
}

void lstbase::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_mover)
        return event->ignore();
    const QString icon = m_mover->changeicon(draggedlist(m_mover, event->mimeData()), cntmover::DragState::Over, this);
    if (icon == m_mover->cdropicon())
        event->acceptProposedAction();
    else
        event->ignore();
}

void lstbase::dragLeaveEvent(QDragLeaveEvent* event)
{
    if (m_mover)
        m_mover->changeicon(nullptr, cntmover::DragState::Leave, this);
    event->accept();
}

void lstbase::dropEvent(QDropEvent* event)
{
    if (m_mover)
        m_mover->changeicon(nullptr, cntmover::DragState::Leave, this);
    // The rows are copied or moved by the control's rules whatever action the drag proposes.
    Qt::DropAction action = event->dropAction();
    if (action == Qt::IgnoreAction)
        action = event->possibleActions() & Qt::MoveAction ? Qt::MoveAction : Qt::CopyAction;
    // The rows change inside dropMimeData, through the handler set in the cntmover constructor.
    // The drop counts as accepted only when that handler reports that something moved.
    if (m_model->canDropMimeData(event->mimeData(), action, -1, 0, {})
        && m_model->dropMimeData(event->mimeData(), action, -1, 0, {})) {
        event->setDropAction(action);
        event->accept();
        return;
    }
    event->ignore();
}

void lstbase::keyPressEvent(QKeyEvent* event)
{
    // The modifiers must be empty, so Shift+Delete and the like go on to the base class, as does a
    // keypad Delete that carries the keypad modifier.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        emit deletepressed();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void lstbase::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_handledrag || m_handlegap < 0)
        return;
    // The line where the held row would go.
    int y = 0;
    if (rowcount() > 0) {
        // A gap past the last row has no row of its own, so the line goes under the last one.
        // QRect::bottom() is the last pixel inside: a last row from 40, 20 high, has bottom 59 and
        // its line at 60. An empty list keeps y at 0.
        if (m_handlegap < rowcount())
            y = visualRect(m_model->index(m_handlegap)).top();
        else
            y = visualRect(m_model->index(rowcount() - 1)).bottom() + 1;
    }
    QPainter p(viewport());
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawLine(0, y, viewport()->width(), y);
}

// ---------------------------------------------------------------- cntmover

cntmover::cntmover(QWidget* parent)
    : cntbase(parent),
      m_source(new lstbase(this)),
      m_destination(new lstbase(this)),
      m_move(new cmdbase(this)),
      m_moveall(new cmdbase(this)),
      m_remove(new cmdbase(this)),
      m_removeall(new cmdbase(this)),
      m_sourcecaption(new QLabel(this)),
      m_destinationcaption(new QLabel(this)),
      m_buttons(new QWidget(this))
{
    m_source->setObjectName(QStringLiteral("lstSource"));
    m_destination->setObjectName(QStringLiteral("lstDestination"));
    m_source->setmover(this);
    m_destination->setmover(this);
    // The address and side stamped here travel in the drag payload, and draggedlist checks them to
    // recognise its own drags. Side 0 is the source, side 1 the destination.
    m_source->movermodel()->setorigin(quintptr(this), 0);
    m_destination->movermodel()->setorigin(quintptr(this), 1);
    // Each list takes rows only from the opposite side; for any other side the null makes dropon
    // refuse.
    m_source->movermodel()->setdrophandler([this](const MoverPayload& p) {
        return dropon(m_source, p.side == 1 ? m_destination : nullptr);
    });
    m_destination->movermodel()->setdrophandler([this](const MoverPayload& p) {
        return dropon(m_destination, p.side == 0 ? m_source : nullptr);
    });

    struct Button {
        cmdbase* button;
        const char* name;
        const char* caption;
        const char* tip;
        std::function<void()> action;
    };
    // The two selection buttons call moveitems through the object, so a derived mover's version
    // runs for them too.
    const Button buttons[] = {
        {m_move, "cmdMove", ">", "Move Selected Items", [this] { moveitems(m_source); }},
        {m_moveall, "cmdMoveAll", ">>", "Move All Items", [this] { moveall(); }},
        {m_remove, "cmdRemove", "<", "Remove Selected Items", [this] { moveitems(m_destination); }},
        {m_removeall, "cmdRemoveAll", "<<", "Remove All Items", [this] { removeall(); }},
    };
    auto* column = new QVBoxLayout(m_buttons);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch();
    for (const Button& b : buttons) {
        b.button->setObjectName(QString::fromLatin1(b.name));
        // Arrows drawn as text take the palette's button text colour, light or dark.
        b.button->setText(QString::fromLatin1(b.caption));
        b.button->setToolTip(QString::fromLatin1(b.tip));
        // The arrows say nothing to a screen reader: the button is spoken by its tooltip.
        b.button->setAccessibleName(QString::fromLatin1(b.tip));
        b.button->setonclick(b.action);
        column->addWidget(b.button);
    }
    column->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Captions start hidden and appear when setcaptions gives them text. Equal stretch on both
    // sides shares the width left over by the buttons.
    auto side = [&](QLabel* caption, lstbase* list) {
        auto* box = new QVBoxLayout;
        box->addWidget(caption);
        box->addWidget(list, 1);
        caption->setBuddy(list);
        caption->hide();
        return box;
    };
    layout->addLayout(side(m_sourcecaption, m_source), 1);
    layout->addWidget(m_buttons);
    layout->addLayout(side(m_destinationcaption, m_destination), 1);

    // exec returns only when the drag is over, handling events meanwhile; rundrag holds m_dragging
    // set for that time.
    m_runner = [](QDrag* drag) { return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction); };
}

cntmover::~cntmover() = default;

void cntmover::setcaptions(const QString& source, const QString& destination)
{
    m_sourcecaption->setText(source);
    m_sourcecaption->setVisible(!source.isEmpty());
    m_destinationcaption->setText(destination);
    m_destinationcaption->setVisible(!destination.isEmpty());
    // Item views do not take their name from a buddy label: each list is given its caption's
    // text (without the access key's "&") as its name.
    auto spoken = [](QString text) {
        // A doubled ampersand stands for a real one, so it is parked under a control character
        // while the single ones are removed: "R&&B &Songs" becomes "R&B Songs".
        text.replace(QLatin1String("&&"), QLatin1String("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1String("\x01"), QLatin1String("&"));
        return text;
    };
    m_source->setAccessibleName(spoken(source));
    m_destination->setAccessibleName(spoken(destination));
}

void cntmover::setbuttonsvisible(bool visible)
{
    m_buttons->setVisible(visible);
}

Workspace& cntmover::workspace() const
{
    return workspaceOf(this);
}

// Ties a list to a cursor by alias, making the cursor when the workspace has none. One to three
// fields are allowed and become the list's columns 1 to 3 in that order. False leaves the list on
// whatever it showed before.
bool cntmover::bind(lstbase* list, const ListSource& source, bool sorted, int side)
{
    if (source.alias.isEmpty() || source.fields.isEmpty() || source.fields.size() > 3)
        return false;
    Workspace& ws = workspace();
    Cursor* c = ws.cursor(source.alias);
    if (!c) {
        QList<CursorField> fields;
        for (const QString& name : source.fields) {
            CursorField f;
            f.name = name;
            fields.append(f);
        }
        // The selected alias is put back after the creation, so binding a list does not change the
        // caller's selection.
        const QString selected = ws.selectedAlias();
        c = ws.createCursor(source.alias, fields);
        if (!selected.isEmpty())
            ws.select(selected);
    }
    if (!c)
        return false;
    // A cursor that already existed may have another layout; each field must be there before the
    // model is given the names.
    for (const QString& f : source.fields) {
        if (!c->hasField(f))
            return false;
    }
    // An order the cursor already has is respected. Otherwise it is sorted on its first field, and
    // the tag is added only when it is not there from an earlier bind.
    if (sorted && c->order().isEmpty()) {
        if (!c->tags().contains(QLatin1String(kSortTag), Qt::CaseInsensitive))
            c->addTag(QLatin1String(kSortTag), {source.fields.first()});
        c->setOrder(QLatin1String(kSortTag));
    }
    list->movermodel()->setcursor(c, source.fields);
    list->movermodel()->setorigin(quintptr(this), side);
    return true;
}

// Only the source is sorted: the destination's record order is its running order, which a sort
// would hide. When the source fails, the destination is not touched; when the destination fails,
// the source stays bound.
bool cntmover::Init(const ListSource& source, const ListSource& destination)
{
    return bind(m_source, source, true, 0) && bind(m_destination, destination, false, 1);
}

lstbase* cntmover::otherlist(const lstbase* list) const
{
    return list == m_source ? m_destination : m_source;
}

// Columns count from 1. A column the list does not have gives an empty name, which cntgkmover
// tests before it fills in a key.
QString cntmover::columnfield(const lstbase* list, int column) const
{
    const QStringList& f = list->movermodel()->fields();
    return column >= 1 && column <= f.size() ? f[column - 1] : QString();
}

bool cntmover::addrow(lstbase* to, const QVariantMap& values)
{
    Cursor* c = to->cursor();
    return c && c->append(values);
}

// Moves the selected rows one at a time and returns how many went over; only the text of column 1
// is carried. cntgkmover::moveitems calls this directly, without the blocked signals and reloads
// that moveitems here puts around it.
int cntmover::transfer(lstbase* from)
{
    lstbase* other = otherlist(from);
    Cursor* c = from->cursor();
    if (!c || !other->cursor())
        return 0;
    // The rows are taken by record number, so removing one does not shift the next (none is
    // skipped).
    QList<qint64> recnos;
    for (int r : from->selectedrows())
        recnos.append(from->movermodel()->recno(r));
    const QString text = columnfield(from, 1);
    const QString target = columnfield(other, 1);
    int moved = 0;
    for (qint64 recno : recnos) {
        if (!c->go(recno))
            continue;
        // Append first, delete after: a row the other list does not take stays where it was and is
        // not counted.
        if (!addrow(other, {{target, c->value(text).toString()}}))
            continue;
        // The record is sought again so that the deletion hits the row just copied, even if the
        // append led to a change of position.
        c->go(recno);
        c->deleteRow();
        ++moved;
    }
    return moved;
}

// Moves or copies the selected rows to the other list, as the lremoveitems setting of the list
// they come from says. Returns the number of rows that arrived; itemsmoved names the receiving
// list and is sent only when that number is above zero.
int cntmover::moveitems(lstbase* from)
{
    lstbase* other = otherlist(from);
    if (!from->cursor() || !other->cursor())
        return 0;
    QWidget* win = window();
    // The earlier state is restored at the end, so a caller that had already frozen the window
    // does not find it painting again.
    const bool painting = win->updatesEnabled();
    win->setUpdatesEnabled(false);
    const QList<int> kept = from->selectedrows();
    int moved = 0;
    {
        // The lists show the result once, when the move is over.
        const QSignalBlocker blockFrom(from->cursor());
        const QSignalBlocker blockOther(other->cursor());
        if (from->lremoveitems()) {
            moved = transfer(from);
        } else {
            const QString target = columnfield(other, 1);
            for (int r : kept) {
                if (addrow(other, {{target, from->value(r, 1).toString()}}))
                    ++moved;
            }
        }
    }
    // The models heard nothing while the signals were blocked, so they are reloaded by hand. In
    // copy mode the list the rows came from has not changed and keeps its selection.
    if (from->lremoveitems() && moved > 0)
        from->movermodel()->reload();
    if (moved > 0)
        other->movermodel()->reload();
    win->setUpdatesEnabled(painting);
    if (moved > 0)
        emit itemsmoved(other, moved);
    return moved;
}

// Called for each mouse move with the button held. The larger of the two distances counts: with a
// threshold of 8 and a press at 100,50, the point 105,53 is still a click and 108,50 starts the
// drag. m_dragging refuses a second start while the first drag is processing events.
bool cntmover::startdrag(lstbase* list, int x, int y)
{
    if (m_dragging || list->selectedrows().isEmpty())
        return false;
    if (std::max(std::abs(x - m_mousex), std::abs(y - m_mousey)) < m_threshold)
        return false;
    rundrag(list);
    return true;
}

// Runs the drag to its end. The rows have already been moved by the drop handler when the runner
// returns, so the result is only information and nothing is deleted on account of it.
Qt::DropAction cntmover::rundrag(lstbase* list)
{
    QModelIndexList rows;
    for (int r : list->selectedrows())
        rows.append(list->movermodel()->index(r));
    auto* drag = new QDrag(list);
    drag->setMimeData(list->movermodel()->mimeData(rows));
    const qreal ratio = list->devicePixelRatioF();
    const QPixmap drop = moverpointerpixmap(m_dropicon, ratio);
    const QPixmap nodrop = moverpointerpixmap(m_nodropicon, ratio);
    drag->setDragCursor(drop, Qt::MoveAction);
    drag->setDragCursor(drop, Qt::CopyAction);
    drag->setDragCursor(nodrop, Qt::IgnoreAction);
    m_dragging = true;
    const Qt::DropAction result = m_runner(drag);
    m_dragging = false;
    // A drag can end without a leave event, so the icon is cleared here as well.
    m_currenticon.clear();
    drag->deleteLater();
    return result;
}

QString cntmover::changeicon(lstbase* source, DragState state, lstbase* over)
{
    if (state == DragState::Leave) {
        m_currenticon.clear();
        return {};
    }
    // Only a list of this mover over its opposite list is accepted; a list over itself or an
    // unknown source gets the no-drop icon.
    const bool accepts = source && over && (source == m_source || source == m_destination) && source != over;
    m_currenticon = accepts ? m_dropicon : m_nodropicon;
    return m_currenticon;
}

void cntmover::dblclick(lstbase* list)
{
    // A hook that returns true has dealt with the double-click itself, and the row is not moved.
    if (m_dblclickhook && m_dblclickhook(list))
        return;
    moveitems(list);
}

bool cntmover::dropon(lstbase* target, lstbase* from)
{
    if (!from || from == target)
        return false;
    // A hook that returns true takes the drop over. False is returned all the same, since no rows
    // were moved here, and dropEvent then ignores the event.
    if (m_drophook && m_drophook(target, from))
        return false;
    return moveitems(from) > 0;
}

void cntmover::emptylist(lstbase* list)
{
    Cursor* c = list->cursor();
    if (!c)
        return;
    const QString order = c->order();
    // Only a cursor without an order, or with the order made by bind, can be made afresh, because
    // that is the one tag rebuilt below. Tables and cursors in another order are emptied row by
    // row.
    if (!c->isTable() && (order.isEmpty() || order.compare(QLatin1String(kSortTag), Qt::CaseInsensitive) == 0)) {
        // A working cursor is emptied by making it afresh under its alias, with its fields and
        // order: deleting a large list row by row would cost a pass over the list per row.
        Workspace& ws = workspace();
        // Alias, fields and order are copied before the close, after which c must not be used.
        // Callers have to take the cursor from the list again instead of keeping an earlier
        // pointer.
        const QString alias = c->alias();
        const QList<CursorField> fields = c->fields();
        const QString selected = ws.selectedAlias();
        ws.close(alias);
        Cursor* fresh = ws.createCursor(alias, fields);
        if (!selected.isEmpty())
            ws.select(selected);
        if (fresh && !order.isEmpty()) {
            fresh->addTag(QLatin1String(kSortTag), {columnfield(list, 1)});
            fresh->setOrder(QLatin1String(kSortTag));
        }
        list->movermodel()->setcursor(fresh, list->movermodel()->fields());
        return;
    }
    {
        const QSignalBlocker block(c);
        // Going back to the first row after each deletion visits them all without depending on
        // where a deletion leaves the position. The break matters: a row that cannot be deleted
        // would otherwise be first again for ever.
        for (c->first(); !c->eof(); c->first()) {
            if (!c->deleteRow())
                break;
        }
    }
    list->movermodel()->reload();
}

// Appends each source row's column 1 to the destination and then empties the source. It goes
// neither through moveitems nor by lremoveitems, so a derived moveitems has no part in it.
void cntmover::moveall()
{
    Cursor* c = m_source->cursor();
    if (!c || !m_destination->cursor())
        return;
    const QString target = columnfield(m_destination, 1);
    int moved = 0;
    {
        const QSignalBlocker block(m_destination->cursor());
        for (int r = 0; r < m_source->rowcount(); ++r)
            moved += addrow(m_destination, {{target, m_source->value(r, 1).toString()}}) ? 1 : 0;
    }
    m_destination->movermodel()->reload();
    emptylist(m_source);
    if (moved > 0)
        emit itemsmoved(m_destination, moved);
}

// The reverse of moveall. The destination is emptied last because its rows are read by number
// during the loop.
void cntmover::removeall()
{
    Cursor* c = m_destination->cursor();
    if (!c || !m_source->cursor())
        return;
    const QString target = columnfield(m_source, 1);
    int moved = 0;
    {
        const QSignalBlocker block(m_source->cursor());
        for (int r = 0; r < m_destination->rowcount(); ++r)
            moved += addrow(m_source, {{target, m_destination->value(r, 1).toString()}}) ? 1 : 0;
    }
    m_source->movermodel()->reload();
    emptylist(m_destination);
    if (moved > 0)
        emit itemsmoved(m_source, moved);
}

// Moves a destination row by rewriting values, not records. From 0 to 2 in A B C D, row 0 takes B,
// row 1 takes C and row 2 gets A, giving B C A D. From 3 to 1 the step is -1 and the result is A D
// B C. A record number thus stays with its place, not with its song. Equal places return true
// without a change; a row out of range returns false.
bool cntmover::moverow(int from, int to)
{
    Cursor* c = m_destination->cursor();
    const int n = m_destination->rowcount();
    if (!c || from < 0 || to < 0 || from >= n || to >= n)
        return false;
    if (from == to)
        return true;
    // Record order is the running order: the rows between close up by taking their neighbour's
    // values, and the moved row's values land at its new place.
    auto valuesAt = [c](int row) {
        QVariantList v;
        const RowRef ref = c->visibleRow(row);
        // Every field of the cursor is taken, not just the columns shown, so the keys travel with
        // the title.
        for (int f = 0; f < c->fieldCount(); ++f)
            v.append(ref.value(f));
        return v;
    };
    auto writeAt = [c](int row, const QVariantList& v) {
        c->goVisible(row);
        for (int f = 0; f < v.size(); ++f)
            c->setValue(f, v[f]);
    };
    // Saved before the loop, whose first write overwrites this row.
    const QVariantList moving = valuesAt(from);
    const int step = to > from ? 1 : -1;
    {
        const QSignalBlocker block(c);
        for (int r = from; r != to; r += step)
            writeAt(r, valuesAt(r + step));
        writeAt(to, moving);
    }
    m_destination->movermodel()->reload();
    // The selection follows the moved row, so repeated moves up or down keep working on the same
    // one.
    m_destination->selectrows({to});
    return true;
}

// Moves only the topmost selected row, even when several are selected. Unlike a handle drag it
// emits no itemmoved; the caller learns the outcome from the result.
cntmover::Reorder cntmover::moveselected(Place place)
{
    const QList<int> selected = m_destination->selectedrows();
    if (selected.isEmpty())
        return Reorder::NoSelection;
    const int row = selected.first();
    const int last = m_destination->rowcount() - 1;
    int to = row;
    switch (place) {
    case Place::Top: to = 0; break;
    case Place::Up: to = row - 1; break;
    case Place::Down: to = row + 1; break;
    case Place::Bottom: to = last; break;
    }
    // Up from row 0 gives -1 and Down from the last row gives one past it; Top and Bottom on a row
    // already there give the row itself. These are the cases reported as AtEnd.
    if (to < 0 || to > last || to == row)
        return Reorder::AtEnd;
    moverow(row, to);
    return Reorder::Moved;
}

// Deletes the selected destination rows and returns their column values in screen order. The
// source gets nothing back and no signal is sent, so what follows from the removal is up to the
// caller.
QList<QVariantList> cntmover::removeselected()
{
    QList<QVariantList> removed;
    Cursor* c = m_destination->cursor();
    if (!c)
        return removed;
    QList<qint64> recnos;
    const QList<int> rows = m_destination->selectedrows();
    for (int r : rows) {
        // Record numbers and values are collected before anything is deleted, since row numbers
        // shift with the first deletion.
        recnos.append(m_destination->movermodel()->recno(r));
        QVariantList v;
        for (int col = 1; col <= m_destination->movermodel()->fields().size(); ++col)
            v.append(m_destination->value(r, col));
        removed.append(v);
    }
    {
        const QSignalBlocker block(c);
        for (qint64 recno : recnos) {
            if (c->go(recno))
                c->deleteRow();
        }
    }
    m_destination->movermodel()->reload();
    // Selects the row that moved into the first freed place, or the new last row. Of five rows,
    // removing row 1 selects row 1 again; removing rows 3 and 4 leaves three, and row 2 is
    // selected.
    if (!rows.isEmpty() && m_destination->rowcount() > 0)
        m_destination->selectrows({std::min(rows.first(), m_destination->rowcount() - 1)});
    return removed;
}

void cntmover::cleardestination()
{
    emptylist(m_destination);
}

} // namespace gw::moverlist
