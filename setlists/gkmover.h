#pragma once
// The mover list of the set editor: rows copied into the running order carry their song key
// (column 2) and get a running-order key of their own (column 3) from the tblSetSongs counter,
// reserved the moment the song is put in the list. A song already in the running order is added
// again only when the user says so, one question per such song.

#include "setlists/moverlist.h"

namespace gw {

class cntgkmover : public moverlist::cntmover {
    Q_OBJECT
public:
    explicit cntgkmover(QWidget* parent = nullptr);

    int moveitems(moverlist::lstbase* from) override;

protected:
    // The first row of the list whose column 2, read as a number, is the song key; -1 for none.
    int findsong(const moverlist::lstbase* list, qint64 song) const;
};

} // namespace gw
