#pragma once
// The song filter of a set list window: zero to four criteria, each a song field and the value
// that field must hold. The fields are artist, album, style and tempo, each at most once, kept in
// that order. An empty filter means "no filter".
//
// A song satisfies the filter when each criterion's field equals its value. Trailing blanks do not
// count on either side, an empty value matches a song whose field is empty (or null), and letters
// compare exactly, upper and lower case being different. The criteria are plain data: they are
// compared field by field here, or handed as bound parameters to the store's query
// "songs_matching_filter"; they never become an expression text.

#include "store/engine/cursor.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>

namespace gw {

enum class SongField { Artist, Album, Style, Tempo };

// The fields a filter can test, in the order its criteria are kept.
inline constexpr std::array<SongField, 4> kSongFilterFields = {SongField::Artist, SongField::Album,
                                                               SongField::Style, SongField::Tempo};

// The field's name in tblSongs ("artist", "album", "style", "tempo").
QString songfieldname(SongField field);
// The field of that name (without regard to case); none for any other name.
std::optional<SongField> songfieldnamed(const QString& name);

// A text without its trailing blanks, as stored texts are compared.
QString withouttrailingblanks(const QString& text);

struct SongCriterion {
    SongField field = SongField::Artist;
    QString value;  // never has trailing blanks
    friend bool operator==(const SongCriterion&, const SongCriterion&) = default;
};

class SongFilter {
public:
    SongFilter() = default;

    bool isEmpty() const { return m_criteria.isEmpty(); }
    int size() const { return int(m_criteria.size()); }
    // The criteria in field order.
    const QList<SongCriterion>& criteria() const { return m_criteria; }

    // The field must equal the value (trailing blanks dropped); replaces the field's earlier criterion.
    void set(SongField field, const QString& value);
    void remove(SongField field);
    void clear() { m_criteria.clear(); }
    bool has(SongField field) const;
    // The field's value; none when the filter does not test the field.
    std::optional<QString> value(SongField field) const;

    // Whether a song satisfies the filter; `song` gives the song's value of a field (an invalid
    // value for a field the song does not have, which matches no criterion).
    bool matches(const std::function<QVariant(SongField)>& song) const;
    // ... for a row of a cursor over songs. A field the cursor does not have matches nothing.
    bool matches(const RowRef& song) const;
    // A cursor filter over the songs of `songs`, its fields looked up once; an empty filter lets
    // every row through. The predicate keeps its own copy of the criteria.
    RowPredicate predicate(const Cursor& songs) const;

    // The bound parameters of the query "songs_matching_filter": per field, <field>_on (1 when
    // the filter tests it, else 0) and <field> (the value, or "").
    QVariantMap queryparameters() const;

    friend bool operator==(const SongFilter&, const SongFilter&) = default;

private:
    QList<SongCriterion> m_criteria;
};

// The name of the query that lists the songs satisfying a filter (with queryparameters()).
inline constexpr const char* kSongsMatchingFilterQuery = "songs_matching_filter";

} // namespace gw

Q_DECLARE_METATYPE(gw::SongFilter)
