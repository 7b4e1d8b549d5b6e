#pragma once
// A small gig history for the report windows' tests, and the ways their output is read back: the
// pages the preview was handed, the cells of the .xls, the text of the PDF.
//
// Acts 1 "Blue Lanterns" and 2 "Alder Street Trio". Songs (key, title, artist, year, active, act):
//   1 Open Road Morning (1998, active, 1)   2 Harbour Lights (2004, active, 0)
//   3 Cinder Waltz (no year, inactive, 1)   4 Anchor Song (1987, inactive, 0)
//   5 ~ Band intros (placeholder, active, 0) 6 Velvet Static (2011, active, 2)
//   7 Quiet Hours (no year, inactive, 1)
// Set lists (key, description, date, act, running order by song key):
//   10 Riverside Hall, 30 days ago, act 1: 1, 2, 1, 5
//   11 Undated rehearsal, no date, no act: 2, 4
//   12 Future gig, in 10 days, act 2: 6
//   13 Empty set, 5 days ago, act 1: none
//   14 Old Mill, 400 days ago, act 2: 1, 6

#include "readback.h"
#include "reportstest.h"

#include "core/scripteddialogs.h"
#include "libs/datafixture.h"
#include "libs/genbuttons.h"
#include "libs/messages.h"
#include "libs/widgettest.h"
#include "reports/frmreportbase.h"

#include <QDate>

#include <gtest/gtest.h>

#include <memory>

namespace gwtest {

using gwtest::expectMessage;

class ReportWindowsTest : public ::testing::Test {
protected:
    ReportWindowsTest();
    ~ReportWindowsTest() override;

    static QDate daysAgo(int days) { return QDate::currentDate().addDays(-days); }

    // Stores the history described above.
    void storeHistory();

    // Runs the report with OK over the Excel output into a file named by the scripted save
    // dialog; the sheet as xlrd reads it (the first row holds the column names).
    ReadSheet runToXls(gw::frmreportbase& window, const QString& name);
    // Runs the report with OK over the PDF output; the file written.
    QString runToPdf(gw::frmreportbase& window, const QString& name);
    // Runs the report with OK over Preview; the text of each page the preview was handed.
    QStringList runToPreview(gw::frmreportbase& window);

    // The values of a column of a sheet read back, below its header row, as text.
    static QStringList column(const ReadSheet& sheet, const QString& name);
    static QStringList header(const ReadSheet& sheet);

    DataFolder data;
    gw::ScopedScriptedDialogs dialogs;
    RecordingPresenter* presenter = nullptr;
    QStringList opened;

private:
    std::unique_ptr<gw::rpt::ReportPresenter> m_previousPresenter;
};

} // namespace gwtest
