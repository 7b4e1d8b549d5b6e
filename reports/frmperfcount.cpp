/*
 * Adds a threshold box to the shared performance form and hands its value to the query beside the
 * period, act and sort that the base collects.
 */
#include "reports/frmperfcount.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace gw {

frmperfcount::frmperfcount(QWidget* parent)
    : frmperformancebase(parent, QStringLiteral("frmperfcount"), QString::fromLatin1(kPerfCountCaption),
                         {QStringLiteral("Performance Count (Descending)"),
                          QStringLiteral("Performance Count (Ascending)"), QStringLiteral("Song Title")})
{
    m_threshold = new spngkbase(this);
    m_threshold->setObjectName(QStringLiteral("spnThreshold"));
    // Any whole number: 1 or less keeps every song that was performed.
    m_threshold->setRange(-9999, 99999);
    m_threshold->setValue(1);
    auto* before = new lblgkbase(this);
    before->setObjectName(QStringLiteral("lblAtLeast"));
    before->setText(QStringLiteral("Only print songs with at least"));
    before->setBuddy(m_threshold);
    auto* after = new lblgkbase(this);
    after->setObjectName(QStringLiteral("lblPerformances"));
    after->setText(QStringLiteral("performances within the specified period."));
    // The buddy label speaks only the words before the box, so the rest of the sentence is
    // attached as its description.
    m_threshold->setAccessibleDescription(after->text());
    auto* row = new QHBoxLayout;
    row->addWidget(before);
    row->addWidget(m_threshold);
    row->addWidget(after);
    row->addStretch(1);
    // The base constructor has already added its rows, so rowCount() places this one below the
    // sort box, across both columns.
    choices()->addLayout(row, choices()->rowCount(), 0, 1, 2);
}

void frmperfcount::runreport()
{
    runperformance(QStringLiteral("report_perfcount"), {{QStringLiteral("threshold"), m_threshold->value()}});
}

} // namespace gw
