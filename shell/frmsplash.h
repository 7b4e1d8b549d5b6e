#pragma once
// The splash window: borderless, shown while the program starts.

#include <QWidget>

namespace gw {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);
};

} // namespace gw
