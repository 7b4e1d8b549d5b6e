#pragma once
// A workspace: the named open tables and cursors (aliases) of one window, or of a window and
// the windows it calls, each with its own position, order, buffering mode and pending edits.
// Two workspaces never see each other's positions or pending edits; they meet only through the
// stored data, exactly as two users of the data folder do.

#include "store/engine/cursor.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

namespace gw {

class LibraryUseLock;

class Workspace : public QObject {
    Q_OBJECT
public:
    explicit Workspace(QString name = {}, QObject* parent = nullptr);
    // Closes every cursor; pending changes are discarded.
    ~Workspace() override;
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    const QString& name() const { return m_name; }

    // The cursor open under the alias (without regard to case), or nullptr.
    Cursor* cursor(const QString& alias) const;
    bool isOpen(const QString& alias) const { return cursor(alias) != nullptr; }
    QStringList aliases() const;

    // Opens a table of gigwright.db under the alias (the table's name when empty) and selects
    // it. Nullptr with a message when the table is missing, the alias is taken or reading failed;
    // errorCode is then the engine's result code (0 for a fault of the request itself).
    Cursor* openTable(const QString& table, const QString& alias = {}, QString* error = nullptr,
                      int* errorCode = nullptr);
    // Runs a named query (store/queries.h) into a new local cursor and selects it.
    Cursor* openQuery(const QString& queryName, const QVariantMap& params, const QString& alias,
                      QString* error = nullptr, int* errorCode = nullptr);
    // Replaces the rows of an open cursor with a named query's result; the cursor object, its
    // tags, order, filter and buffering mode stay, so whatever is bound to it stays bound.
    bool refill(Cursor* cursor, const QString& queryName, const QVariantMap& params, QString* error = nullptr,
                int* errorCode = nullptr);
    // An empty local cursor with the given fields (a working cursor such as a report's rows).
    Cursor* createCursor(const QString& alias, const QList<CursorField>& fields);
    void close(const QString& alias);
    void closeAll();

    // The selected alias: the routines that take an optional alias work on it by default.
    const QString& selectedAlias() const { return m_selected; }
    bool select(const QString& alias);
    Cursor* selected() const { return cursor(m_selected); }

    // The abrupt end: rolls back the open transaction and reverts every pending change of every
    // cursor of this workspace.
    void rollbackAndRevertAll();

    // Every workspace alive in this process, and the abrupt end for all of them at once.
    static QList<Workspace*> all();
    static void rollbackAndRevertEverything();
    // The workspace of code that belongs to no window. Unlike a window's workspace it holds its
    // share of the data folder only while it has a cursor open.
    static Workspace& defaultWorkspace();

    // Called after a commit deleted rows of a table: rows that delete rules removed meanwhile
    // vanish from every other cursor of any workspace that shows them unchanged.
    static void rowsDeletedFrom(const QString& table, Cursor* except);

    // What zorvupdate is saving, for the conflict handling that follows it.
    QString savingAlias;
    CommitScope savingScope = CommitScope::AllRows;

    // The workspace's share of the data folder: held shared while it lives, so that work needing
    // the folder to itself can tell that someone uses it. Null without a data folder.
    // The share of the workspace the program works in (the one made, given a table or selected
    // last, among those still open) is the current use lock (store/connection/uselock.h): routines that are
    // not given a workspace count it as their caller's own.
    LibraryUseLock* useLock() const { return m_useLock.get(); }
    // Takes the data folder for this workspace alone while the alias is open, when nobody else
    // uses it at this moment; false (and nothing changes) otherwise.
    bool holdExclusively(const QString& alias);
    // True while the alias is open with the data folder held for this workspace alone.
    bool isExclusive(const QString& alias) const;

signals:
    void cursorClosed(const QString& alias);

private:
    // When the workspace holds its share of the data folder: from its making to its end, or only
    // while it has a cursor open.
    enum class Share { WhileOpen, WhileInUse };
    Workspace(QString name, Share share, QObject* parent = nullptr);

    Cursor* adopt(std::unique_ptr<Cursor> cursor);
    void takeShare();
    // Makes this the workspace the program works in; deactivate hands that back to the workspace
    // that worked before.
    void activate();
    void deactivate();

    QString m_name;
    std::vector<std::unique_ptr<Cursor>> m_cursors;
    QString m_selected;
    Share m_share = Share::WhileOpen;
    std::unique_ptr<LibraryUseLock> m_useLock;
    QStringList m_exclusive;  // aliases opened for exclusive use
};

} // namespace gw
