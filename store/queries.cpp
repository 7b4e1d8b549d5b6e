#include "store/queries.h"

#include <deque>

namespace gw {

namespace {

// A deque: the catalogue hands out pointers that adding a query must not move.
std::deque<QueryDef>& catalogue()
{
    static std::deque<QueryDef> queries = {
        {QStringLiteral("acts_by_name"),
         QStringLiteral("SELECT act_nme, act_pk, act_nme AS myorder FROM tblAct ORDER BY act_nme NULLS FIRST"),
         QStringLiteral("the acts for an act filter, by name")},
        {QStringLiteral("setlists_browse"),
         QStringLiteral("SELECT s.pksetid, s.setdesc, s.dcreated, s.act_fk, s.fave_flg, s.set_txt, s.media_val, "
                        "COALESCE(a.act_nme, '') AS act_nme "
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
                        "COALESCE(a.act_nme, '') AS act_nme "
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
                        "FROM (SELECT DISTINCT artist FROM tblSongs) AS v ORDER BY 1"),
         QStringLiteral("every artist of the song library, once, for the song filter")},
        {QStringLiteral("distinct_tblsongs_album"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(album, '')) AS album "
                        "FROM (SELECT DISTINCT album FROM tblSongs) AS v ORDER BY 1"),
         QStringLiteral("every album of the song library, once, for the song filter")},
        {QStringLiteral("distinct_tblsongs_style"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(style, '')) AS style "
                        "FROM (SELECT DISTINCT style FROM tblSongs) AS v ORDER BY 1"),
         QStringLiteral("every style of the song library, once, for the song filter")},
        {QStringLiteral("distinct_tblsongs_tempo"),
         QStringLiteral("SELECT DISTINCT RTRIM(COALESCE(tempo, '')) AS tempo "
                        "FROM (SELECT DISTINCT tempo FROM tblSongs) AS v ORDER BY 1"),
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
        // The song details window.
        {QStringLiteral("songdetails_setlists"),
         QStringLiteral("SELECT s.pksetid, s.dcreated, s.setdesc, s.act_fk, a.act_nme "
                        "FROM tblSetlists s JOIN tblAct a ON a.act_pk = s.act_fk "
                        "WHERE EXISTS (SELECT 1 FROM tblSetSongs o WHERE o.fksetid = s.pksetid AND o.fksongid = :song) "
                        "ORDER BY s.dcreated DESC NULLS LAST, s.pksetid DESC"),
         QStringLiteral("the stored set lists holding the song at least once, each once, with their act's name, "
                        "newest first; a set list of an act that does not exist is left out")},
        {QStringLiteral("songdetails_print_lyrics"),
         QStringLiteral("SELECT songtitle, lyrics_txt FROM tblSongs WHERE pksongid = :song"),
         QStringLiteral("the stored title and lyrics of one song, for its song sheet")},
        {QStringLiteral("songdetails_print_notes"),
         QStringLiteral("SELECT songtitle, notes AS lyrics_txt FROM tblSongs WHERE pksongid = :song"),
         QStringLiteral("the stored title and notes of one song, for its song sheet (the text as lyrics_txt)")},
        {QStringLiteral("songdetails_print_tab"),
         QStringLiteral("SELECT songtitle, tab_txt AS lyrics_txt FROM tblSongs WHERE pksongid = :song"),
         QStringLiteral("the stored title and chords/tab of one song, for its song sheet (the text as lyrics_txt)")},
        // The set list window's notes and linked-files pages.
        {QStringLiteral("setnotes_print"),
         QStringLiteral("SELECT setdesc AS songtitle, set_txt AS lyrics_txt FROM tblSetlists WHERE pksetid = :set"),
         QStringLiteral("the stored description and notes of one set list, as the rows of a song text sheet")},
        {QStringLiteral("setmedia_attach"),
         QStringLiteral("SELECT a.fksongid, a.attach_txt, ss.norder "
                        "FROM tblSetSongs ss JOIN tblAttach a ON a.fksongid = ss.fksongid "
                        "WHERE ss.fksetid = :set ORDER BY ss.norder, ss.pksetsonid, a.recno"),
         QStringLiteral("the stored linked files of the songs of one set list, one row per file and "
                        "running-order entry, in running order")},
        // Printing a set list: the layout its act names, and the rows the layout prints.
        {QStringLiteral("printset_act_layout"),
         QStringLiteral("SELECT a.rpt_nme FROM tblSetlists s JOIN tblAct a ON a.act_pk = s.act_fk "
                        "WHERE s.pksetid = :set"),
         QStringLiteral("the layout named by the act of one set list (no row when the act does not exist)")},
        {QStringLiteral("printset_rows"),
         QStringLiteral("SELECT s.pksetid, s.setdesc, s.dcreated, s.act_fk AS act_fk_a, s.fave_flg AS fave_flg_a, "
                        "s.set_txt, s.media_val, r.norder, "
                        "g.pksongid, g.songtitle, g.artist, g.songlength, g.keyof, g.style, g.tempo, g.notes, "
                        "g.isactive, g.album, g.releaseyr, g.soloist, g.leadvox, g.act_fk AS act_fk_c, "
                        "g.fave_flg AS fave_flg_c, g.place_flg, g.pagebr_flg, g.lyrics_txt, g.tab_txt, "
                        "0 AS pb_id, COALESCE(a.act_nme, '') AS act_nme "
                        "FROM tblSetlists s "
                        "JOIN tblSetSongs r ON r.fksetid = s.pksetid "
                        "JOIN tblSongs g ON g.pksongid = r.fksongid "
                        "LEFT JOIN tblAct a ON a.act_pk = s.act_fk "
                        "WHERE s.pksetid = :set "
                        "ORDER BY r.norder, r.pksetsonid"),
         QStringLiteral("the stored rows of one set list as its layout prints them: the set list, each running-order "
                        "entry whose song exists and that song, in running order; pb_id is numbered afterwards")},
        // The song list import and export. The staging table is a temporary table of the connection:
        // seq numbers its rows in file order.
        {QStringLiteral("songlist_stage_drop"), QStringLiteral("DROP TABLE IF EXISTS tmpimport"),
         QStringLiteral("removes the staging table of a song list import")},
        {QStringLiteral("songlist_stage_create"),
         QStringLiteral("CREATE TEMP TABLE tmpimport (seq INTEGER PRIMARY KEY, pksongid BIGINT, songtitle TEXT, "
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
        {QStringLiteral("songlist_count"), QStringLiteral("SELECT COUNT(*) AS songs FROM tblSongs"),
         QStringLiteral("how many songs the library holds")},
        // The report windows. A period runs from :from to :through, both included, as YYYY-MM-DD
        // texts; an empty :from also takes the set lists without a date (an empty date lies before
        // every other). :act_on 0 takes every act, 1 only :act (0: the set lists or songs of no
        // act). Every order ends on a key, so equal rows always come in the same order. The songs'
        // long texts stay out of these lists (song_texts reads them for the rows that need them),
        // and the set lists of the period are read first, each with its running order, so the
        // counts never step through the song rows.
        {QStringLiteral("report_acts"),
         QStringLiteral("SELECT act_nme, act_pk FROM (SELECT '' AS act_nme, 0 AS act_pk "
                        "UNION ALL SELECT act_nme, act_pk FROM tblAct) a ORDER BY act_nme NULLS FIRST, act_pk"),
         QStringLiteral("the act list of the report windows: every act by name after the empty entry of key 0")},
        {QStringLiteral("report_setlists"),
         QStringLiteral("SELECT s.pksetid, s.setdesc, s.dcreated, s.act_fk AS act_fk_a, s.fave_flg AS fave_flg_a, "
                        "s.set_txt, s.media_val, ss.norder, g.pksongid, g.songtitle, g.artist, g.songlength, "
                        "g.keyof, g.style, g.tempo, g.isactive, g.album, g.releaseyr, g.soloist, "
                        "g.leadvox, g.act_fk AS act_fk_c, g.fave_flg AS fave_flg_c, g.place_flg, g.pagebr_flg, "
                        "COALESCE(a.act_nme, '') AS act_nme "
                        "FROM tblSetlists s "
                        "CROSS JOIN tblSetSongs ss "
                        "JOIN tblSongs g ON g.pksongid = ss.fksongid "
                        "LEFT JOIN tblAct a ON a.act_pk = s.act_fk "
                        "WHERE ss.fksetid = s.pksetid "
                        "AND ((s.dcreated IS NULL AND :from = '') OR (s.dcreated >= :from AND s.dcreated <= :through)) "
                        "AND (:act_on = 0 OR s.act_fk = :act) "
                        "ORDER BY CASE WHEN :sort = 2 THEN s.setdesc END NULLS FIRST, "
                        "CASE WHEN :sort = 1 THEN COALESCE(s.dcreated, '') END, s.pksetid, s.setdesc, "
                        "ss.norder, ss.pksetsonid"),
         QStringLiteral("the Setlists report: each set list of the period with its running order and songs (without "
                        "their long texts), and its act's name; :sort 1 by date, 2 by description")},
        {QStringLiteral("report_songs"),
         QStringLiteral("SELECT pksongid, songtitle, artist, songlength, keyof, style, tempo, isactive, album, "
                        "releaseyr, soloist, leadvox, act_fk, fave_flg, place_flg, pagebr_flg "
                        "FROM tblSongs "
                        "WHERE (:include = 3 OR (:include = 1 AND isactive = 1) OR (:include = 2 AND isactive = 0)) "
                        "AND (:act_on = 0 OR act_fk = :act) "
                        "ORDER BY CASE WHEN :sort = 3 OR :sort = 4 THEN artist END NULLS FIRST, "
                        "CASE WHEN :sort = 4 THEN album END NULLS FIRST, "
                        "CASE WHEN :sort = 5 THEN COALESCE(releaseyr, '') END, songtitle NULLS FIRST, "
                        "CASE WHEN :sort = 2 THEN COALESCE(releaseyr, '') END, pksongid"),
         QStringLiteral("the Songs List report (without long texts): :include 1 active, 2 inactive, 3 every song; "
                        ":sort 1 title, 2 title and year, 3 artist and title, 4 artist, album and title, 5 year and "
                        "title")},
        // The songs are read in full through their list index (which holds every field the query
        // reads) and each one's count is looked up; reading the counted songs by key would read
        // one page of the song table, lyrics and all, per song. The period's set lists are read
        // first and their running orders through tblsetsongs_set_song, which holds both keys, so
        // the count never reads the running-order table. The last tie-break is the count's own
        // key, which equals pksongid, so that ordering never prefers the key index.
        {QStringLiteral("report_perfcount"),
         QStringLiteral("SELECT c.perfcount, g.pksongid, g.songtitle, g.artist, g.songlength, g.keyof, g.style, "
                        "g.tempo, g.isactive, g.album, g.releaseyr, g.soloist, g.leadvox, g.act_fk, "
                        "g.fave_flg, g.place_flg, g.pagebr_flg "
                        "FROM tblSongs g "
                        "CROSS JOIN (SELECT ss.fksongid, COUNT(*) AS perfcount FROM tblSetlists s "
                        "CROSS JOIN tblSetSongs ss "
                        "WHERE ss.fksetid = s.pksetid "
                        "AND ((s.dcreated IS NULL AND :from = '') OR (s.dcreated >= :from AND s.dcreated <= :through)) "
                        "AND (:act_on = 0 OR s.act_fk = :act) "
                        "GROUP BY ss.fksongid HAVING COUNT(*) >= :threshold) c "
                        "WHERE c.fksongid = g.pksongid "
                        "ORDER BY CASE WHEN :sort = 1 THEN -c.perfcount WHEN :sort = 2 THEN c.perfcount END, "
                        "g.songtitle NULLS FIRST, c.fksongid"),
         QStringLiteral("the Performance Count report (without long texts): every song with its number of "
                        "appearances in the running orders of the period, at least :threshold; :sort 1 most first, "
                        "2 fewest first, 3 by title")},
        // A song is left out at its first appearance in the period: its appearances are found
        // through tblsetsongs_song_set, which holds both keys, and each is checked against the
        // period's set lists, listed once. The unary + keeps SQLite from driving that check
        // through the set list key's index instead, which would look up every set list of the
        // period for every song.
        {QStringLiteral("report_notperformed"),
         QStringLiteral("SELECT 0 AS perfcount, g.pksongid, g.songtitle, g.artist, g.songlength, g.keyof, g.style, "
                        "g.tempo, g.isactive, g.album, g.releaseyr, g.soloist, g.leadvox, g.act_fk, "
                        "g.fave_flg, g.place_flg, g.pagebr_flg "
                        "FROM tblSongs g "
                        "WHERE NOT EXISTS (SELECT 1 FROM tblSetSongs ss WHERE ss.fksongid = g.pksongid "
                        "AND +ss.fksetid IN (SELECT s.pksetid FROM tblSetlists s "
                        "WHERE ((s.dcreated IS NULL AND :from = '') OR (s.dcreated >= :from AND s.dcreated <= :through)) "
                        "AND (:act_on = 0 OR s.act_fk = :act))) "
                        "ORDER BY CASE WHEN :sort = 2 THEN COALESCE(g.releaseyr, '') END DESC, "
                        "CASE WHEN :sort = 3 THEN COALESCE(g.releaseyr, '') END, "
                        "CASE WHEN :sort = 4 THEN g.artist END NULLS FIRST, g.songtitle NULLS FIRST, g.pksongid"),
         QStringLiteral("the Songs Not Performed report (without long texts): every song without an appearance in the "
                        "running orders of the period; :sort 1 title, 2 year newest first, 3 year oldest first, "
                        "4 artist")},
        {QStringLiteral("song_texts"),
         QStringLiteral("SELECT notes, lyrics_txt, tab_txt FROM tblSongs WHERE pksongid = :song"),
         QStringLiteral("the long texts of one song, for a list that left them out")},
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
