#include "store/engine/workspace.h"

#include "core/globals.h"
#include "store/queries.h"
#include "store/schema/schema.h"
#include "store/engine/transaction.h"
#include "store/connection/uselock.h"

namespace gw {

namespace {

QList<Workspace*>& registry()
{
    static QList<Workspace*> workspaces;
    return workspaces;
}

// The workspaces in the order they last became the one the program works in, the latest last.
QList<Workspace*>& activation()
{
    static QList<Workspace*> workspaces;
    return workspaces;
}

} // namespace

Workspace::Workspace(QString name, QObject* parent)
    : Workspace(std::move(name), Share::WhileOpen, parent)
{
}

Workspace::Workspace(QString name, Share share, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_share(share)
{
    registry().append(this);
    if (m_share == Share::WhileOpen) {
        takeShare();
        activate();
    }
}

Workspace::~Workspace()
{
    registry().removeAll(this);
    closeAll();
    deactivate();
}

void Workspace::takeShare()
{
    // The library on a server is shared through the server's use lock; gigwright.db through the
    // lock file of the data folder.
    if (g().datapath.isEmpty() && !libraryOnServer())
        return;
    if (m_useLock && m_useLock->state() != LibraryUseLock::State::Unlocked)
        return;
    // A lock that is not held may be on an earlier data folder's lock file or another library.
    std::unique_ptr<LibraryUseLock> wanted = makeLibraryUseLock();
    if (!m_useLock || m_useLock->target() != wanted->target()) {
        if (currentUseLock() == m_useLock.get() && m_useLock)
            setCurrentUseLock(wanted.get());
        m_useLock = std::move(wanted);
    }
    m_useLock->lockShared();
}

void Workspace::activate()
{
    QList<Workspace*>& order = activation();
    if (order.isEmpty() || order.constLast() != this) {
        order.removeAll(this);
        order.append(this);
    }
    if (m_useLock)
        setCurrentUseLock(m_useLock.get());
}

void Workspace::deactivate()
{
    activation().removeAll(this);
    // The program works on in the workspace that was working before this one: its lock is the
    // caller's own from now on (without this, the caller's share would count as another user).
    if (m_useLock && currentUseLock() == m_useLock.get()) {
        LibraryUseLock* previous = nullptr;
        for (auto it = activation().crbegin(); it != activation().crend() && !previous; ++it)
            previous = (*it)->useLock();
        setCurrentUseLock(previous);
    }
}

Cursor* Workspace::cursor(const QString& alias) const
{
    if (alias.isEmpty())
        return nullptr;
    for (const auto& c : m_cursors) {
        if (c->alias().compare(alias, Qt::CaseInsensitive) == 0)
            return c.get();
    }
    return nullptr;
}

QStringList Workspace::aliases() const
{
    QStringList names;
    for (const auto& c : m_cursors)
        names.append(c->alias());
    return names;
}

Cursor* Workspace::adopt(std::unique_ptr<Cursor> cursor)
{
    Cursor* c = cursor.get();
    m_cursors.push_back(std::move(cursor));
    m_selected = c->alias();
    if (m_share == Share::WhileInUse)
        takeShare();
    activate();
    return c;
}

Cursor* Workspace::openTable(const QString& table, const QString& alias, QString* error, int* errorCode)
{
    QString message;
    int code = 0;
    const QString wanted = alias.trimmed().isEmpty() ? table.trimmed() : alias.trimmed();
    Cursor* result = nullptr;
    if (cursor(wanted)) {
        message = QStringLiteral("The alias %1 is already in use.").arg(wanted.toUpper());
    } else if (auto c = Cursor::fromTable(this, table.trimmed(), alias.trimmed(), &message, &code)) {
        result = adopt(std::move(c));
    }
    if (error)
        *error = result ? QString() : message;
    if (errorCode)
        *errorCode = result ? 0 : code;
    return result;
}

Cursor* Workspace::openQuery(const QString& queryName, const QVariantMap& params, const QString& alias,
                             QString* error, int* errorCode)
{
    QString message;
    int code = 0;
    Cursor* result = nullptr;
    const QueryDef* query = findQuery(queryName);
    if (!query) {
        message = QStringLiteral("There is no query named %1.").arg(queryName);
    } else if (alias.trimmed().isEmpty() || cursor(alias)) {
        message = alias.trimmed().isEmpty() ? QStringLiteral("A query result needs a cursor name.")
                                            : QStringLiteral("The alias %1 is already in use.").arg(alias.toUpper());
    } else if (auto c = Cursor::fromQuery(this, alias.trimmed(), query->sql, params, &message, &code)) {
        result = adopt(std::move(c));
    }
    if (error)
        *error = result ? QString() : message;
    if (errorCode)
        *errorCode = result ? 0 : code;
    return result;
}

bool Workspace::refill(Cursor* target, const QString& queryName, const QVariantMap& params, QString* error,
                       int* errorCode)
{
    QString message;
    int code = 0;
    const QueryDef* query = findQuery(queryName);
    std::unique_ptr<Cursor> scratch;
    if (!query)
        message = QStringLiteral("There is no query named %1.").arg(queryName);
    else
        scratch = Cursor::fromQuery(this, QStringLiteral("scratch"), query->sql, params, &message, &code);
    if (error)
        *error = scratch ? QString() : message;
    if (errorCode)
        *errorCode = scratch ? 0 : code;
    if (!scratch)
        return false;
    return target->replaceRows(std::move(*scratch));
}

Cursor* Workspace::createCursor(const QString& alias, const QList<CursorField>& fields)
{
    if (alias.trimmed().isEmpty() || cursor(alias) || fields.isEmpty())
        return nullptr;
    QList<CursorField> local = fields;
    for (CursorField& f : local)
        f.deferred = false;
    std::unique_ptr<Cursor> c(new Cursor(this, alias.trimmed(), QString(), local));
    c->rebuildOrder();
    return adopt(std::move(c));
}

void Workspace::close(const QString& alias)
{
    for (auto it = m_cursors.begin(); it != m_cursors.end(); ++it) {
        if ((*it)->alias().compare(alias, Qt::CaseInsensitive) == 0) {
            const QString name = (*it)->alias();
            m_cursors.erase(it);
            // The last alias opened for exclusive use gives the data folder back to the others.
            if (m_exclusive.removeAll(name.toLower()) > 0 && m_exclusive.isEmpty() && m_useLock)
                m_useLock->lockShared();
            if (m_selected.compare(name, Qt::CaseInsensitive) == 0)
                m_selected.clear();
            // Idle again: a workspace that uses the folder only while it has something open lets
            // go of it, and stops being the one the program works in.
            if (m_share == Share::WhileInUse && m_cursors.empty() && m_useLock) {
                m_useLock->unlock();
                deactivate();
            }
            emit cursorClosed(name);
            return;
        }
    }
}

bool Workspace::holdExclusively(const QString& alias)
{
    if (!m_useLock || !isOpen(alias))
        return false;
    // Raising this workspace's own share is the test and the taking in one step.
    if (m_exclusive.isEmpty() && !m_useLock->tryLockExclusive())
        return false;
    if (!m_exclusive.contains(alias.toLower()))
        m_exclusive.append(alias.toLower());
    return true;
}

bool Workspace::isExclusive(const QString& alias) const
{
    return m_exclusive.contains(alias.toLower());
}

void Workspace::closeAll()
{
    while (!m_cursors.empty())
        close(m_cursors.back()->alias());
}

bool Workspace::select(const QString& alias)
{
    if (alias.isEmpty()) {
        m_selected.clear();
        return true;
    }
    Cursor* c = cursor(alias);
    if (!c)
        return false;
    m_selected = c->alias();
    // The workspace that works now is the one whose lock counts as this caller's own.
    activate();
    return true;
}

void Workspace::rollbackAndRevertAll()
{
    rollbackOpenTransaction();
    for (const auto& c : m_cursors)
        c->revertAll();
}

QList<Workspace*> Workspace::all()
{
    return registry();
}

void Workspace::rollbackAndRevertEverything()
{
    rollbackOpenTransaction();
    for (Workspace* w : registry())
        w->rollbackAndRevertAll();
}

Workspace& Workspace::defaultWorkspace()
{
    // It lives as long as the program, so it uses the data folder only while something is open in
    // it: idle, it is no other user that exclusive work would wait for in vain.
    static Workspace* workspace = new Workspace(QStringLiteral("default"), Share::WhileInUse);
    return *workspace;
}

void Workspace::rowsDeletedFrom(const QString& table, Cursor* except)
{
    const bool cascades = !liveTriggers(table).isEmpty();
    for (Workspace* w : registry()) {
        for (const auto& c : w->m_cursors) {
            if (c.get() == except || !c->isTable())
                continue;
            if (cascades || c->table().compare(table, Qt::CaseInsensitive) == 0)
                c->dropVanishedRows();
        }
    }
}

} // namespace gw
