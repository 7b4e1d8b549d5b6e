/*
 * Builds two labelled date boxes and reads them as one range; reading the Through date can fill in
 * its box, so checkdates and dthrough may change what the user sees, while dfrom changes nothing.
 */
#include "libs/daterange.h"

#include "core/dialogs.h"
#include "libs/txtdate.h"

#include <QGridLayout>
#include <QLabel>

namespace gw {

daterange::daterange(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_from = new txtdate(this);
    m_from->setObjectName(QStringLiteral("txtFrom"));
    m_through = new txtdate(this);
    m_through->setObjectName(QStringLiteral("txtThrough"));
    auto* fromLabel = new QLabel(QStringLiteral("From Date:"), this);
    auto* throughLabel = new QLabel(QStringLiteral("Through Date:"), this);
    fromLabel->setBuddy(m_from);
    throughLabel->setBuddy(m_through);
    layout->addWidget(fromLabel, 0, 0);
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(throughLabel, 1, 0);
    layout->addWidget(m_through, 1, 1);
    m_through->setDate(QDate::currentDate());
}

QDate daterange::dfrom() const
{
    return m_from->date();
}

void daterange::setDfrom(const QDate& date)
{
    m_from->setDate(date);
}

QDate daterange::dthrough()
{
    if (m_through->isEmpty())
        m_through->setDate(lastDate());
    return m_through->date();
}

void daterange::setDthrough(const QDate& date)
{
    m_through->setDate(date);
}

bool daterange::checkdates()
{
    // The Through date is read first, so an empty box already holds 12/31/9999 when the two are
    // compared.
    const QDate through = dthrough();
    const QDate from = dfrom();
    // Equal dates pass: 3/1 through 3/1 is a range of one day. An empty From is an open start and
    // is not compared.
    if (!from.isNull() && from > through) {
        messagebox(QStringLiteral("From Date cannot be greater than To Date."), QStringLiteral("Problem With Dates"),
                   MsgIcon::Exclamation, MsgButtons::Ok);
        m_from->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

} // namespace gw
