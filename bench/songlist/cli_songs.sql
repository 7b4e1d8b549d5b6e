-- The table the sqlite3 command line imports the song list file into, for comparison: the
-- thirteen columns of the file, with the song table's indexes over them, in the same journal
-- mode as the program's database.
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE tblSongs (pksongid INTEGER, songtitle TEXT, artist TEXT, songlength TEXT, keyof TEXT, style TEXT,
                       tempo TEXT, notes TEXT, isactive TEXT, album TEXT, releaseyr TEXT, soloist TEXT,
                       leadvox TEXT);
CREATE UNIQUE INDEX pksongid ON tblSongs (pksongid);
CREATE INDEX songtitle ON tblSongs (songtitle);
CREATE INDEX tblsongs_list ON tblSongs (pksongid, songtitle, artist, songlength, keyof, style, tempo, isactive,
                                        album, releaseyr, soloist, leadvox);
