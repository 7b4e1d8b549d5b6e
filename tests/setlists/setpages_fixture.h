#pragma once
// What the tests of the notes and linked-files pages share: a band's set list whose songs carry
// notes and linked files, files on disk, and recorders for what the pages hand to the desktop
// (opening files, the file manager) and to the print preview.

#include "frmsetlist_fixture.h"

#include "reports/reportrenderer.h"
#include "libs/showinfolder.h"
#include "store/shellexec.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QUrl>

#include <memory>

namespace setpagestest {

// Records the print previews instead of opening them.
class RecordingPresenter : public gw::rpt::ReportPresenter {
public:
    bool preview(const gw::rpt::RenderedReport& report, QString*) override
    {
        previews.append(report);
        return true;
    }
    bool print(const gw::rpt::RenderedReport&, QString*, bool* cancelled) override
    {
        *cancelled = true;
        return true;
    }
    QList<gw::rpt::RenderedReport> previews;
};

class SetPagesTest : public setlistwindowtest::SetListWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A linked file of the song; the file is made on disk unless told otherwise. Its path.
    QString attach(qint64 song, const QString& name, bool make = true, const QByteArray& content = "tone");
    void setNotes(qint64 song, const QString& notes, bool placeholder = false);
    // The rows the linked files grid shows, "file name | location" each.
    static QStringList gridRows(gw::frmsetlist* w);
    static QStringList types(gw::frmsetlist* w);
    // The values of the displayed set list row in tblSetlists, buffered.
    static QVariant buffered(gw::frmsetlist* w, const QString& field);
    QString filesFolder() const { return QDir(folder.path()).filePath(QStringLiteral("library")); }

    QList<QUrl> opened;             // what ShellExec opened
    QList<QUrl> shownInFileManager;  // what the file manager was asked to show
    RecordingPresenter* presenter = nullptr;
    int act = 0;

private:
    gw::ShellBackend m_previousShell;
    gw::FileManagerShow m_previousShow;
    std::unique_ptr<gw::rpt::ReportPresenter> m_previousPresenter;
};

} // namespace setpagestest
