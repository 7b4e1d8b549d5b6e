/*
 * Lays out the name box and the button in one row and hands typing and clicks on to the functions
 * the derived picker supplies.
 */
#include "libs/pickerbox.h"

#include "libs/txtpickname.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace gw {

pickerbox::pickerbox(const QString& buttonName, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new txtpickname(this);
    m_box->setObjectName(QStringLiteral("txtFile_Name"));
    m_button = new QPushButton(QStringLiteral("&Browse..."), this);
    m_button->setObjectName(buttonName);
    // In a dialog an auto-default button could be pressed by Enter in the name box.
    m_button->setAutoDefault(false);
    layout->addWidget(m_box, 1);
    layout->addWidget(m_button);
    // textEdited comes only from the user's editing, so the setText in refresh does not write the
    // value back to the store.
    connect(m_box, &QLineEdit::textEdited, this, [this](const QString& text) { storeTyped(text); });
    connect(m_button, &QPushButton::clicked, this, [this] { browseclicked(); });
}

void pickerbox::refresh()
{
    // Setting the same text again would move the cursor to the end and lose the undo history.
    if (m_box->text() != boundValue())
        m_box->setText(boundValue());
}

} // namespace gw
