#pragma once
// What the set list output's tests share: the set list window's working folder with the shipped
// layouts in its reports folder, a presenter that records the preview instead of opening it, a
// desktop that records what it was asked to open, a stand-in e-mail program, and reading PDFs as
// a reader does (pdftotext).

#include "frmsetlist_fixture.h"

#include "reports/reportrenderer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace printsettest {

// Records what the preview and the printer were handed.
class RecordingPresenter : public gw::rpt::ReportPresenter {
public:
    bool preview(const gw::rpt::RenderedReport& report, QString*) override
    {
        previews.append(report);
        return true;
    }
    bool print(const gw::rpt::RenderedReport& report, QString*, bool*) override
    {
        prints.append(report);
        return true;
    }
    QList<gw::rpt::RenderedReport> previews;
    QList<gw::rpt::RenderedReport> prints;
};

// A layout that prints one line per row: norder|pb_id|songtitle|act_fk_a|act_fk_c|act_nme|place_flg,
// under a header line naming it.
QByteArray probeLayout(const QString& marker);

// The text of a PDF as pdftotext reads it (pages separated by form feeds); "" when unreadable.
// With layout, the lines keep their columns side by side, as on the page.
QString pdfText(const QString& pdf, bool layout = false);
int pdfPageCount(const QString& pdf);

class PrintSetTest : public setlistwindowtest::SetListWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The act's own layout name, stored as given.
    static void setActLayout(int act, const QString& layout);
    static void setFlag(qint64 song, const char* flag, bool on = true);
    // A file in the reports folder.
    static void writeLayout(const QString& name, const QByteArray& xml);
    // A window showing the editor page on the set list.
    gw::frmsetlist* openOn(qint64 set);

    // An executable sendmod in the program folder that writes its arguments, each ended by a zero
    // byte, to sendmod.args beside it.
    void installFakeSendmod();
    QStringList sendmodArgs() const;

    // The preview's lines, page by page.
    QList<QStringList> previewPages(int index = 0) const;

    RecordingPresenter* presenter = nullptr;
    std::unique_ptr<gw::rpt::ReportPresenter> previousPresenter;
    QStringList opened;
};

} // namespace printsettest
