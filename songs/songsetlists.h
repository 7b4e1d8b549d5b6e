#pragma once
// The page "Setlists" of the song details window: the stored set lists that hold the song, read
// only, newest first, with their date, description and act. The list is kept in the working
// cursor tmpSongSets together with the key of the song it was built for, and is built again only
// when the page is entered for another song.

#include "libs/gigkit.h"

namespace gw {

class gengrid;

class pagsongsets : public paggkbase {
    Q_OBJECT
public:
    explicit pagsongsets(QWidget* parent = nullptr);

    // Entering the page: the list is rebuilt when it was built for another song.
    void activate();
    // The window closes: the cache is dropped.
    void release();

    // The song the cached list belongs to; 0 before the first build.
    qint64 builtfor() const { return m_builtfor; }
    gengrid* grid() const { return m_grid; }

private:
    gengrid* m_grid;
    qint64 m_builtfor = 0;
    bool m_built = false;
};

inline constexpr const char* kSongSetsAlias = "tmpSongSets";

} // namespace gw
