#pragma once
// The main window's geometry in the settings: restored when the screenpos object is made at
// start-up, stored by SaveSettings at the end. The stored text is height,width,left,top; "0,0,0,0"
// stands for a maximised window.

#include <QString>

class QWidget;

namespace gw {

class screenpos {
public:
    // Restores the window from SCREENPOS (section pcsec): clamped to the screen, or maximised.
    explicit screenpos(QWidget* window);
    // Stores the window's geometry as SCREENPOS.
    void SaveSettings() const;

private:
    QWidget* m_window;
};

// The value SCREENPOS gets for a window.
QString screenposValue(const QWidget* window);
// Applies a SCREENPOS value to a window.
void applyScreenpos(QWidget* window, const QString& value);
// Stores the main window's geometry (also without a screenpos object, for the shutdown hook).
void SaveSettings();

} // namespace gw
