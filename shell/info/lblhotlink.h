#pragma once
// The hot-link label: shows a web address, underlined in the palette's link colour, with the hand
// pointer; a click (or Enter or Space while it has the focus) opens its caption in the desktop's
// browser through ShellExec, whose notice tells when it cannot.

#include "libs/gigkit.h"

namespace gw {

// The palette's link colour, made light enough to read when the theme gives a dark background
// and leaves the link at its default dark blue.
QColor readablelink(const QPalette& palette, QPalette::ColorRole background = QPalette::Window);

class lblhotlink : public lblgkbase {
    Q_OBJECT
public:
    explicit lblhotlink(const QString& address = QString(), QWidget* parent = nullptr);
    void setaddress(const QString& address);
    // Opens the caption; the ShellExec result.
    int follow();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void paintlink();
};

} // namespace gw
