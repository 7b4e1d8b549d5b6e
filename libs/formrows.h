#pragma once
// Rows of a caption and its field, laid out alike in every window: captions in one column,
// left aligned and centred on their field's line, fields beside them; a field grows to the
// window's width only when it may (a short box keeps its fitted width). Each caption is a label
// whose buddy is the field, so its access key moves there and a screen reader names the field by
// it.

#include <QFormLayout>

class QLabel;

namespace gw {

class formrows : public QFormLayout {
    Q_OBJECT
public:
    explicit formrows(QWidget* parent = nullptr);

    // A row for one control: the caption's buddy is the control. The caption's label.
    QLabel* addfield(const QString& caption, QWidget* field);
    // A row whose field is a group of controls (a box and its "..." button): the caption's buddy
    // is the given control of the group.
    QLabel* addfield(const QString& caption, QWidget* buddy, std::initializer_list<QWidget*> beside);
};

} // namespace gw
