// The error report: one errorlog row printed with rpterr after the printer dialog, never previewed.

#include "reports/errorreport.h"

#include "reportstest.h"

#include "core/errors.h"
#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "reports/defaultlayouts.h"
#include "reports/reportrenderer.h"
#include "shell/errorhandler.h"
#include "store/shellexec.h"
#include "support/workfolder.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace gw;

namespace {

using gwtest::RecordingPresenter;

// Gives each test a work folder with the default layouts, a recording presenter in place of the
// real one, and a filled log row. Nothing reaches a printer: what would be printed is kept in
// presenter->prints for the test to read.
class ErrorReport : public ::testing::Test {
protected:
    ErrorReport()
    {
        folder.makeFolders();
        auto recorder = std::make_unique<RecordingPresenter>();
        // The plain pointer is taken before the move, because ownership goes to
        // setReportPresenter() and the tests still need to look inside.
        presenter = recorder.get();
        previous = rpt::setReportPresenter(std::move(recorder));
        QString error;
        // EXPECT and not ASSERT, since ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(rpt::installDefaultLayouts(g().reptpath, folder.path(), &error)) << error.toStdString();
        row.number = 4711;
        row.message = "Variable 'LCX' is not found.";
        row.line = "lcname = lcx";
        row.lineNo = 42;
        row.program = "loadsongs";
        // An afternoon time, so that the 12-hour form shows: 14:05:09 is printed as 02:05:09 PM.
        row.errorTime = QDateTime(QDate(2015, 12, 21), QTime(14, 5, 9));
        row.callstack = "           Level: 1\r\n         Program: gigwright\r\n";
    }
    // Puts the earlier presenter back, so later tests do not print into this one's recorder. The
    // presenter pointer is not to be used after this.
    ~ErrorReport() override { rpt::setReportPresenter(std::move(previous)); }

    gwtest::WorkFolder folder;
    ScopedScriptedDialogs dialogs;
    RecordingPresenter* presenter = nullptr;
    std::unique_ptr<rpt::ReportPresenter> previous;
    ErrorLogRow row;
};

} // namespace

TEST_F(ErrorReport, PrintsTheRowWithRpterrWithoutAPreview)
{
    QString error;
    EXPECT_TRUE(rpt::printErrorLogRow(row, folder.path(), &error)) << error.toStdString();
    ASSERT_EQ(presenter->prints.size(), 1);
    EXPECT_TRUE(presenter->previews.isEmpty());
    const QString text = presenter->prints[0].pageText(0);
    for (const char* part : {"Error Report", "4711", "Variable 'LCX' is not found.", "loadsongs", "42", "lcname = lcx",
                             "12/21/2015 02:05:09 PM", "Program: gigwright"})
        EXPECT_TRUE(text.contains(part)) << part << "\n" << text.toStdString();

    // A cancelled printer dialog prints nothing and is no failure to report.
    presenter->cancelPrinting = true;
    // The return value is false for a cancelled dialog as well as for a failure; the empty error
    // text is what tells them apart.
    EXPECT_FALSE(rpt::printErrorLogRow(row, folder.path(), &error));
    EXPECT_TRUE(error.isEmpty());

    // A damaged layout is.
    gwtest::writeAll(folder.file("rpterr.gwr"), "<layout><detail>");
    // cancelPrinting is still set, so false alone would prove little. The message naming the
    // layout file shows what went wrong.
    EXPECT_FALSE(rpt::printErrorLogRow(row, folder.path(), &error));
    EXPECT_TRUE(error.contains("rpterr.gwr")) << error.toStdString();
    QFile::remove(folder.file("rpterr.gwr"));
    // With the file gone the call fails too, and no built-in layout steps in.
    EXPECT_FALSE(rpt::printErrorLogRow(row, folder.path(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ErrorReport, TheErrorHandlerPrintsThroughTheInstalledPrinter)
{
    std::vector<int> ends;
    // Records the exit code instead of ending the process, which would take the whole test run
    // with it.
    setProgramEnd([&](int code) { ends.push_back(code); });
    setShellBackend({[](const QUrl&) { return true; }, [](const QString&, const QStringList&, const QString&) { return false; }});
    // Connects the handler to the report; without it, raising the error would have no report
    // printer to call.
    rpt::installErrorReportPrinter();
    on_error();
    // The answers are queued before the error is raised and used up in this order by the handler's
    // two questions.
    dialogs->answer(MsgResult::Yes).answer(MsgResult::No);

    raiseError({4711, "Variable 'LCX' is not found.", "lcname = lcx", "loadsongs", 42, {}});

    EXPECT_EQ(ends, std::vector<int>{1});
    ASSERT_EQ(presenter->prints.size(), 1);
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(presenter->prints[0].pageText(0).contains("Variable 'LCX' is not found."));
    EXPECT_EQ(dialogs->messages().size(), 2u) << "only the handler's two questions";

    resetErrorHandlerHooks();
    setErrorRoutine({});
    setShellBackend({});
    // The hook set above refers to the local vector, so it must be replaced before the test
    // returns. From here on, an unexpected program end counts as a test failure.
    setProgramEnd([](int code) { ADD_FAILURE() << "the program was ended with code " << code; });
}
