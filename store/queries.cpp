#include "store/queries.h"

#include <deque>

namespace gw {

namespace {

// A deque: the catalogue hands out pointers that adding a query must not move.
std::deque<QueryDef>& catalogue()
{
    static std::deque<QueryDef> queries = {
        {QStringLiteral("acts_by_name"),
         QStringLiteral("SELECT act_nme, act_pk, act_nme AS myorder FROM tblAct ORDER BY act_nme"),
         QStringLiteral("the acts for an act filter, by name")},
        {QStringLiteral("setlists_browse"),
         QStringLiteral("SELECT s.pksetid, s.setdesc, s.dcreated, s.act_fk, s.fave_flg, s.set_txt, s.media_val, "
                        "IFNULL(a.act_nme, '') AS act_nme "
                        "FROM tblSetlists s LEFT JOIN tblAct a ON a.act_pk = s.act_fk "
                        "WHERE (:act = 0 OR s.act_fk = :act) "
                        "AND (:upcoming = 0 OR s.dcreated >= :today) "
                        "AND (:favorites = 0 OR s.fave_flg = 1)"),
         QStringLiteral("the stored set lists of the set list browser, with their act's name")},
        {QStringLiteral("songs_list"),
         QStringLiteral("SELECT pksongid, songtitle, artist, songlength, keyof, style, tempo, isactive, album, "
                        "releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg "
                        "FROM tblSongs WHERE (:act = 0 OR act_fk = 0 OR act_fk = :act)"),
         QStringLiteral("the songs offered for an act (0: every song), without long texts; the cursor orders them")},
        {QStringLiteral("findset_setlists"),
         QStringLiteral("SELECT s.pksetid, s.setdesc, s.dcreated, s.act_fk, s.fave_flg, s.set_txt, s.media_val, "
                        "IFNULL(a.act_nme, '') AS act_nme "
                        "FROM tblSetlists s LEFT JOIN tblAct a ON a.act_pk = s.act_fk "
                        "WHERE (:act = 0 OR s.act_fk = :act)"),
         QStringLiteral("the stored set lists the set finder offers (of one act, or of every act for 0), with "
                        "their act's name, empty when the act does not exist")},
        {QStringLiteral("findset_setsongs"),
         QStringLiteral("SELECT pksetsonid, fksetid, fksongid, norder FROM tblSetSongs WHERE fksetid = :set "
                        "ORDER BY norder, pksetsonid"),
         QStringLiteral("the stored running order of one set list, in running order, for copying it")},
        // The distinct-values drop-downs: one query per source field, named distinct_<table>_<field>.
        // Every stored song counts (active or not, any act); an empty or null value is one empty
        // entry; trailing blanks do not make a value of their own; ascending by character code.
        // The inner DISTINCT first: the outer expressions then run once per value, not per song.
        {QStringLiteral("distinct_tblsongs_artist"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(artist, '')) AS artist "
                        "FROM (SELECT DISTINCT artist FROM tblSongs) ORDER BY 1"),
         QStringLiteral("every artist of the song library, once, for the song filter")},
        {QStringLiteral("distinct_tblsongs_album"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(album, '')) AS album "
                        "FROM (SELECT DISTINCT album FROM tblSongs) ORDER BY 1"),
         QStringLiteral("every album of the song library, once, for the song filter")},
        {QStringLiteral("distinct_tblsongs_style"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(style, '')) AS style "
                        "FROM (SELECT DISTINCT style FROM tblSongs) ORDER BY 1"),
         QStringLiteral("every style of the song library, once, for the song filter")},
        {QStringLiteral("distinct_tblsongs_tempo"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(tempo, '')) AS tempo "
                        "FROM (SELECT DISTINCT tempo FROM tblSongs) ORDER BY 1"),
         QStringLiteral("every tempo of the song library, once, for the song filter")},
        // The songs that satisfy a song filter: per field, <field>_on 0 skips the test, 1 keeps the
        // songs whose field (trailing blanks and null as empty) equals <field> exactly. Without an
        // order of its own it reads the song index that holds every field it returns, not the rows.
        {QStringLiteral("songs_matching_filter"),
         QStringLiteral("SELECT pksongid, songtitle, artist, album, style, tempo, act_fk, isactive, fave_flg "
                        "FROM tblSongs "
                        "WHERE (:artist_on = 0 OR RTRIM(COALESCE(artist, '')) = :artist) "
                        "AND (:album_on = 0 OR RTRIM(COALESCE(album, '')) = :album) "
                        "AND (:style_on = 0 OR RTRIM(COALESCE(style, '')) = :style) "
                        "AND (:tempo_on = 0 OR RTRIM(COALESCE(tempo, '')) = :tempo)"),
         QStringLiteral("the songs satisfying a song filter, without long texts; the cursor orders them")},
        // The song list import and export. The staging table is a temporary table of the connection:
        // seq numbers its rows in file order.
        {QStringLiteral("songlist_stage_drop"), QStringLiteral("DROP TABLE IF EXISTS tmpimport"),
         QStringLiteral("removes the staging table of a song list import")},
        {QStringLiteral("songlist_stage_create"),
         QStringLiteral("CREATE TEMP TABLE tmpimport (seq INTEGER PRIMARY KEY, pksongid INTEGER, songtitle TEXT, "
                        "artist TEXT, songlength TEXT, keyof TEXT, style TEXT, tempo TEXT, notes TEXT, "
                        "isactive INTEGER, album TEXT, releaseyr TEXT, soloist TEXT, leadvox TEXT)"),
         QStringLiteral("the empty staging table of a song list import")},
        {QStringLiteral("songlist_stage_add"),
         QStringLiteral("INSERT INTO tmpimport (seq, pksongid, songtitle, artist, songlength, keyof, style, tempo, "
                        "notes, isactive, album, releaseyr, soloist, leadvox) "
                        "VALUES (:seq, :pksongid, :songtitle, :artist, :songlength, :keyof, :style, :tempo, :notes, "
                        ":isactive, :album, :releaseyr, :soloist, :leadvox)"),
         QStringLiteral("one staged row of a song list import")},
        {QStringLiteral("songlist_stage_rows"),
         QStringLiteral("SELECT pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, isactive, album, "
                        "releaseyr, soloist, leadvox FROM tmpimport ORDER BY seq"),
         QStringLiteral("the staged rows of a song list import, in file order, for the preview")},
        {QStringLiteral("songlist_insert"),
         QStringLiteral("INSERT INTO tblSongs (pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, "
                        "isactive, album, releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg) "
                        "SELECT :firstkey + seq - 1, songtitle, artist, songlength, keyof, style, tempo, notes, "
                        "isactive, album, releaseyr, soloist, leadvox, 0, 0, 0, 0 "
                        "FROM tmpimport WHERE seq >= :fromseq AND seq <= :toseq ORDER BY seq"),
         QStringLiteral("stores a run of staged rows as new songs under consecutive new keys")},
        {QStringLiteral("songlist_export"),
         QStringLiteral("SELECT pksongid, songtitle, artist, songlength, keyof, style, tempo, notes, isactive, album, "
                        "releaseyr, soloist, leadvox FROM tblSongs ORDER BY recno"),
         QStringLiteral("every song in stored order, with the columns of the song list file")},
        {QStringLiteral("songlist_count"), QStringLiteral("SELECT COUNT(*) FROM tblSongs"),
         QStringLiteral("how many songs the library holds")},
    };
    return queries;
}

} // namespace

const QueryDef* findQuery(const QString& name)
{
    for (const QueryDef& q : catalogue()) {
        if (q.name.compare(name, Qt::CaseInsensitive) == 0)
            return &q;
    }
    return nullptr;
}

QStringList queryNames()
{
    QStringList names;
    for (const QueryDef& q : catalogue())
        names.append(q.name);
    return names;
}

bool registerQuery(const QueryDef& query)
{
    if (query.name.isEmpty() || findQuery(query.name))
        return false;
    catalogue().push_back(query);
    return true;
}

} // namespace gw
