/*
 * Holds the rows of a table or a local cursor in memory and lets callers edit, order, filter and
 * move over them. m_order lists indexes into m_rows in the order of the chosen tag, m_visible
 * lists the places in m_order whose rows may be seen, and m_pos is such a place, with
 * m_order.size() standing for the end. An edited row carries its read and buffered values beside
 * its packed stored data until they are reverted or saved. Code that adds, removes or rekeys rows
 * has to bring m_keys and m_order up to date before it sets m_pos, and refresh the visible list.
 */
#include "store/engine/cursor.h"

#include "store/engine/rowcodec.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace gw {

namespace {

// Compares as unsigned bytes. When one key is the beginning of the other, the shorter comes first:
// "AB" stands before "ABC".
int compareKeys(const QByteArray& a, const QByteArray& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const int c = n > 0 ? std::memcmp(a.constData(), b.constData(), size_t(n)) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    return a == b;
}

} // namespace

// ---------------------------------------------------------------- results and row references

bool CommitResult::has(CommitFailure::Kind kind) const
{
    return std::any_of(failures.begin(), failures.end(), [kind](const CommitFailure& f) { return f.kind == kind; });
}

QVariant RowRef::value(int field) const
{
    // An unknown field name arrives here as -1 from fieldIndex() and gives an invalid value.
    if (field < 0 || field >= m_cursor->fieldCount())
        return {};
    return m_cursor->cell(m_row, field);
}

QVariant RowRef::value(const QString& field) const
{
    return value(m_cursor->fieldIndex(field));
}

qint64 RowRef::recno() const
{
    // m_row is an index into m_rows and is not checked, so a RowRef is good only until rows are
    // erased.
    return m_cursor->m_rows[size_t(m_row)].recno;
}

// ---------------------------------------------------------------- construction and fields

Cursor::Cursor(Workspace* workspace, QString alias, QString table, QList<CursorField> fields)
    : m_workspace(workspace), m_alias(std::move(alias)), m_table(std::move(table)), m_fields(std::move(fields))
{
    // Numbers the values inside a row's packed data. A deferred field of a table is not packed and
    // gets -1: for fields A, B (deferred) and C the slots are 0, -1 and 1. A local cursor packs
    // its deferred fields too.
    int slot = 0;
    for (const CursorField& f : m_fields)
        m_slotOf.append(f.deferred && isTable() ? -1 : slot++);
}

Cursor::~Cursor() = default;

int Cursor::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Cursor::defaultValue(int field) const
{
    const CursorField& f = m_fields[field];
    return rowcodec::normalise(f.type, f.defaultValue, f.width);
}

// ---------------------------------------------------------------- rows and values

int Cursor::recordCount() const
{
    return int(m_rows.size());
}

int Cursor::visibleCount() const
{
    return int(visibleList().size());
}

// The answer is an index into m_rows, not a place in the order, and -1 at the end; it must be
// tested before it is used as an index.
int Cursor::currentRow() const
{
    return eof() ? -1 : m_order[size_t(m_pos)];
}

bool Cursor::visible(int row) const
{
    const Row& r = m_rows[size_t(row)];
    // A deleted row waits for the save or a revert; a gone row is finished with but keeps its
    // entry, so the indexes of the other rows hold. Neither reaches the filter.
    if (r.gone || r.deleted)
        return false;
    return !m_filter || m_filter(RowRef(this, row));
}

QVariant Cursor::cell(int row, int field) const
{
    const Row& r = m_rows[size_t(row)];
    // Once a row is edited its buffered list answers for the whole row, changed or not, deferred
    // fields included.
    if (r.edit)
        return r.edit->buffered[field];
    return storedCell(row, field);
}

QVariant Cursor::storedCell(int row, int field) const
{
    const Row& r = m_rows[size_t(row)];
    const int slot = m_slotOf[field];
    if (slot >= 0)
        return rowcodec::toVariant(rowcodec::slot(r.data, slot), m_fields[field].type);
    return loadDeferred(r.recno, field);
}

QVariantList Cursor::storedValues(int row) const
{
    QVariantList values;
    values.reserve(m_fields.size());
    for (int f = 0; f < m_fields.size(); ++f)
        values.append(storedCell(row, f));
    return values;
}

QByteArray Cursor::pack(const QVariantList& values) const
{
    QByteArray data;
    // Values are found again by their slot number, so they must be appended in field order and
    // with the same fields left out as in m_slotOf.
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_slotOf[f] >= 0)
            rowcodec::appendValue(data, m_fields[f].type, values[f]);
    }
    return data;
}

void Cursor::beginEdit(int row)
{
    Row& r = m_rows[size_t(row)];
    // A second call must not start over: it would replace the buffered values and lose the changes
    // made so far.
    if (r.edit)
        return;
    // Editing starts from what the user saw: the row as it was loaded or last refreshed (a long
    // text as it was first shown). A change another user stored meanwhile is found by the save.
    auto edit = std::make_unique<RowEdit>();
    // This takes in the deferred fields as well, so the first change to a table row asks
    // loadDeferred() for each of them.
    edit->read = storedValues(row);
    edit->buffered = edit->read;
    r.edit = std::move(edit);
}

bool Cursor::fieldChanged(int row, int field) const
{
    const Row& r = m_rows[size_t(row)];
    return r.edit && !sameValue(r.edit->buffered[field], r.edit->read[field]);
}

// Takes a row out of the pending ones when its values are back to what was read, such as "A"
// changed to "B" and then to "A" again. Added, deleted and marked rows keep their edit even with
// equal values, because rowPending() goes by the edit being there.
void Cursor::dropEditIfClean(int row)
{
    Row& r = m_rows[size_t(row)];
    if (!r.edit || r.added || r.deleted || r.edit->marked)
        return;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (fieldChanged(row, f))
            return;
    }
    r.edit.reset();
}

// Makes the current row pending without changing a value. The mark keeps dropEditIfClean() from
// removing the edit; an unbuffered cursor ignores the call.
void Cursor::markChanged()
{
    const int row = currentRow();
    if (row < 0 || m_mode < 2)
        return;
    beginEdit(row);
    m_rows[size_t(row)].edit->marked = true;
}

bool Cursor::rowPending(int row) const
{
    const Row& r = m_rows[size_t(row)];
    return r.edit && !r.gone;
}

qint64 Cursor::recno() const
{
    const int row = currentRow();
    if (row >= 0)
        return m_rows[size_t(row)].recno;
    // At the end the answer is one more than the highest number. Counting starts from 0, so the
    // negative numbers of unsaved rows do not matter: 3, 7 and -1 give 8, and no rows give 1.
    qint64 highest = 0;
    for (const Row& r : m_rows)
        highest = std::max(highest, r.recno);
    return highest + 1;
}

QVariant Cursor::value(int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    const int row = currentRow();
    // At the end a field reads as the empty value of its type; an invalid value is kept for a
    // field that does not exist.
    return row < 0 ? rowcodec::emptyValue(m_fields[field].type) : cell(row, field);
}

QVariant Cursor::value(const QString& field) const
{
    return value(fieldIndex(field));
}

QVariant Cursor::readValue(int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    const int row = currentRow();
    if (row < 0)
        return rowcodec::emptyValue(m_fields[field].type);
    const Row& r = m_rows[size_t(row)];
    // The read list stays as it was when editing began, so it is the base that fieldChanged()
    // compares with.
    return r.edit ? r.edit->read[field] : storedCell(row, field);
}

QVariant Cursor::readValue(const QString& field) const
{
    return readValue(fieldIndex(field));
}

QVariant Cursor::fileValue(int field) const
{
    if (field < 0 || field >= m_fields.size())
        return {};
    const int row = currentRow();
    if (row < 0)
        return rowcodec::emptyValue(m_fields[field].type);
    const Row& r = m_rows[size_t(row)];
    QVariantList file;
    // Asks for the whole row again on each call. A local cursor, an added row and a row that
    // cannot be read fall back to the read value, so a vanished row looks unchanged here;
    // currentRowVanished() tells the difference.
    if (isTable() && !r.added && readFileRow(r.recno, &file))
        return file[field];
    return readValue(field);
}

QVariant Cursor::fileValue(const QString& field) const
{
    return fileValue(fieldIndex(field));
}

bool Cursor::setValue(int field, const QVariant& value)
{
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_fields.size())
        return false;
    const CursorField& f = m_fields[field];
    if (f.autoinc && isTable())
        return true;  // the database owns it; writing it is allowed and changes nothing
    const QVariant v = rowcodec::normalise(f.type, value, f.width);
    Row& r = m_rows[size_t(row)];
    // An unbuffered local row has nowhere to be saved to, so the value goes straight into its
    // packed data; starting an edit would leave the row pending.
    if (!isTable() && m_mode == 1 && !r.edit) {
        QVariantList values = storedValues(row);
        values[field] = v;
        r.data = pack(values);
    } else {
        beginEdit(row);
        r.edit->buffered[field] = v;
        dropEditIfClean(row);
    }
    // Comes after the value is stored: reposition() builds the new key from the row and compares
    // it with the one in m_keys.
    if (keyField(field))
        reposition(row);
    // A new value can make the row pass or fail the filter, so the visible list is built again;
    // without a filter it is enough to announce the one row.
    if (m_filter) {
        invalidateVisible();
        emit rowsReset();
    } else {
        emit rowChanged(visiblePosition());
    }
    // An unbuffered table row goes to the database now, and the caller gets the result of that
    // write.
    if (isTable() && m_mode == 1)
        return writeNow(row);
    return true;
}

bool Cursor::setValue(const QString& field, const QVariant& value)
{
    return setValue(fieldIndex(field), value);
}

bool Cursor::currentRowVanished() const
{
    const int row = currentRow();
    // An added row is not in the file yet, so its absence there does not count as vanished.
    if (row < 0 || !isTable() || m_rows[size_t(row)].added)
        return false;
    QVariantList file;
    return !readFileRow(m_rows[size_t(row)].recno, &file);
}

FieldState Cursor::fieldState(int field) const
{
    const int row = currentRow();
    if (row < 0 || field < 0 || field >= m_fields.size())
        return FieldState::Unchanged;
    // For an added row the comparison is with its defaults and initial values, so it stays
    // AddedUnchanged until a field is set to something else.
    const bool changed = fieldChanged(row, field);
    if (m_rows[size_t(row)].added)
        return changed ? FieldState::AddedChanged : FieldState::AddedUnchanged;
    return changed ? FieldState::Changed : FieldState::Unchanged;
}

FieldState Cursor::fieldState(const QString& field) const
{
    return fieldState(fieldIndex(field));
}

bool Cursor::isAdded() const
{
    const int row = currentRow();
    return row >= 0 && m_rows[size_t(row)].added;
}

bool Cursor::isDeleted() const
{
    const int row = currentRow();
    return row >= 0 && m_rows[size_t(row)].deleted;
}

// Narrower than currentRowPending(): a row just appended is pending but does not count as changed
// until a value differs, it is marked or it is deleted.
bool Cursor::currentRowChanged() const
{
    const int row = currentRow();
    if (row < 0)
        return false;
    const Row& r = m_rows[size_t(row)];
    if (r.deleted || (r.edit && r.edit->marked))
        return true;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (fieldChanged(row, f))
            return true;
    }
    return false;
}

bool Cursor::append(const QVariantMap& initial)
{
    // The names are checked before anything moves, so an unknown field leaves the rows and the
    // position as they were.
    for (auto it = initial.begin(); it != initial.end(); ++it) {
        if (fieldIndex(it.key()) < 0)
            return false;
    }
    leaveRow();
    Row r;
    r.added = true;
    // Unsaved table rows get numbers counting down, which reloadStoredRow() relies on to tell them
    // from rows in the file; local rows count up and keep their number.
    r.recno = isTable() ? --m_nextAdded : ++m_lastLocal;
    auto edit = std::make_unique<RowEdit>();
    for (int f = 0; f < m_fields.size(); ++f)
        edit->read.append(defaultValue(f));
    for (auto it = initial.begin(); it != initial.end(); ++it) {
        const int f = fieldIndex(it.key());
        // Initial values go into the read list too, so they count as the starting state and not as
        // changes.
        edit->read[f] = rowcodec::normalise(m_fields[f].type, it.value(), m_fields[f].width);
    }
    edit->buffered = edit->read;
    // In an unbuffered local cursor the row is complete at once: it gets no edit and is not marked
    // as added, so a later revert leaves it alone.
    if (!isTable() && m_mode == 1) {
        r.data = pack(edit->read);
        r.added = false;
    } else {
        r.data = pack(edit->read);
        r.edit = std::move(edit);
    }
    m_rows.push_back(std::move(r));
    const int row = int(m_rows.size()) - 1;
    // The row needs its place in m_order before positionOf() can find it. It becomes the current
    // row even when the filter hides it.
    insertInOrder(row);
    m_pos = positionOf(row);
    m_bof = false;
    invalidateVisible();
    emit rowsReset();
    emit positionChanged();
    if (isTable() && m_mode == 1)
        return writeNow(row);
    return true;
}

// Fills an unbuffered local cursor in one go. The rows are ordered once at the end and the signals
// are sent once, where append() would do both per row. A short row is completed with defaults,
// surplus values are ignored, and the position ends on the first visible row.
bool Cursor::appendRows(const std::vector<QVariantList>& rows)
{
    if (isTable() || m_mode != 1)
        return false;
    m_rows.reserve(m_rows.size() + rows.size());
    QVariantList values;
    for (const QVariantList& given : rows) {
        values.clear();
        for (int f = 0; f < m_fields.size(); ++f)
            values.append(f < given.size() ? rowcodec::normalise(m_fields[f].type, given[f], m_fields[f].width)
                                           : defaultValue(f));
        Row r;
        r.recno = ++m_lastLocal;
        r.data = pack(values);
        m_rows.push_back(std::move(r));
    }
    orderFromTheFirstRow();
    return true;
}

bool Cursor::deleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return false;
    Row& r = m_rows[size_t(row)];
    if (r.deleted || r.gone)
        return true;
    if (!isTable() && m_mode == 1 && !r.edit) {
        // The entry stays in m_rows, since m_order and the record number index refer to rows by
        // index.
        r.gone = true;
    } else {
        // The edit is what makes the deletion pending; without it rowPending() and nextModified()
        // would pass the row over. The position stays on the row.
        beginEdit(row);
        r.deleted = true;
    }
    invalidateVisible();
    emit rowsReset();
    if (isTable() && m_mode == 1)
        return writeNow(row);
    return true;
}

// ---------------------------------------------------------------- buffering and reverting

void Cursor::setBufferMode(int mode)
{
    // Modes outside the range are pulled in: 0 becomes 1 and 9 becomes 5.
    mode = std::clamp(mode, 1, 5);
    if (mode == m_mode)
        return;
    if (m_mode >= 2)
        revertAll();
    m_mode = mode;
}

bool Cursor::hasPendingChanges() const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (rowPending(int(i)))
            return true;
    }
    return false;
}

bool Cursor::currentRowPending() const
{
    const int row = currentRow();
    return row >= 0 && rowPending(row);
}

// Walks the rows as they stand in m_rows, whatever the order or filter. With 4, 9 and -1 loaded
// and the last two pending, 0 gives 9, 9 gives -1 and -1 gives 0. Callers must compare with 0 and
// not test the sign, as unsaved rows have negative numbers. An unknown number starts from the top.
qint64 Cursor::nextModified(qint64 after) const
{
    size_t start = 0;
    if (after != 0) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].recno == after) {
                start = i + 1;
                break;
            }
        }
    }
    for (size_t i = start; i < m_rows.size(); ++i) {
        if (rowPending(int(i)))
            return m_rows[i].recno;
    }
    return 0;
}

void Cursor::revertRow()
{
    const int row = currentRow();
    if (row >= 0 && rowPending(row))
        revertRowAt(row);
}

void Cursor::revertRowAt(int row)
{
    Row& r = m_rows[size_t(row)];
    // An added row has no stored state to go back to, so it is removed; r no longer refers to it
    // after that.
    if (r.added) {
        eraseRow(row);
        return;
    }
    r.edit.reset();
    r.deleted = false;
    reloadStoredRow(row);
    // m_keys still holds the key of the buffered values. With the edit dropped and the data
    // reloaded, keyOf() gives the stored key and the row can move to its place.
    if (!m_orderTag.isEmpty())
        reposition(row);
    invalidateVisible();
    emit rowsReset();
}

void Cursor::reloadStoredRow(int row)
{
    // A reverted row shows what the file holds now, which may carry other users' changes.
    Row& r = m_rows[size_t(row)];
    // Local rows and rows not saved yet have nothing in the file to read.
    if (!isTable() || r.recno <= 0)
        return;
    QVariantList file;
    if (!readFileRow(r.recno, &file)) {
        // Marked and not erased, because callers go on using row indexes after this.
        r.gone = true;
        return;
    }
    r.data = pack(file);
    // Forgets the deferred values so that they are loaded again when next asked for. The cache key
    // is the record number times 256 plus the field, 5 and 3 giving 1283, which keeps rows apart
    // as long as field numbers stay below 256.
    for (int f = 0; f < m_fields.size(); ++f)
        m_deferredCache.remove((quint64(r.recno) << 8) | quint64(f));
}

void Cursor::revertAll()
{
    const int current = currentRow();
    // Removing rows shifts the indexes, so the current row is remembered by its record number.
    qint64 currentRecno = current >= 0 ? m_rows[size_t(current)].recno : 0;
    bool currentErased = false;
    if (!hasPendingChanges())
        return;
    std::vector<Row> kept;
    std::vector<int> reloaded;
    kept.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row& r = m_rows[i];
        // Added rows that are still pending are left out of the kept list; the other rows lose
        // their edit and their deletion mark.
        if (r.added && !r.gone && r.edit) {
            if (int(i) == current)
                currentErased = true;
            continue;
        }
        const bool reload = r.edit && !r.gone;
        r.edit.reset();
        r.deleted = false;
        kept.push_back(std::move(r));
        // The index is the one in the new list: reloadStoredRow() works on m_rows and can run only
        // after the kept rows have been moved back there.
        if (reload)
            reloaded.push_back(int(kept.size()) - 1);
    }
    m_rows = std::move(kept);
    for (int row : reloaded)
        reloadStoredRow(row);
    // Follows the reloading, because the keys are taken from the stored data.
    rebuildOrder();
    // The end is where the position stays when the current row was an added one and has been
    // dropped.
    m_pos = int(m_order.size());
    if (!currentErased && current >= 0) {
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].recno == currentRecno) {
                m_pos = positionOf(int(i));
                break;
            }
        }
    }
    emit rowsReset();
    emit positionChanged();
}

void Cursor::eraseRow(int row)
{
    const bool wasCurrent = currentRow() == row;
    const int current = currentRow();
    m_rows.erase(m_rows.begin() + row);
    // The rows behind the erased one have moved down by one, so m_order, m_keys and the record
    // number index have to be made anew.
    rebuildOrder();
    // Losing the current row puts the position at the end. Another current row is followed to its
    // new index: with row 2 erased, row 5 is now row 4.
    if (wasCurrent || current < 0)
        m_pos = int(m_order.size());
    else
        m_pos = positionOf(current > row ? current - 1 : current);
    emit rowsReset();
    emit positionChanged();
}

void Cursor::setCommitProgress(std::function<void(int, int)> progress)
{
    m_progress = std::move(progress);
}

// ---------------------------------------------------------------- order

QStringList Cursor::tags() const
{
    QStringList names;
    for (const Tag& t : m_tags)
        names.append(t.name);
    return names;
}

const Cursor::Tag* Cursor::findTag(const QString& name) const
{
    for (const Tag& t : m_tags) {
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    }
    return nullptr;
}

bool Cursor::addTag(const QString& tag, const QStringList& fields)
{
    // Names are compared without regard to case, so a tag differing only in case is refused. The
    // tag is stored after its fields have been found, so a failure adds nothing.
    if (tag.isEmpty() || findTag(tag) || fields.isEmpty())
        return false;
    Tag t{tag, {}};
    for (const QString& name : fields) {
        const int f = fieldIndex(name);
        if (f < 0)
            return false;
        t.fields.append(f);
    }
    m_tags.append(t);
    return true;
}

bool Cursor::setOrder(const QString& tag, bool descending)
{
    if (!tag.isEmpty() && !findTag(tag))
        return false;
    leaveRow();
    const int current = currentRow();
    // Keeps the tag's own spelling, as seek() compares the two names exactly to see whether it can
    // use the current order.
    m_orderTag = tag.isEmpty() ? QString() : findTag(tag)->name;
    m_descending = !tag.isEmpty() && descending;
    rebuildOrder();
    // Reordering leaves the rows where they are in m_rows, so the index still names the same row
    // and just its place is looked up.
    m_pos = current >= 0 ? positionOf(current) : int(m_order.size());
    emit rowsReset();
    emit positionChanged();
    return true;
}

// Uses the buffered values of an edited row, so a row stands where its unsaved values put it.
// Packed values are turned into key bytes without a variant in between; both ways must give the
// same bytes for the same value, or rows would be misplaced.
QByteArray Cursor::keyOf(int row, const Tag& tag) const
{
    QByteArray key;
    const Row& r = m_rows[size_t(row)];
    for (int f : tag.fields) {
        const CursorField& field = m_fields[f];
        if (r.edit)
            rowcodec::appendKey(key, field.type, r.edit->buffered[f]);
        else if (m_slotOf[f] >= 0)
            rowcodec::appendKey(key, rowcodec::slot(r.data, m_slotOf[f]), field.type);
        else
            rowcodec::appendKey(key, field.type, loadDeferred(r.recno, f));
    }
    return key;
}

QByteArray Cursor::keyOf(int row) const
{
    const Tag* tag = findTag(m_orderTag);
    return tag ? keyOf(row, *tag) : QByteArray();
}

bool Cursor::keyField(int field) const
{
    const Tag* tag = m_orderTag.isEmpty() ? nullptr : findTag(m_orderTag);
    return tag && tag->fields.contains(field);
}

void Cursor::orderFromTheFirstRow()
{
    rebuildOrder();
    const std::vector<int>& vis = visibleList();
    m_pos = vis.empty() ? int(m_order.size()) : vis.front();
    m_bof = false;
    emit rowsReset();
    emit positionChanged();
}

// Leaves m_pos alone, which may then point at another row or past the end: the caller must set it
// afterwards.
void Cursor::rebuildOrder()
{
    m_rowIndexValid = false;
    const size_t n = m_rows.size();
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), 0);
    // No keys means no tag; orderLess() then compares by row index.
    m_keys.clear();
    if (const Tag* tag = m_orderTag.isEmpty() ? nullptr : findTag(m_orderTag)) {
        m_keys.resize(n);
        // Made once per row beforehand, so the sort compares ready bytes.
        for (size_t i = 0; i < n; ++i)
            m_keys[i] = keyOf(int(i), *tag);
        std::sort(m_order.begin(), m_order.end(), [this](int a, int b) { return orderLess(a, b); });
    }
    invalidateVisible();
}

// Rows stand in the order by (key, record order); the binary searches below rely on it.
int Cursor::positionOf(int row) const
{
    // Works as long as m_keys holds the key the row was placed by; reposition() therefore looks up
    // the old place before it changes the key.
    const auto it = std::lower_bound(m_order.begin(), m_order.end(), row,
                                     [this](int a, int b) { return orderLess(a, b); });
    if (it != m_order.end() && *it == row)
        return int(it - m_order.begin());
    // Not found by search (should not happen): fall back to a scan.
    const auto found = std::find(m_order.begin(), m_order.end(), row);
    return int(found - m_order.begin());
}

bool Cursor::orderLess(int a, int b) const
{
    if (!m_keys.empty()) {
        const int c = compareKeys(m_keys[size_t(a)], m_keys[size_t(b)]);
        // Descending turns the keys around but not the ties: rows 2 and 5 with the same key stand
        // as 2, 5 in both directions. The tie rule also gives the sort and the searches one
        // definite order.
        if (c != 0)
            return m_descending ? c > 0 : c < 0;
    }
    return a < b;
}

void Cursor::insertInOrder(int row)
{
    // An index already built is extended; otherwise rowOfRecno() will find the row when it builds
    // one.
    if (m_rowIndexValid)
        m_rowOfRecno.insert(m_rows[size_t(row)].recno, row);
    if (!m_orderTag.isEmpty()) {
        if (m_keys.size() <= size_t(row))
            m_keys.resize(size_t(row) + 1);
        // The key must be in place before the search below, which compares by it. m_pos is not
        // shifted for the inserted row; the caller sets it.
        m_keys[size_t(row)] = keyOf(row);
    }
    m_order.insert(std::lower_bound(m_order.begin(), m_order.end(), row,
                                    [this](int a, int b) { return orderLess(a, b); }),
                   row);
    invalidateVisible();
}

void Cursor::reposition(int row)
{
    if (m_orderTag.isEmpty())
        return;
    const QByteArray key = keyOf(row);
    if (key == m_keys[size_t(row)])
        return;
    // The row leaves its place (found by its old key) and takes the place of its new key; the
    // rows between move by one, and so do their places in the visible list.
    const int from = positionOf(row);
    const int current = currentRow();
    m_order.erase(m_order.begin() + from);
    // Changed while the row is out of m_order, so the search for the new place runs over rows that
    // are in order.
    m_keys[size_t(row)] = key;
    const int to = int(std::lower_bound(m_order.begin(), m_order.end(), row,
                                        [this](int a, int b) { return orderLess(a, b); })
                       - m_order.begin());
    m_order.insert(m_order.begin() + to, row);
    if (current == row) {
        m_pos = to;
    } else if (current >= 0) {
        // Closes the gap at the old place, then makes room at the new one. A row moving from 2 to
        // 5 takes position 4 to 3; one moving from 5 to 2 takes position 3 to 4. At the end
        // nothing changes, since the number of rows is the same.
        int p = m_pos > from ? m_pos - 1 : m_pos;
        m_pos = p >= to ? p + 1 : p;
    }
    // Applies the same shift to the visible places instead of asking the filter again. Whether the
    // row itself is shown is carried over; setValue() drops the list afterwards when a filter is
    // set.
    if (m_visibleValid) {
        const auto was = std::lower_bound(m_visible.begin(), m_visible.end(), from);
        const bool shown = was != m_visible.end() && *was == from;
        if (shown)
            m_visible.erase(was);
        for (int& p : m_visible) {
            if (p > from)
                --p;
            if (p >= to)
                ++p;
        }
        if (shown)
            m_visible.insert(std::lower_bound(m_visible.begin(), m_visible.end(), to), to);
    }
    emit rowsReset();
}

// ---------------------------------------------------------------- visibility and moves

void Cursor::invalidateVisible()
{
    m_visibleValid = false;
}

const std::vector<int>& Cursor::visibleList() const
{
    // Built when first needed after a change. Places are added in rising order, which the binary
    // searches over this list depend on.
    if (!m_visibleValid) {
        m_visible.clear();
        m_visible.reserve(m_order.size());
        for (size_t p = 0; p < m_order.size(); ++p) {
            if (visible(m_order[p]))
                m_visible.push_back(int(p));
        }
        m_visibleValid = true;
    }
    return m_visible;
}

// The position is not moved, so the current row can be one the new filter hides; an empty
// predicate shows the rows again.
void Cursor::setFilter(RowPredicate predicate)
{
    m_filter = std::move(predicate);
    invalidateVisible();
    emit rowsReset();
}

int Cursor::visiblePosition() const
{
    if (eof())
        return -1;
    const std::vector<int>& vis = visibleList();
    const auto it = std::lower_bound(vis.begin(), vis.end(), m_pos);
    // Gives -1 also for a current row that is hidden. With visible places 0, 3 and 4, position 3
    // gives 1 and position 2 gives -1.
    return it != vis.end() && *it == m_pos ? int(it - vis.begin()) : -1;
}

bool Cursor::goVisible(int index)
{
    leaveRow();
    const std::vector<int>& vis = visibleList();
    m_bof = false;
    if (index < 0 || index >= int(vis.size())) {
        m_pos = int(m_order.size());
        emit positionChanged();
        return false;
    }
    m_pos = vis[size_t(index)];
    emit positionChanged();
    return true;
}

RowRef Cursor::visibleRow(int index) const
{
    // The index is not checked: it must be at least 0 and below visibleCount().
    return RowRef(this, m_order[size_t(visibleList()[size_t(index)])]);
}

// Unlike go(), moves without calling leaveRow() and without asking whether the row is visible.
void Cursor::setPositionTo(int row)
{
    m_pos = positionOf(row);
    m_bof = false;
    emit positionChanged();
}

void Cursor::first()
{
    leaveRow();
    const std::vector<int>& vis = visibleList();
    m_pos = vis.empty() ? int(m_order.size()) : vis.front();
    // With nothing to show, the position is at the beginning and at the end at once.
    m_bof = vis.empty();
    emit positionChanged();
}

void Cursor::last()
{
    leaveRow();
    const std::vector<int>& vis = visibleList();
    m_pos = vis.empty() ? int(m_order.size()) : vis.back();
    m_bof = vis.empty();
    emit positionChanged();
}

void Cursor::skip(int rows)
{
    if (rows == 0)
        return;
    leaveRow();
    const std::vector<int>& vis = visibleList();
    const int end = int(m_order.size());
    if (rows > 0) {
        m_bof = false;
        if (!eof()) {
            // Counts from the first visible place after the position, so a hidden current row is
            // no step of its own. With visible places 0, 3 and 4, one step from 3 leads to 4 and
            // one step from the hidden 2 leads to 3. Going beyond the last place leads to the end.
            const auto after = std::upper_bound(vis.begin(), vis.end(), m_pos) - vis.begin();
            const qsizetype target = after + rows - 1;
            m_pos = target < qsizetype(vis.size()) ? vis[size_t(target)] : end;
        }
    } else {
        // Counts the visible places before the position. From the end all three of 0, 3 and 4 lie
        // before it, so one step back gives target 2, the last row.
        const auto before = std::lower_bound(vis.begin(), vis.end(), m_pos) - vis.begin();
        const qsizetype target = before + rows;
        if (target >= 0) {
            m_pos = vis[size_t(target)];
            m_bof = false;
        } else {
            // Moved back past the first row: the position rests on the first row.
            m_bof = true;
            m_pos = vis.empty() ? end : vis.front();
        }
    }
    emit positionChanged();
}

bool Cursor::go(qint64 recno)
{
    leaveRow();
    m_bof = false;
    const int row = rowOfRecno(recno);
    // The record number index also knows deleted and gone rows, so being found there is not
    // enough.
    if (row >= 0 && visible(row)) {
        m_pos = positionOf(row);
        emit positionChanged();
        return true;
    }
    m_pos = int(m_order.size());
    emit positionChanged();
    return false;
}

// The map is built on the first lookup after rebuildOrder() has dropped it, and -1 means no such
// row.
int Cursor::rowOfRecno(qint64 recno) const
{
    if (!m_rowIndexValid) {
        m_rowOfRecno.clear();
        m_rowOfRecno.reserve(qsizetype(m_rows.size()));
        for (size_t i = 0; i < m_rows.size(); ++i)
            m_rowOfRecno.insert(m_rows[i].recno, int(i));
        m_rowIndexValid = true;
    }
    return m_rowOfRecno.value(recno, -1);
}

void Cursor::goEnd()
{
    leaveRow();
    m_pos = int(m_order.size());
    m_bof = false;
    emit positionChanged();
}

bool Cursor::seek(const QVariant& key, const QString& tagName)
{
    const Tag* tag = findTag(tagName.isEmpty() ? m_orderTag : tagName);
    // Without a tag name and without an order there is nothing to search by: the position goes to
    // the end.
    if (!tag) {
        goEnd();
        return false;
    }
    leaveRow();
    const QVariantList parts = key.typeId() == QMetaType::QVariantList ? key.toList() : QVariantList{key};
    QByteArray wanted;
    // A list gives values for the tag's leading fields and may be shorter than the tag; parts
    // beyond its fields are ignored.
    for (int i = 0; i < parts.size() && i < tag->fields.size(); ++i) {
        const CursorField& f = m_fields[tag->fields[i]];
        const bool lastPart = i == parts.size() - 1;
        // The last part is flagged to appendKey() because the match below is on leading bytes.
        rowcodec::appendKey(wanted, f.type, parts[i], lastPart);
    }
    int found = -1;
    if (tag->name == m_orderTag) {
        // The rows whose keys begin with the wanted bytes stand together in the order; in an
        // ascending order they start where the wanted key would be inserted.
        size_t p = 0;
        if (!m_descending) {
            p = size_t(std::lower_bound(m_order.begin(), m_order.end(), wanted,
                                        [this](int row, const QByteArray& w) {
                                            return compareKeys(m_keys[size_t(row)], w) < 0;
                                        })
                       - m_order.begin());
        }
        // A hidden match is passed over and the search goes on. In ascending order the first key
        // that does not begin with the wanted bytes ends the run; in descending order the scan
        // starts at the top and goes on until a visible match or the end.
        for (; p < m_order.size(); ++p) {
            const int row = m_order[p];
            const QByteArray& k = m_keys[size_t(row)];
            if (k.startsWith(wanted)) {
                if (visible(row)) {
                    found = int(p);
                    break;
                }
            } else if (!m_descending) {
                break;
            }
        }
    } else {
        // Another tag than the order: the match that stands first in that tag's order.
        QByteArray best;
        int bestRow = -1;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            if (!visible(int(i)))
                continue;
            // m_keys belongs to the current order, so the key for the other tag is made here for
            // each visible row. Of equal keys the earlier row wins.
            const QByteArray k = keyOf(int(i), *tag);
            if (k.startsWith(wanted) && (bestRow < 0 || compareKeys(k, best) < 0)) {
                best = k;
                bestRow = int(i);
            }
        }
        if (bestRow >= 0)
            found = positionOf(bestRow);
    }
    m_bof = false;
    m_pos = found >= 0 ? found : int(m_order.size());
    emit positionChanged();
    return found >= 0;
}

// Without fromTop the search starts behind the current row, so repeated calls go from match to
// match; a miss leaves the position at the end. The predicate must not change the cursor, because
// the loop holds iterators into the visible list.
bool Cursor::locate(const RowPredicate& predicate, bool fromTop)
{
    leaveRow();
    const std::vector<int>& vis = visibleList();
    auto it = fromTop ? vis.begin() : std::upper_bound(vis.begin(), vis.end(), m_pos);
    m_bof = false;
    for (; it != vis.end(); ++it) {
        if (predicate(RowRef(this, m_order[size_t(*it)]))) {
            m_pos = *it;
            emit positionChanged();
            return true;
        }
    }
    m_pos = int(m_order.size());
    emit positionChanged();
    return false;
}

} // namespace gw
