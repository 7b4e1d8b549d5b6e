/*
 * Builds the About window in its constructor: first the labels, links and button, then the nested
 * layouts that place them. The texts come from the product information helpers and the application
 * version, which must therefore be set before the window is made. The window does nothing further
 * until OK or a link is used.
 */
#include "shell/info/frmabout.h"

#include "libs/genbuttons.h"
#include "shell/info/lblhotlink.h"
#include "shell/logo.h"
#include "shell/productinfo.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace gw {

namespace {

// Plain text is forced so that characters such as < in a text are shown and not read as markup.
// The label has no parent until the layout adopts it.
lblgkbase* line(const QString& name, const QString& text)
{
    auto* label = new lblgkbase;
    label->setObjectName(name);
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

frmAbout::frmAbout(QWidget* parent, int currentYear) : frmgkbase(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString::fromLatin1(kAboutCaption));

    auto* logo = new imglogo;
    logo->setObjectName(QStringLiteral("imglogo"));
    logo->setFixedSize(96, 96);

    lblappname = line(QStringLiteral("lblappname"), QStringLiteral("Gigwright"));
    QFont big = lblappname->font();
    // Scales the label's own font, so the name follows the base size: 10 points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lblappname->setFont(big);
    lblrights = line(QStringLiteral("lblrights"), currentYear > 0 ? rightsline(currentYear) : rightsline());
    lblmaker = line(QStringLiteral("lblmaker"), QStringLiteral("Made by ") + makername());
    lblwebsite = new lblhotlink(makeraddress());
    lblwebsite->setObjectName(QStringLiteral("lblhotlink"));
    lblversion = line(QStringLiteral("lblversion"), versionline(QCoreApplication::applicationVersion()));
    lbliconcredit = line(QStringLiteral("lbliconcredit"), iconcredit());
    lbliconlink = new lblhotlink(iconcreditaddress());
    lbliconlink->setObjectName(QStringLiteral("lbliconlink"));

    Cmdok1 = new cmdok;
    Cmdok1->setObjectName(QStringLiteral("Cmdok1"));
    // Enter presses OK as well.
    Cmdok1->setDefault(true);
    Cmdok1->setclick([this] { accept(); });

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(lblappname);
    text->addWidget(lblversion);
    text->addSpacing(8);
    text->addWidget(lblrights);
    text->addWidget(lblmaker);
    // The alignment keeps the link at its own width instead of stretching it across the column.
    text->addWidget(lblwebsite, 0, Qt::AlignLeft);
    text->addSpacing(8);
    text->addWidget(lbliconcredit);
    text->addWidget(lbliconlink, 0, Qt::AlignLeft);

    auto* top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(logo, 0, Qt::AlignTop);
    top->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cmdok1);

    // Attached to the window, this layout makes the window the parent of the widgets in the
    // layouts added below.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 14);
    layout->addLayout(top);
    layout->addSpacing(12);
    // Takes up spare height, so OK stays at the bottom when the window grows.
    layout->addStretch(1);
    layout->addLayout(buttons);
}

} // namespace gw
