/*
 * Builds form rows whose captions are as high as their fields, so that centring the text puts it
 * on the field's line. Both addfield forms make the caption with its buddy set, and the buddy is
 * what the caption takes its height from.
 */
#include "libs/formrows.h"

#include "libs/gigkit.h"

#include <QHBoxLayout>

namespace gw {

namespace {

// A caption as high as its field and centred on it, so that its text stands on the field's line
// whatever font the window is given later.
class RowCaption : public lblgkbase {
public:
    RowCaption() { setAlignment(Qt::AlignLeft | Qt::AlignVCenter); }

    QSize sizeHint() const override { return asHighAsTheField(lblgkbase::sizeHint()); }
    QSize minimumSizeHint() const override { return asHighAsTheField(lblgkbase::minimumSizeHint()); }

private:
    // The larger height wins: a caption of 16 beside a field of 24 asks for 24, beside a field of
    // 12 it stays at 16. The field is asked each time, so a later font change is followed.
    QSize asHighAsTheField(QSize size) const
    {
        if (const QWidget* field = buddy())
            size.setHeight(qMax(size.height(), field->sizeHint().height()));
        return size;
    }
};

QLabel* caption(const QString& text, QWidget* buddy)
{
    auto* label = new RowCaption;
    label->setText(text);
    label->setBuddy(buddy);
    return label;
}

} // namespace

formrows::formrows(QWidget* parent) : QFormLayout(parent)
{
    setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    setRowWrapPolicy(QFormLayout::DontWrapRows);
}

QLabel* formrows::addfield(const QString& text, QWidget* field)
{
    QLabel* label = caption(text, field);
    addRow(label, field);
    return label;
}

QLabel* formrows::addfield(const QString& text, QWidget* buddy, std::initializer_list<QWidget*> beside)
{
    QLabel* label = caption(text, buddy);
    auto* group = new QHBoxLayout;
    group->setContentsMargins(0, 0, 0, 0);
    // The stretch of 1 gives spare width to the buddy; the controls beside it have none.
    group->addWidget(buddy, 1);
    for (QWidget* w : beside)
        group->addWidget(w);
    addRow(label, group);
    return label;
}

} // namespace gw
