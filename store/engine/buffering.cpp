#include "store/engine/buffering.h"

#include "core/dialogs.h"
#include "core/errors.h"
#include "core/rifailurelog.h"

namespace gw {

namespace {

// What the last forced save of a conflict's settling met; the saves inside the settling report
// to zorvupdate through it.
CommitResult& lastForcedSave()
{
    static CommitResult result;
    return result;
}

CommitResult forcedSave(Cursor* c, CommitScope scope)
{
    lastForcedSave() = c->commit(scope, true);
    return lastForcedSave();
}

// Asks the question of a conflict: OK stores this user's changes with force, Cancel drops every
// pending change of the cursor.
void askAndSettle(Cursor* c, const QString& question, const QString& title, CommitScope scope)
{
    if (messagebox(question, title, MsgIcon::Exclamation, MsgButtons::OkCancel) == MsgResult::Ok)
        forcedSave(c, scope);
    else
        c->revertAll();
}

void reportIntegrityFailure(const QString& alias)
{
    LogRIFailure(alias);
    messagebox(QStringLiteral("This operation could not be completed due to Database Integrity constraints."),
               QStringLiteral("Error"), MsgIcon::Stop);
    // The error handler stays (or is again) the routine in effect after the failure.
    setErrorRoutine(currentErrorRoutine());
}

Cursor* aliasOrSelected(Workspace& ws, const QString& alias)
{
    return alias.isEmpty() ? ws.selected() : ws.cursor(alias);
}

bool tableBuffered(int mode)
{
    return mode == 4 || mode == 5;
}

CommitScope scopeOf(int scope)
{
    switch (scope) {
    case 0: return CommitScope::CurrentRow;
    case 2: return CommitScope::AllRowsContinue;
    default: return CommitScope::AllRows;
    }
}

} // namespace

void setbuff(Workspace& ws, int mode, const QString& alias)
{
    if (Cursor* c = aliasOrSelected(ws, alias))
        c->setBufferMode(mode);
}

int getbuff(Workspace& ws, const QString& alias)
{
    Cursor* c = aliasOrSelected(ws, alias);
    return c ? c->bufferMode() : 0;
}

bool AnythingHasChanged(Workspace& ws, const QString& alias)
{
    Cursor* c = aliasOrSelected(ws, alias);
    if (!c || c->bufferMode() < 2)
        return false;
    return c->currentRowChanged();
}

bool zorvupdate(Workspace& ws, int scope, bool force, const QString& alias, QList<qint64>* failedRecords)
{
    const QString name = alias.isEmpty() ? ws.selectedAlias() : alias;
    ws.savingAlias = name;
    ws.savingScope = scopeOf(scope);
    Cursor* c = ws.cursor(name);
    if (!c)
        return true;
    if (!tableBuffered(c->bufferMode())) {
        // Saving needs table buffering: switch it on; what was written before stays written.
        c->setBufferMode(5);
        return false;
    }
    const CommitResult result = c->commit(ws.savingScope, force);
    if (result.ok)
        return true;  // the commit is on disk when it returns
    if (failedRecords) {
        for (const CommitFailure& f : result.failures)
            failedRecords->append(f.recno);
    }
    if (result.has(CommitFailure::Kind::Conflict)) {
        lastForcedSave() = CommitResult{};
        // The position is on the row that met the conflict.
        if (c->nextModified(c->recno()) == 0) {
            HandleUpdateConflict(ws);
        } else {
            askAndSettle(c,
                         QStringLiteral("Another user recently updated the cursor ") + c->alias().toUpper()
                             + QStringLiteral(".")
                             + QStringLiteral(" Do you want to Overwrite the other user's changes (OK), or Cancel "
                                              "your own changes (Cancel)?"),
                         QStringLiteral("An Update Conflict Has Occurred"), CommitScope::AllRows);
        }
        // Settled: stored with the user's choice, or the user's changes dropped. A forced save
        // the database refused (a row stored again whose key another user took meanwhile)
        // keeps its changes, is reported like any refused save, and is no success.
        if (lastForcedSave().ok)
            return true;
        if (lastForcedSave().has(CommitFailure::Kind::Integrity))
            reportIntegrityFailure(c->alias());
        return false;
    }
    if (result.has(CommitFailure::Kind::Integrity))
        reportIntegrityFailure(c->alias());
    // A busy or damaged database has been reported by the error routine already.
    return false;
}

void HandleUpdateConflict(Workspace& ws)
{
    const QString remembered = ws.selectedAlias();
    Cursor* c = ws.cursor(ws.savingAlias);
    if (!c)
        return;
    ws.select(c->alias());
    if (c->currentRowVanished()) {
        // Another user deleted the row this user changed: storing the changes brings it back as
        // a new row, cancelling drops them.
        askAndSettle(c,
                     QStringLiteral("Another user deleted this record while you were changing it. Do you want to "
                                    "store your changes as a new record (OK), or cancel your own changes (Cancel)?"),
                     QStringLiteral("Record Deleted by Another User"), ws.savingScope);
        ws.select(remembered);
        return;
    }
    bool conflict = false;
    for (int f = 0; f < c->fieldCount(); ++f) {
        const QVariant file = c->fileValue(f);
        const QVariant read = c->readValue(f);
        const QVariant buffered = c->value(f);
        const bool otherChanged = read != file;
        const bool thisChanged = buffered != read;
        const bool sameChange = buffered == file;
        if (otherChanged && !thisChanged)
            c->setValue(f, file);
        else if (otherChanged && thisChanged && !sameChange)
            conflict = true;
    }
    // The forced save covers the rows of the save that met the conflict (rows before the
    // conflicting one were not stored either: a commit stores all of its rows or none).
    if (conflict) {
        askAndSettle(c,
                     QStringLiteral("Another user also changed this record. Do you want to overwrite their changes "
                                    "(OK), or cancel your own changes (Cancel)?"),
                     QStringLiteral("Problem Saving Record!"), ws.savingScope);
    } else {
        forcedSave(c, ws.savingScope);
    }
    ws.select(remembered);
}

} // namespace gw
