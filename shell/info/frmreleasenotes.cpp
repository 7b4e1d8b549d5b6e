#include "shell/info/frmreleasenotes.h"

#include "libs/genbuttons.h"
#include "shell/inistuff.h"
#include "shell/installeddata.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace gw {

QFont releasenotesfont()
{
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    // The family may be missing, or stand in for a proportional one: then the system's own.
    if (QFontInfo(courier).fixedPitch())
        return courier;
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

QString releasenotesmissingtext(const QString& folder)
{
    return QStringLiteral("There are no release notes to show: the file %1 is missing from %2.")
        .arg(QString::fromLatin1(kReleaseNotesFile), QDir::toNativeSeparators(folder));
}

frmreleasenotes::frmreleasenotes(QWidget* parent) : frmgkbase(parent)
{
    setObjectName(QStringLiteral("frmreleasenotes"));
    setWindowTitle(QString::fromLatin1(kReleaseNotesCaption));

    edtnotes = new edtgkbase;
    edtnotes->setObjectName(QStringLiteral("edtnotes"));
    edtnotes->setAccessibleName(QString::fromLatin1(kReleaseNotesCaption));
    edtnotes->setReadOnly(true);
    edtnotes->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtnotes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // The working folder's copy wins; without one, the installed program's.
    QString file = findInWorkingFolder(QString::fromLatin1(kReleaseNotesFile));
    if (file.isEmpty())
        file = installeddatafile(QString::fromLatin1(kReleaseNotesFile));
    QFile notes(file);
    if (!file.isEmpty() && notes.open(QIODevice::ReadOnly))
        edtnotes->setPlainText(QString::fromUtf8(notes.readAll()));
    else {
        // One sentence, wrapped to the box so that all of it shows.
        edtnotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edtnotes->setPlainText(releasenotesmissingtext(QDir::currentPath()));
    }

    Cmdok1 = new cmdok;
    Cmdok1->setObjectName(QStringLiteral("Cmdok1"));
    Cmdok1->setDefault(true);
    Cmdok1->setclick([this] { accept(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Cmdok1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtnotes, 1);
    layout->addLayout(buttons);
    resize(720, 480);
}

void frmreleasenotes::formcreated()
{
    frmgkbase::formcreated();
    // After the window's font went to every control: the notes keep their columns.
    edtnotes->setFont(releasenotesfont());
}

} // namespace gw
