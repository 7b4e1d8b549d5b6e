#pragma once
// The product logo, drawn from its scalable picture at whatever size and pixel ratio it is shown.

#include <QPixmap>
#include <QWidget>

namespace gw {

// The logo's resource path.
QString logofile();
// The logo drawn into a square of side pixels (for icons and the help); a null pixmap when the
// picture cannot be read.
QPixmap logopixmap(int side);

// Shows the logo stretched to fit its frame, keeping its proportions, sharp at any pixel ratio.
class imglogo : public QWidget {
    Q_OBJECT
public:
    explicit imglogo(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // True when the picture was read (a broken build shows an empty frame).
    bool valid() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace gw
