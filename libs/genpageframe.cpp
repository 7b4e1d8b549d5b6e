#include "libs/genpageframe.h"

#include "core/dialogs.h"
#include "libs/deleterecord.h"
#include "libs/formfocus.h"
#include "libs/mandatory.h"
#include "libs/txtentrybase.h"
#include "libs/workspaceof.h"
#include "store/engine/buffering.h"
#include "store/engine/cursor.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace gw {

namespace {

// The tab bar of the frame: a page change the user asks for goes through the frame, which lets
// the page being left refuse it, before the tab bar changes anything.
class PageTabBar : public QTabBar {
public:
    explicit PageTabBar(pgfgen* frame) : QTabBar(frame), m_frame(frame)
    {
        setExpanding(false);
        setUsesScrollButtons(true);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            const int index = tabAt(event->position().toPoint());
            if (index >= 0 && index != currentIndex()) {
                event->accept();
                m_frame->activatepage(index);
                return;
            }
        }
        QTabBar::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        int step = 0;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up: step = -1; break;
        case Qt::Key_Right:
        case Qt::Key_Down: step = 1; break;
        default: QTabBar::keyPressEvent(event); return;
        }
        if (layoutDirection() == Qt::RightToLeft && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right))
            step = -step;
        event->accept();
        for (int i = currentIndex() + step; i >= 0 && i < count(); i += step) {
            if (isTabEnabled(i)) {
                m_frame->activatepage(i);
                return;
            }
        }
    }

    // The wheel over the tabs does not change pages.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

private:
    pgfgen* m_frame;
};

Cursor* openCursor(Workspace& ws, const QString& alias)
{
    return alias.isEmpty() ? nullptr : ws.cursor(alias);
}

} // namespace

// ---------------------------------------------------------------- pggen

pggen::pggen(QWidget* parent) : xpg(parent) {}

QStringList pggen::aliases() const
{
    QStringList names;
    for (const QString& part : m_calias.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

pgfgen* pggen::pageframe() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<pgfgen*>(w))
            return frame;
    return nullptr;
}

void pggen::refreshpage()
{
    refreshcontrols(this);
}

bool pggen::dosave()
{
    // What is still being typed into the focused box belongs to the row being saved.
    if (!commitpendingentry(this))
        return false;
    if (!validatedata())
        return false;
    Workspace& ws = workspaceOf(this);
    bool result = true;
    for (const QString& name : aliases()) {
        Cursor* c = ws.cursor(name);
        if (!c || c->eof())
            continue;
        // A cursor that is not table buffered holds nothing to commit (a working cursor written
        // as it changes); handing it to zorvupdate would only report a failed save.
        if (c->bufferMode() < 4 && !c->hasPendingChanges())
            continue;
        const qint64 remembered = c->recno();
        // One table that is not stored makes the whole save fail.
        if (!zorvupdate(ws, 0, false, name))
            result = false;
        c = ws.cursor(name);
        if (c && remembered > 0 && c->recno() != remembered)
            GoRec(ws, remembered, name);
    }
    // A save can change what the rows show: other users' values merged in, or the user's own
    // changes undone after a conflict.
    refreshpage();
    return result;
}

void pggen::dorevert()
{
    Workspace& ws = workspaceOf(this);
    for (const QString& name : aliases()) {
        Cursor* c = ws.cursor(name);
        if (c && !c->eof())
            c->revertRow();
    }
    refreshpage();
}

void pggen::donew()
{
    Cursor* c = openCursor(workspaceOf(this), m_calias.trimmed());
    if (!c)
        return;
    c->append();
    refreshpage();
}

bool pggen::dodelete()
{
    Workspace& ws = workspaceOf(this);
    const QString name = m_calias.trimmed();
    Cursor* c = openCursor(ws, name);
    if (!c || c->eof())
        return false;
    const bool deleted = deletecurrentrecord(ws, name);
    refreshpage();
    return deleted;
}

bool pggen::validatedata()
{
    auto* check = dynamic_cast<MandatoryCheck*>(window());
    if (!check)
        return true;  // the window checks its required fields in its own save
    check->resetemptyflds();
    QWidget* frame = pageframe();
    if (check->chkmandatory(frame ? frame : static_cast<QWidget*>(this)))
        return true;
    messagebox(QString::fromLatin1(kRequiredFieldsText), QString::fromLatin1(kRequiredFieldsTitle), MsgIcon::Exclamation);
    return false;
}

bool pggen::checkforchanges()
{
    // An entry the focused box has not taken yet is a pending change as well; a refused one keeps
    // the user where they are.
    if (!commitpendingentry(this))
        return false;
    Workspace& ws = workspaceOf(this);
    for (const QString& name : aliases()) {
        Cursor* c = ws.cursor(name);
        if (!c || c->bufferMode() < 2 || !c->hasPendingChanges())
            continue;
        // One question covers every listed table.
        if (messagebox(QString::fromLatin1(kSaveChangesText), QString::fromLatin1(kSaveChangesTitle), MsgIcon::Question,
                       MsgButtons::YesNo)
            == MsgResult::Yes) {
            if (!dosave())
                return false;
        } else {
            dorevert();
        }
        break;
    }
    return true;
}

void pggen::doedit()
{
    const QStringList names = aliases();
    if (m_ledittab || names.isEmpty())
        return;
    Cursor* c = workspaceOf(this).cursor(m_calias.trimmed());
    if (!c || c->eof())
        return;
    pgfgen* frame = pageframe();
    if (!frame)
        return;
    const int index = frame->indexOf(this);
    if (index >= 0 && index + 1 < frame->count())
        frame->activatepage(index + 1);
    refreshcontrols(window());
}

void pggen::Activate()
{
    if (!m_ledittab) {
        const QStringList names = aliases();
        Workspace& ws = workspaceOf(this);
        if (Cursor* c = names.isEmpty() ? nullptr : ws.cursor(names.first())) {
            if (c->eof())
                GoNext(ws, c->alias());
            else
                c->refreshRow();  // a row added or changed since the page was last shown is read afresh
        }
    }
    refreshcontrols(window());
}

bool pggen::Deactivate()
{
    if (m_ledittab && !m_calias.trimmed().isEmpty())
        return checkforchanges();
    return true;
}

// ---------------------------------------------------------------- pgfgen

pgfgen::pgfgen(QWidget* parent) : xpgf(parent)
{
    setTabBar(new PageTabBar(this));
    tabBar()->setExpanding(false);
    connect(this, &QTabWidget::currentChanged, this, &pgfgen::currentWasChanged);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && isAncestorOf(now) && !qobject_cast<QTabBar*>(now))
            m_lastFocus = now;
    });
}

pggen* pgfgen::page(int index) const
{
    return qobject_cast<pggen*>(widget(index));
}

bool pgfgen::activatepage(int index)
{
    if (index < 0 || index >= count())
        return false;
    if (index == m_current && index == currentIndex())
        return true;
    QWidget* leaving = widget(m_current);
    if (leaving) {
        // Focus in the page being left: what was typed into an entry box is checked before the
        // page decides (the box does not see the page change as a departure).
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !leaving->isAncestorOf(focus))
            focus = m_lastFocus && leaving->isAncestorOf(m_lastFocus) ? m_lastFocus.data() : nullptr;
        if (auto* box = qobject_cast<txtentrybase*>(focus); box && !box->checkentry())
            return false;
        if (pggen* from = page(m_current); from && !from->Deactivate()) {
            if (QWidget* back = m_lastFocus && leaving->isAncestorOf(m_lastFocus) ? m_lastFocus.data() : nullptr)
                back->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    m_switching = true;
    setCurrentIndex(index);
    m_switching = false;
    m_current = index;
    if (pggen* to = page(index))
        to->Activate();
    emit pageactivated(index);
    return true;
}

void pgfgen::currentWasChanged(int index)
{
    if (m_switching)
        return;
    if (m_current < 0 || m_current >= count() || !widget(m_current)) {
        m_current = index;  // the first page added, or the page left is gone
        return;
    }
    if (index == m_current)
        return;
    // A change made past the frame (a shortcut, a call of setCurrentIndex): undo it at once, then
    // make it properly, so that the page being left can refuse.
    m_switching = true;
    {
        const QSignalBlocker blocker(this);
        setCurrentIndex(m_current);
    }
    m_switching = false;
    activatepage(index);
}

void pgfgen::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int step = 0;
    if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown))
        step = 1;
    else if (ctrl && (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp))
        step = -1;
    if (step == 0 || count() < 2) {
        xpgf::keyPressEvent(event);
        return;
    }
    event->accept();
    for (int n = 1; n < count(); ++n) {
        const int i = ((currentIndex() + step * n) % count() + count()) % count();
        if (isTabEnabled(i)) {
            activatepage(i);
            return;
        }
    }
}

void pgfgen::showEvent(QShowEvent* event)
{
    xpgf::showEvent(event);
    tabBar()->setExpanding(false);  // each tab as wide as its caption, also after a style change
    if (!m_activatedOnce) {
        m_activatedOnce = true;
        m_current = currentIndex();
        if (pggen* p = page(m_current))
            p->Activate();
    }
}

} // namespace gw
