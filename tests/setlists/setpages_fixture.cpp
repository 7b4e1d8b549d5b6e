#include "setpages_fixture.h"

#include <QFileInfo>

#include "core/globals.h"
#include "libs/gengrid.h"
#include "libs/gigkit.h"
#include "libs/widgettest.h"
#include "reports/defaultlayouts.h"
#include "store/engine/cursor.h"
#include "store/engine/workspace.h"

using namespace findsettest;

namespace setpagestest {

void SetPagesTest::SetUp()
{
    SetListWindowTest::SetUp();
    QDir().mkpath(filesFolder());
    QString error;
    ASSERT_TRUE(gw::rpt::installDefaultLayouts(gw::g().reptpath, folder.path(), &error)) << error.toStdString();
    gw::ShellBackend backend;
    backend.openUrl = [this](const QUrl& url) {
        opened << url;
        return true;
    };
    backend.startProgram = [](const QString&, const QStringList&, const QString&) { return true; };
    m_previousShell = gw::setShellBackend(backend);
    m_previousShow = gw::setFileManagerShow([this](const QString& item) {
        shownInFileManager << QUrl::fromLocalFile(QFileInfo(item).absoluteFilePath());
        return true;
    });
    auto recorder = std::make_unique<RecordingPresenter>();
    // The raw pointer is taken before the move empties the unique_ptr; it is good only while the
    // recorder stays installed, until TearDown.
    presenter = recorder.get();
    m_previousPresenter = gw::rpt::setReportPresenter(std::move(recorder));
    act = addAct(QStringLiteral("The Blue Lantern Quartet"));
}

void SetPagesTest::TearDown()
{
    windows.clear();
    gw::rpt::setReportPresenter(std::move(m_previousPresenter));
    gw::setFileManagerShow(m_previousShow);
    gw::setShellBackend(m_previousShell);
    SetListWindowTest::TearDown();
}

QString SetPagesTest::attach(qint64 song, const QString& name, bool make, const QByteArray& content)
{
    const QString path = QDir(filesFolder()).filePath(name);
    if (make) {
        // The name may hold subfolders, as in "Charts/x.pdf", and QFile does not create missing
        // folders. With make false only the row is stored, linking to a path nothing was written
        // to.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << path;
        f.write(content);
    }
    sql(QStringLiteral("INSERT INTO tblAttach (fksongid, attach_txt) VALUES (?, ?)"), {song, path});
    return path;
}

void SetPagesTest::setNotes(qint64 song, const QString& notes, bool placeholder)
{
    sql(QStringLiteral("UPDATE tblSongs SET notes = ?, place_flg = ? WHERE pksongid = ?"), {notes, placeholder ? 1 : 0, song});
}

QStringList SetPagesTest::gridRows(gw::frmsetlist* w)
{
    QStringList rows;
    auto* grid = w->pages()->widget(3)->findChild<gw::gengrid*>(QStringLiteral("Gengrid1"));
    const QAbstractItemModel* model = grid ? grid->model() : nullptr;
    // A missing grid leaves the model null and gives an empty list instead of a crash.
    for (int row = 0; model && row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString() + QStringLiteral(" | ") + model->index(row, 1).data().toString();
    return rows;
}

QStringList SetPagesTest::types(gw::frmsetlist* w)
{
    QStringList entries;
    auto* box = w->pages()->widget(3)->findChild<gw::cbogkbase*>(QStringLiteral("cboExt"));
    for (int i = 0; box && i < box->count(); ++i)
        entries << box->itemText(i);
    return entries;
}

QVariant SetPagesTest::buffered(gw::frmsetlist* w, const QString& field)
{
    gw::Cursor* sets = w->workspace().cursor(QStringLiteral("tblSetlists"));
    return sets && !sets->eof() ? sets->value(field) : QVariant();
}

} // namespace setpagestest
