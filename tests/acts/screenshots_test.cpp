// Pictures of the acts window (both pages, with a few acts) and of a plain data form, drawn at
// pixel ratios 1 and 2 into the build folder's screenshots folder for a reviewer to look at. The
// test also checks what a look at them would: no control is smaller than it needs to be to show
// its text, and every control lies inside its window.

#include "actstest.h"

#include "libs/palettes.h"
#include "store/engine/cursor.h"

#include "libs/genbuttons.h"
#include "libs/genform.h"
#include "libs/gengrid.h"
#include "libs/genpageframe.h"
#include "libs/gigkit.h"
#include "store/engine/buffering.h"
#include "store/engine/tableaccess.h"
#include "store/engine/workspace.h"

#include <QAbstractButton>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

using namespace actstest;

namespace {

QString screenshotFolder()
{
    const QString folder = QDir(gwtest::binDir()).absoluteFilePath(QStringLiteral("../screenshots"));
    QDir().mkpath(folder);
    return QDir::cleanPath(folder);
}

// Draws the window at the pixel ratio and saves it; the picture's size in pixels.
QSize shoot(QWidget& window, const QString& name, qreal ratio)
{
    QPixmap picture(window.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(window.palette().color(QPalette::Window));
    window.render(&picture);
    const QString file = QDir(screenshotFolder()).filePath(QStringLiteral("%1@%2x.png").arg(name).arg(ratio));
    EXPECT_TRUE(picture.save(file)) << file.toStdString();
    return picture.size();
}

// Every visible label, button and text box of the window is as large as its text needs and lies
// inside the window.
void expectNothingClipped(QWidget& window)
{
    const QRect inside = window.rect();
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)
                                           || qobject_cast<QLineEdit*>(w)))
            continue;
        if (qobject_cast<QAbstractButton*>(w) && w->parentWidget() && w->parentWidget()->inherits("QTabBar"))
            continue;  // the tab bar's own scroll buttons
        const QString what = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        const QSize need = w->minimumSizeHint();
        EXPECT_GE(w->width(), need.width()) << what.toStdString();
        EXPECT_GE(w->height(), need.height()) << what.toStdString();
        const QRect placed(w->mapTo(&window, QPoint(0, 0)), w->size());
        EXPECT_TRUE(inside.contains(placed)) << what.toStdString();
    }
}

// A plain data form on tblAct, as a window made of the framework's classes looks.
class ActForm : public gw::genform {
public:
    ActForm()
    {
        setWindowTitle(QStringLiteral("Act"));
        resize(460, 150);
        setcalias(QStringLiteral("tblAct"));
        gw::usetable(dataworkspace(), QStringLiteral("tblAct"));
        gw::setbuff(dataworkspace(), 5, QStringLiteral("tblAct"));
        auto* name = new gw::txtgkbase;
        name->setObjectName(QStringLiteral("txtact_nme"));
        name->setCObjMode(QStringLiteral("M"));
        auto* layoutName = new gw::txtgkbase;
        layoutName->setObjectName(QStringLiteral("txtrpt_nme"));
        auto* fields = new QGridLayout;
        auto* nameLabel = new gw::lblgkbase;
        nameLabel->setText(QStringLiteral("Name of Act:"));
        auto* layoutLabel = new gw::lblgkbase;
        layoutLabel->setText(QStringLiteral("Setlist Layout to Use:"));
        fields->addWidget(nameLabel, 0, 0);
        fields->addWidget(name, 0, 1);
        fields->addWidget(layoutLabel, 1, 0);
        fields->addWidget(layoutName, 1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(new gw::cmdadd);
        buttons->addWidget(new gw::cmdsave);
        buttons->addWidget(new gw::cmdundo);
        buttons->addWidget(new gw::cmddelete);
        buttons->addStretch(1);
        buttons->addWidget(new gw::cmdexit);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(fields);
        layout->addStretch(1);
        layout->addLayout(buttons);
        name->setcontrolsource(QStringLiteral("tblact.act_nme"));
        layoutName->setcontrolsource(QStringLiteral("tblact.rpt_nme"));
    }
};

} // namespace

TEST_F(ActsTest, ScreenshotsOfTheActsWindowAndADataFormInLightAndDarkPalettes)
{
    addAct(QStringLiteral("The Stage Band"), QStringLiteral("rptSetlistLarge"));
    addAct(QStringLiteral("Acoustic Duo"));
    addAct(QStringLiteral("Motown Revue"), QStringLiteral("rptMotown"));
    addAct(QStringLiteral("Zydeco Kings and the Bayou Horns of Lafayette Parish"));
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        gwtest::ScopedPalette palette(dark ? gwtest::darkPalette() : gwtest::lightPalette());
        const QString look = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
        Caller caller;
        ActsWindow acts(caller);
        acts.pick(QStringLiteral("Motown Revue"));
        for (qreal ratio : {1.0, 2.0}) {
            acts.clickTab(0);
            expectNothingClipped(acts.window());
            EXPECT_EQ(shoot(acts.window(), QStringLiteral("acts-list") + look, ratio), acts.window().size() * ratio);
            acts.clickTab(1);
            expectNothingClipped(acts.window());
            shoot(acts.window(), QStringLiteral("acts-details") + look, ratio);
        }
        // The window at its smallest still shows everything.
        acts.window().resize(acts.window().minimumSize());
        QCoreApplication::processEvents();
        expectNothingClipped(acts.window());
        shoot(acts.window(), QStringLiteral("acts-details-smallest") + look, 1);
        acts.window().resize(acts.window().minimumSize() * 3 / 2);
        acts.clickTab(0);
        QCoreApplication::processEvents();
        expectNothingClipped(acts.window());
        shoot(acts.window(), QStringLiteral("acts-list-enlarged") + look, 1);
        acts.clickTab(1);
        acts.exit->click();

        ActForm form;
        form.show();
        QCoreApplication::processEvents();
        expectNothingClipped(form);
        for (qreal ratio : {1.0, 2.0})
            shoot(form, QStringLiteral("actform") + look, ratio);
        // Saved without a name: the name shows its highlight.
        gw::Cursor* c = form.dataworkspace().cursor(QStringLiteral("tblAct"));
        ASSERT_NE(c, nullptr);
        form.donew();
        EXPECT_FALSE(form.validateform());
        QCoreApplication::processEvents();
        for (qreal ratio : {1.0, 2.0})
            shoot(form, QStringLiteral("actform-mandatory") + look, ratio);
        form.dorevert();
        ASSERT_GE(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].title, "Required Fields");
        dialogs->clear();
    }
}
