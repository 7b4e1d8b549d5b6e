#include "libs/formrows.h"

#include "libs/gigkit.h"

#include <QHBoxLayout>

namespace gw {

namespace {

QLabel* caption(const QString& text, QWidget* buddy)
{
    auto* label = new lblgkbase;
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
    group->addWidget(buddy, 1);
    for (QWidget* w : beside)
        group->addWidget(w);
    addRow(label, group);
    return label;
}

} // namespace gw
