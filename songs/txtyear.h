#pragma once
// The year box: four digit positions (an empty box is allowed), its content selected when the
// box is entered, and a click into the empty box puts the caret at the first position.

#include "libs/gigkit.h"

namespace gw {

class txtyear : public txtgkbase {
    Q_OBJECT
public:
    explicit txtyear(QWidget* parent = nullptr);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace gw
