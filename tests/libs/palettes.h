/*
 * Supplies two palettes and a scope guard that installs one for the whole application. The light
 * one is what the Fusion style reports as its standard; the dark one is set role by role. The
 * guard remembers the palette in force when it is made and puts it back when it ends, so nested
 * guards unwind in reverse order.
 */
#pragma once
// The light and a dark palette that widget tests and screenshots draw windows in, and a guard that
// makes one the application's palette for its lifetime.

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <memory>

namespace gwtest {

inline QPalette lightPalette()
{
    // The factory hands ownership to the caller, hence the unique_ptr. The palette is returned by
    // value and outlives the style.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

inline QPalette darkPalette()
{
    QPalette p;
    const QColor window(45, 45, 48), base(30, 30, 32), text(235, 235, 235), button(60, 60, 64);
    // Setting a colour for one group leaves the others alone, so all three are filled in.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled widgets differ just in the grey of window, field and button text; their
        // backgrounds stay the same.
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::WindowText, off ? QColor(130, 130, 130) : text);
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, window);
        p.setColor(group, QPalette::Text, off ? QColor(130, 130, 130) : text);
        p.setColor(group, QPalette::PlaceholderText, QColor(150, 150, 150));
        p.setColor(group, QPalette::Button, button);
        p.setColor(group, QPalette::ButtonText, off ? QColor(130, 130, 130) : text);
        p.setColor(group, QPalette::BrightText, Qt::red);
        p.setColor(group, QPalette::Highlight, QColor(42, 130, 218));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::ToolTipBase, window);
        p.setColor(group, QPalette::ToolTipText, text);
        // The bevel shades follow from the button colour: (60, 60, 64) becomes about (90, 90, 96)
        // for Light and (40, 40, 43) for Dark.
        p.setColor(group, QPalette::Light, button.lighter(150));
        p.setColor(group, QPalette::Midlight, button.lighter(120));
        p.setColor(group, QPalette::Dark, button.darker(150));
        p.setColor(group, QPalette::Mid, button.darker(120));
        p.setColor(group, QPalette::Shadow, Qt::black);
    }
    return p;
}

// The application draws in the palette while the guard lives.
class ScopedPalette {
public:
    explicit ScopedPalette(const QPalette& palette) : m_before(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~ScopedPalette() { QApplication::setPalette(m_before); }
    // A copy would restore the old palette a second time, perhaps while another guard is in force.
    ScopedPalette(const ScopedPalette&) = delete;
    ScopedPalette& operator=(const ScopedPalette&) = delete;

private:
    QPalette m_before;
};

} // namespace gwtest
