/*
 * Keeps at most one criterion for a song field, ordered by rank, and tests songs against all of
 * them together. Trailing blanks are cut from a criterion when it is set and from a stored value
 * when it is compared, so both sides meet in the same form. Rows can be tested directly, or
 * through predicate, which looks up the field indexes once for use on many rows; queryparameters
 * hands the same criteria to a query.
 */
#include "songs/songfilter.h"

#include <algorithm>

namespace gw {

namespace {

// The text of a stored value without trailing blanks; a null value is the empty text.
QStringView trimmedEnd(QStringView text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == u' ')
        --n;
    return text.first(n);
}

// A field the song does not have (an invalid value) equals nothing.
bool equalsValue(const QVariant& stored, const QString& value)
{
    if (!stored.isValid())
        return false;
    // A null field matches a criterion for the empty text and no other.
    if (stored.isNull())
        return value.isEmpty();
    // The string needs a name of its own because trimmedEnd returns a view into it. The comparison
    // minds case: a stored "Jazz  " equals "Jazz" but not "jazz".
    const QString text = stored.toString();
    return trimmedEnd(text) == QStringView(value);
}

int rank(SongField field)
{
    return int(field);
}

} // namespace

QString songfieldname(SongField field)
{
    switch (field) {
    case SongField::Artist: return QStringLiteral("artist");
    case SongField::Album: return QStringLiteral("album");
    case SongField::Style: return QStringLiteral("style");
    case SongField::Tempo: return QStringLiteral("tempo");
    }
    return {};
}

std::optional<SongField> songfieldnamed(const QString& name)
{
    // Case and surrounding blanks do not matter: " Album " finds the album field.
    for (SongField f : kSongFilterFields)
        if (songfieldname(f).compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return f;
    return std::nullopt;
}

QString withouttrailingblanks(const QString& text)
{
    return trimmedEnd(text).toString();
}

void SongFilter::set(SongField field, const QString& value)
{
    const SongCriterion criterion{field, withouttrailingblanks(value)};
    // Finds the first criterion whose rank is not below the new one. With ranks 0 and 3 held,
    // setting rank 2 inserts between them, while setting rank 3 replaces the one there.
    auto at = std::find_if(m_criteria.begin(), m_criteria.end(),
                           [field](const SongCriterion& c) { return rank(c.field) >= rank(field); });
    if (at != m_criteria.end() && at->field == field)
        *at = criterion;
    else
        m_criteria.insert(at, criterion);
}

void SongFilter::remove(SongField field)
{
    m_criteria.removeIf([field](const SongCriterion& c) { return c.field == field; });
}

bool SongFilter::has(SongField field) const
{
    return value(field).has_value();
}

std::optional<QString> SongFilter::value(SongField field) const
{
    for (const SongCriterion& c : m_criteria)
        if (c.field == field)
            return c.value;
    return std::nullopt;
}

bool SongFilter::matches(const std::function<QVariant(SongField)>& song) const
{
    // With no criteria this is true, so an empty filter lets every song through.
    return std::all_of(m_criteria.begin(), m_criteria.end(),
                       [&song](const SongCriterion& c) { return equalsValue(song(c.field), c.value); });
}

bool SongFilter::matches(const RowRef& song) const
{
    for (const SongCriterion& c : m_criteria) {
        if (!equalsValue(song.value(songfieldname(c.field)), c.value))
            return false;
    }
    return true;
}

RowPredicate SongFilter::predicate(const Cursor& songs) const
{
    struct Test {
        int field;
        QString value;
    };
    std::vector<Test> tests;
    for (const SongCriterion& c : m_criteria) {
        const int field = songs.fieldIndex(songfieldname(c.field));
        // A column the cursor lacks can equal nothing, so one such criterion makes the whole test
        // false for every row.
        if (field < 0)
            return [](const RowRef&) { return false; };
        tests.push_back({field, c.value});
    }
    if (tests.empty())
        return [](const RowRef&) { return true; };
    // The test owns its values, so later changes to the filter do not reach it. Its indexes come
    // from the given cursor and suit rows with the same fields.
    return [tests = std::move(tests)](const RowRef& row) {
        for (const Test& t : tests)
            if (!equalsValue(row.value(t.field), t.value))
                return false;
        return true;
    };
}

QVariantMap SongFilter::queryparameters() const
{
    QVariantMap params;
    for (SongField f : kSongFilterFields) {
        const std::optional<QString> v = value(f);
        // The extra parameter tells a criterion for the empty text from no criterion: the text is
        // empty in both cases, but artist_on is 1 in the first and 0 in the second.
        params.insert(songfieldname(f) + QStringLiteral("_on"), v ? 1 : 0);
        params.insert(songfieldname(f), v.value_or(QString(QLatin1String(""))));
    }
    return params;
}

} // namespace gw
