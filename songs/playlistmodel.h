#pragma once
// The playlist of the media player control: the items appended, in order, one row each (the
// file's name, its full path as tooltip), with the item being played marked (a bold name and a
// play picture) so that a screen reader and the eye both find it.

#include <QAbstractListModel>
#include <QIcon>
#include <QList>
#include <QUrl>

namespace gw {

// An item of the player's media collection: one file, by its location.
struct MediaItem {
    QUrl url;
    QString name;  // what the playlist shows
    bool isValid() const { return url.isValid() && !url.isEmpty(); }
};

class PlaylistModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    void append(const MediaItem& item);
    int count() const { return int(m_items.size()); }
    const MediaItem& item(int index) const { return m_items.at(index); }
    // The item being played; -1 for none.
    int current() const { return m_current; }
    void setCurrent(int index);
    // The picture of the item being played; the other items get a blank of its size, so that
    // the names stay in line.
    void setPlayingIcon(const QIcon& playing, const QIcon& blank);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QList<MediaItem> m_items;
    int m_current = -1;
    QIcon m_playing;
    QIcon m_blank;
};

} // namespace gw
