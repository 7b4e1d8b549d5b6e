// The report output control: its face, the layout search, the outputs and their messages, the
// save dialog and the last PDF folder, the viewer rule and the hand-off to the e-mail program.

#include "readback.h"
#include "reportstest.h"

#include "core/globals.h"
#include "core/scripteddialogs.h"
#include "reports/cntprint.h"
#include "reports/reportrenderer.h"
#include "reports/sendmod.h"
#include "store/shellexec.h"
#include "store/tempname.h"
#include "support/workfolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace gw;

namespace {

using gwtest::RecordingPresenter;

// A small layout whose report header names the copy it came from.
QByteArray layoutXml(const QString& marker)
{
    // The preview of this layout reads as the marker followed by one line per row with its
    // songtitle, which the tests compare as plain text. The marker goes into the XML as it is, so
    // it must not contain characters such as < or &.
    return QStringLiteral(R"(<layout title="Test">
  <reportheader height="20pt"><label x="0" y="0" width="300pt">%1</label></reportheader>
  <detail height="16pt"><text x="0" y="0" width="300pt">songtitle</text></detail>
</layout>
)")
        .arg(marker)
        .toUtf8();
}

// Checks all parts of a message at once. The buttons default to a single OK, which is what the
// messages of this control have.
void expectMessage(const MessageRequest& m, const QString& text, const QString& title, MsgIcon icon,
                   MsgButtons buttons = MsgButtons::Ok)
{
    EXPECT_EQ(m.text, text);
    EXPECT_EQ(m.title, title);
    EXPECT_EQ(m.icon, icon);
    EXPECT_EQ(m.buttons, buttons);
}

// A working folder with the reports folder holding the layout rpttest, a recording presenter in
// place of the print dialogs and a desktop that only records what it was asked to open.
class OutputControl : public ::testing::Test {
protected:
    OutputControl()
    {
        // Comes first: the layout is written into the reports folder, which has to exist by then.
        folder.makeFolders();
        gwtest::writeAll(QDir(g().reptpath).filePath("rpttest.gwr"), layoutXml("Reports copy"));
        // The presenter is handed over to the report module, and the fixture keeps only a plain
        // pointer for looking at what was recorded. That pointer is good until the destructor puts
        // the previous presenter back.
        auto recorder = std::make_unique<RecordingPresenter>();
        presenter = recorder.get();
        previousPresenter = rpt::setReportPresenter(std::move(recorder));
        // Two hooks: one for opening a file in its viewer, one for starting a program. Both note
        // the request in the fixture and return true, so the control goes on as if the desktop had
        // done it.
        setShellBackend({[this](const QUrl& url) {
                             opened << url.toLocalFile();
                             return true;
                         },
                         [this](const QString& program, const QStringList&, const QString&) {
                             started << program;
                             return true;
                         }});
        // Three rows in a fixed order, one of them a place marker with place_flg set. Several
        // tests compare the printed text with exactly these titles.
        rows = rpt::TableDataSet({"songtitle", "dcreated", "norder", "place_flg"});
        rows.addRow({"Open Road Morning", QDate(2026, 3, 13), 1, false});
        rows.addRow({"Harbour Lights", QDate(2026, 3, 13), 2, false});
        rows.addRow({"~ Band intros", QDate(2026, 3, 13), 3, true});
    }
    ~OutputControl() override
    {
        // Hands the previous presenter back. The recorder that was installed is returned and
        // destroyed at once, so presenter must not be used after this.
        rpt::setReportPresenter(std::move(previousPresenter));
        // The hooks hold a pointer to this fixture and have to be gone before it is.
        setShellBackend({});
    }

    // A control over the rows with the test layout, as a caller sets it up.
    std::unique_ptr<cntprint> control(int entry, const rpt::DataSet* data = nullptr)
    {
        // Gives back a control that is ready for processreport(). The layout is named without its
        // extension, and the entry is set from code, which leaves the viewer box disabled.
        auto c = std::make_unique<cntprint>();
        // The control is given a pointer, so the data set has to outlive it. Without one the rows
        // of the fixture are used.
        c->setDataSet(data ? data : &rows);
        c->setCreportfile(QDir(g().reptpath).filePath("rpttest"));
        c->setEntry(entry);
        return c;
    }

    // The user picks an entry in the drop-down with the keyboard.
    static void pick(cntprint& c, int entry)
    {
        // At most one of the two loops runs. Real key presses are used because the control treats
        // a choice by the user differently from setEntry(). The entry has to be one of the list's
        // own, or the key would stop moving the selection and the loop would not end.
        while (c.entry() < entry)
            QTest::keyClick(c.cboOutput(), Qt::Key_Down);
        while (c.entry() > entry)
            QTest::keyClick(c.cboOutput(), Qt::Key_Up);
    }

    // The text of the first page of a recorded preview. The index has to exist, so the tests
    // assert the number of previews first.
    QString previewText(int index = 0) const { return presenter->previews.at(index).pageText(0); }

    // An executable sendmod in the working folder that writes its arguments, each ended by a
    // zero byte, to sendmod.args in its current folder.
    void installFakeSendmod()
    {
        const QString path = folder.file("sendmod");
        // The script first empties sendmod.args and then appends the arguments. A zero byte cannot
        // occur inside an argument, while blanks, quotes and line breaks can, so the list can be
        // read back exactly.
        gwtest::writeAll(path, "#!/bin/sh\n: > sendmod.args\nfor a in \"$@\"; do printf '%s\\0' \"$a\" >> sendmod.args; done\n");
        // Adds the right to execute to the rights the new file already has; without it the script
        // could not be started.
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    }
    QStringList sendmodArgs() const
    {
        const QByteArray bytes = gwtest::readAll(folder.file("sendmod.args"));
        QStringList args;
        for (const QByteArray& part : bytes.split('\0'))
            args << QString::fromUtf8(part);
        // Each argument ends in a zero byte, so "a\0b\0" splits into "a", "b" and an empty part
        // that is no argument. An empty file, from a call without arguments, splits into one empty
        // part and so becomes an empty list.
        if (!args.isEmpty())
            args.removeLast();  // after the last terminator
        return args;
    }

    // Declared first and so destroyed last: the folder is still there while the other members go.
    gwtest::WorkFolder folder;
    ScopedScriptedDialogs dialogs;
    // Not owned; points at the recorder that the constructor installed.
    RecordingPresenter* presenter = nullptr;
    // What was installed before the test, kept for the destructor to put back.
    std::unique_ptr<rpt::ReportPresenter> previousPresenter;
    // Local paths of the files the control asked the desktop to open, in order. Empty means that
    // no viewer was asked for.
    QStringList opened;
    // Programs that were started through the shell hook.
    QStringList started;
    rpt::TableDataSet rows;
};

} // namespace

TEST_F(OutputControl, FaceOnCreation)
{
    // Set before the control is made, because the control takes the folder over when it is
    // created.
    g().gclastpdfpath = "/home/band/pdfs";
    cntprint c;
    EXPECT_EQ(c.lblOutput()->text(), "Send Report To:");
    EXPECT_EQ(c.lblOutput()->buddy(), c.cboOutput());
    ASSERT_EQ(c.cboOutput()->count(), 4);
    QStringList entries;
    for (int i = 0; i < 4; ++i)
        entries << c.cboOutput()->itemText(i);
    // The order matters: other tests run through the entries by number from Preview to Excel.
    EXPECT_EQ(entries, (QStringList{"Preview", "Printer", "PDF", "Export to Excel"}));
    EXPECT_FALSE(c.cboOutput()->isEditable()) << "the list is pick-only";
    EXPECT_EQ(c.entry(), cntprint::Preview);
    EXPECT_EQ(c.chkViewer()->text(), "Open in Default Viewer?");
    EXPECT_TRUE(c.chkViewer()->isChecked());
    // Ticked but not changeable: the tick already decides whether a viewer opens, while the user
    // gets to alter it only after choosing a file output.
    EXPECT_FALSE(c.chkViewer()->isEnabled());
    EXPECT_FALSE(c.lemail());
    EXPECT_TRUE(c.cfilename().isEmpty());
    EXPECT_EQ(c.cpdfpath(), "/home/band/pdfs");

    // The parts read left to right in their order.
    c.resize(c.sizeHint());
    c.show();
    EXPECT_LT(c.lblOutput()->geometry().right(), c.cboOutput()->geometry().left());
    EXPECT_LT(c.cboOutput()->geometry().right(), c.chkViewer()->geometry().left());
    const QString shots = QDir(gwtest::binDir()).filePath("../screenshots");
    QDir().mkpath(shots);
    EXPECT_TRUE(c.grab().save(QDir(shots).filePath("cntprint.png")));

    // A later setting of the last PDF folder is not taken by a control already made.
    g().gclastpdfpath.clear();
    cntprint other;
    EXPECT_TRUE(other.cpdfpath().isEmpty());
}

TEST_F(OutputControl, TheViewerBoxOpensOnlyWhenTheUserPicksAFileOutput)
{
    cntprint c;
    c.show();
    // A file output, but chosen from code.
    c.setEntry(cntprint::Pdf);
    EXPECT_FALSE(c.chkViewer()->isEnabled()) << "an entry set from code leaves the box closed";
    c.setEntry(cntprint::Preview);
    pick(c, cntprint::Printer);
    EXPECT_FALSE(c.chkViewer()->isEnabled());
    // On the way from Printer to Excel the keys pass over PDF, so this alone does not show which
    // of the two enabled the box. The two further controls below settle that.
    pick(c, cntprint::Excel);
    EXPECT_TRUE(c.chkViewer()->isEnabled());
    pick(c, cntprint::Preview);
    EXPECT_TRUE(c.chkViewer()->isEnabled()) << "once open the box stays open";
    EXPECT_TRUE(c.chkViewer()->isChecked());

    // Each file output opens it on its own: PDF through the keys, Export to Excel straight with End.
    cntprint d;
    d.show();
    pick(d, cntprint::Pdf);
    EXPECT_TRUE(d.chkViewer()->isEnabled());
    cntprint e;
    e.show();
    // End jumps straight to the last entry without passing PDF.
    QTest::keyClick(e.cboOutput(), Qt::Key_End);
    ASSERT_EQ(e.entry(), cntprint::Excel);
    EXPECT_TRUE(e.chkViewer()->isEnabled());
}

TEST_F(OutputControl, PreviewAndPrinterOpenTheSameModalPreview)
{
    for (int entry : {int(cntprint::Preview), int(cntprint::Printer)}) {
        SCOPED_TRACE(entry);
        // The control is gone at the end of this statement, so the recorded preview has to hold
        // its text on its own.
        control(entry)->processreport();
    }
    ASSERT_EQ(presenter->previews.size(), 2);
    EXPECT_TRUE(presenter->prints.isEmpty()) << "printing is done from the preview";
    EXPECT_EQ(previewText(0), previewText(1));
    // The report header once, then the detail band for each row in the order of the data set.
    EXPECT_EQ(previewText(0), "Reports copy\nOpen Road Morning\nHarbour Lights\n~ Band intros");
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(opened.isEmpty());

    // previewreport on its own shows the same.
    control(cntprint::Pdf)->previewreport();
    // The entry was PDF: previewreport() does not look at it and writes no file.
    ASSERT_EQ(presenter->previews.size(), 3);
    EXPECT_EQ(previewText(2), previewText(0));
}

TEST_F(OutputControl, ALayoutInTheCustomFolderWins)
{
    // The folder and file are found whatever their case; only the name of creportfile counts.
    QDir(folder.path()).mkdir("Custom");
    gwtest::writeAll(folder.file("Custom/RPTTEST.GWR"), layoutXml("Custom copy"));
    // Three ways to name one layout: a full path without extension, a bare name with extension,
    // and a path to a folder that does not exist in another mix of cases. All must lead to the
    // same custom file.
    const QString asGiven[] = {QDir(g().reptpath).filePath("rpttest"), "rpttest.gwr", "/nowhere/RptTest"};
    for (const QString& name : asGiven) {
        SCOPED_TRACE(name.toStdString());
        presenter->previews.clear();
        auto c = control(cntprint::Preview);
        c->setCreportfile(name);
        // The result carries the spelling found on disk, not the one that was asked for.
        EXPECT_EQ(c->resolvedLayout(), folder.file("Custom/RPTTEST.GWR"));
        c->processreport();
        ASSERT_EQ(presenter->previews.size(), 1);
        EXPECT_TRUE(previewText().startsWith("Custom copy\n"));
    }

    // Without the custom copy the reports folder's layout is used.
    QFile::remove(folder.file("Custom/RPTTEST.GWR"));
    presenter->previews.clear();
    control(cntprint::Preview)->processreport();
    ASSERT_EQ(presenter->previews.size(), 1);
    EXPECT_TRUE(previewText().startsWith("Reports copy\n"));

    // A layout only in the custom folder is found too.
    gwtest::writeAll(folder.file("Custom/rptcustomonly.gwr"), layoutXml("Only custom"));
    auto c = control(cntprint::Preview);
    // The path points into the reports folder, where no such layout exists; the name alone leads
    // to the custom folder.
    c->setCreportfile(QDir(g().reptpath).filePath("rptcustomonly"));
    c->processreport();
    // The list was not cleared since the last preview, so this one is the second, at index 1.
    ASSERT_EQ(presenter->previews.size(), 2);
    EXPECT_TRUE(previewText(1).startsWith("Only custom\n"));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(OutputControl, AMissingLayoutStopsEveryOutputWithItsMessage)
{
    struct Case {
        QString reportFile;
        QString text;
    };
    // A name of blanks counts as not set. Otherwise the message gives the path as it was set, with
    // the extension made .gwr: rptnosuch.frx is reported as rptnosuch.gwr.
    const Case cases[] = {
        {"", "Please set the cReportFile property."},
        {"  ", "Please set the cReportFile property."},
        {QDir(g().reptpath).filePath("rptnosuch"), "The file " + QDir(g().reptpath).filePath("rptnosuch.gwr") + " does not exist."},
        {"/else/where/rptnosuch.frx", "The file /else/where/rptnosuch.gwr does not exist."},
    };
    for (const Case& k : cases) {
        // Goes through all four outputs, which relies on their numbers following one another from
        // Preview to Excel.
        for (int entry = cntprint::Preview; entry <= cntprint::Excel; ++entry) {
            SCOPED_TRACE((k.reportFile + " entry " + QString::number(entry)).toStdString());
            dialogs->clear();
            auto c = control(entry);
            c->setCreportfile(k.reportFile);
            c->processreport();
            const auto shown = dialogs->messages();
            ASSERT_EQ(shown.size(), 1u);
            expectMessage(shown[0], k.text, "", MsgIcon::None);
            // The layout is checked before the user is asked for a file name, so nobody picks a
            // file for a report that cannot be made.
            EXPECT_TRUE(dialogs->fileDialogs().empty());
        }
    }
    EXPECT_TRUE(presenter->previews.isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.pdf", "*.xls"}, QDir::Files).isEmpty());
}

TEST_F(OutputControl, CancellingTheSaveDialogWritesNothingAndKeepsTheLastFolder)
{
    QDir(folder.path()).mkdir("pdfs");
    // The folder has to exist, since one that is gone would not be proposed.
    g().gclastpdfpath = folder.file("pdfs");
    struct Case {
        int entry;
        QString filter;
    };
    const Case cases[] = {{cntprint::Pdf, "PDF files (*.pdf)"}, {cntprint::Excel, "Excel 97-2003 workbooks (*.xls)"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.entry);
        dialogs->clear();
        auto c = control(k.entry);
        // An empty answer stands for Cancel.
        dialogs->answerFile("");
        c->processreport();

        const auto files = dialogs->fileDialogs();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].kind, FileDialogKind::Save);
        EXPECT_EQ(files[0].label, "File name:");
        EXPECT_EQ(files[0].fileName, "") << "no name is proposed";
        EXPECT_EQ(files[0].directory, folder.file("pdfs"));
        EXPECT_EQ(files[0].filters, QStringList{k.filter});
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 1u);
        expectMessage(shown[0], "You must specify a file name to continue.", "No File Name Specified",
                      MsgIcon::Exclamation);
        // Neither the last folder nor the file name may change when the user backs out.
        EXPECT_EQ(g().gclastpdfpath, folder.file("pdfs"));
        EXPECT_TRUE(c->cfilename().isEmpty());
    }
    EXPECT_TRUE(QDir(folder.file("pdfs")).isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList({"*.pdf", "*.xls"}, QDir::Files).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OutputControl, APdfAskedForIsWrittenWithItsExtensionAndEveryRunAsksAgain)
{
    // The starting folder and the target folder are different, so that the test can tell which of
    // them is remembered where.
    QDir(folder.path()).mkpath("old");
    QDir(folder.path()).mkpath("gigs/march");
    g().gclastpdfpath = folder.file("old");
    cntprint c;
    c.show();
    c.setDataSet(&rows);
    c.setCreportfile(QDir(g().reptpath).filePath("rpttest"));
    pick(c, cntprint::Pdf);

    // Another extension is replaced, not added to: friday.txt becomes friday.pdf.
    dialogs->answerFile(folder.file("gigs/march/friday.txt"));
    c.processreport();
    const QString first = folder.file("gigs/march/friday.pdf");
    ASSERT_TRUE(QFile::exists(first));
    EXPECT_FALSE(QFile::exists(folder.file("gigs/march/friday.txt")));
    // simplified() turns line breaks and runs of blanks into single blanks, so the comparison does
    // not depend on how the text is spaced in the PDF.
    EXPECT_EQ(gwtest::pdfText(first).simplified(), "Reports copy Open Road Morning Harbour Lights ~ Band intros");
    // The shared setting follows the user's choice, while the control's own cpdfpath() stays at
    // "old", as is checked after the second run.
    EXPECT_EQ(g().gclastpdfpath, folder.file("gigs/march"));
    EXPECT_EQ(opened, QStringList{first}) << "the box is ticked";
    // The name is dropped after each run. If it stayed, the next run would write over the same
    // file without asking.
    EXPECT_TRUE(c.cfilename().isEmpty());

    // The next run asks again, starting where the control started, not where the user saved.
    dialogs->answerFile(folder.file("gigs/saturday"));
    c.processreport();
    EXPECT_TRUE(QFile::exists(folder.file("gigs/saturday.pdf")));
    const auto files = dialogs->fileDialogs();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].directory, folder.file("old"));
    EXPECT_EQ(files[1].directory, folder.file("old"));
    EXPECT_EQ(c.cpdfpath(), folder.file("old"));
    EXPECT_EQ(g().gclastpdfpath, folder.file("gigs"));
    EXPECT_TRUE(dialogs->messages().empty());

    // The user clears the box: the file is written and not opened.
    opened.clear();
    c.chkViewer()->setChecked(false);
    // An extension in capitals is normalised too: sunday.PDF is written as sunday.pdf.
    dialogs->answerFile(folder.file("gigs/sunday.PDF"));
    c.processreport();
    EXPECT_TRUE(QFile::exists(folder.file("gigs/sunday.pdf")));
    EXPECT_TRUE(opened.isEmpty());

    // A folder that is gone is not proposed.
    c.setCpdfpath(folder.file("no/such/folder"));
    dialogs->answerFile("");
    c.processreport();
    // The dialog gets no folder at all instead of one that cannot be opened.
    EXPECT_EQ(dialogs->fileDialogs().back().directory, "");
}

TEST_F(OutputControl, APdfMadeInCodeOpensTheViewer)
{
    auto c = control(cntprint::Pdf);
    // The box is disabled but ticked, and it is the tick that counts, so the viewer opens even
    // though the user could not have changed the box.
    ASSERT_FALSE(c->chkViewer()->isEnabled());
    ASSERT_TRUE(c->chkViewer()->isChecked());
    const QString file = folder.file("setlist.pdf");
    c->setCfilename(file);
    c->processreport();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(opened, QStringList{file});
    EXPECT_TRUE(dialogs->shown().empty()) << "a given file name is not asked for";
    EXPECT_TRUE(c->cfilename().isEmpty());
}

TEST_F(OutputControl, APdfForEmailNeverOpensTheViewerAndGoesToSendmod)
{
    installFakeSendmod();
    // Values that a command shell would take apart or run.
    const QString subjects[] = {"Setlist attached: Friday at the Harbour Inn",
                                "Setlist attached: \"Rock\" & Roll; $(touch hacked) `id` --run x 'quoted' *"};
    for (const QString& subject : subjects) {
        SCOPED_TRACE(subject.toStdString());
        // Removes the arguments of the round before, so that they cannot pass for those of this
        // one.
        QFile::remove(folder.file("sendmod.args"));
        cntprint c;
        c.show();
        pick(c, cntprint::Pdf);  // the box is open and ticked
        c.setDataSet(&rows);
        c.setCreportfile(QDir(g().reptpath).filePath("rpttest"));
        c.setLemail(true);
        // get_tempname() gives the name without an extension, so it is added here.
        const QString pdf = get_tempname("pdf") + ".pdf";
        c.setCfilename(pdf);
        c.setPcSubject(subject);
        c.setPlAddressBook(true);
        c.processreport();

        EXPECT_TRUE(QFile::exists(pdf));
        EXPECT_TRUE(opened.isEmpty()) << "a PDF for e-mail is never shown";
        // The exact list also shows that the subject arrives as one argument, with its quotes,
        // blanks and signs unchanged and its "--run" not taken for an option.
        EXPECT_EQ(sendmodArgs(), (QStringList{"--run", "frmsendnew", "--attachment", pdf, "--subject", subject,
                                              "--address-book", "true"}));
        EXPECT_TRUE(dialogs->shown().empty());
    }
    // Had a shell read the subject, $(touch hacked) would have made this file in the folder where
    // sendmod runs.
    EXPECT_FALSE(QFile::exists(folder.file("hacked")));

    // The address-book choice is off unless the caller sets it.
    auto c = control(cntprint::Pdf);
    c->setLemail(true);
    c->setCfilename(folder.file("Temp/mail.pdf"));
    c->processreport();
    // The subject is passed even when it is empty, as an argument of its own, so the options keep
    // their values.
    EXPECT_EQ(sendmodArgs(), (QStringList{"--run", "frmsendnew", "--attachment", folder.file("Temp/mail.pdf"),
                                          "--subject", "", "--address-book", "false"}));
}

TEST_F(OutputControl, WithoutSendmodAPdfForEmailIsOnlyWritten)
{
    auto c = control(cntprint::Pdf);
    c->setLemail(true);
    const QString pdf = get_tempname("pdf") + ".pdf";
    c->setCfilename(pdf);
    c->processreport();
    EXPECT_TRUE(QFile::exists(pdf)) << "the PDF stays in the temp folder";
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs->shown().empty());
    // An empty name means that there is no e-mail program; that is not an error, so the run above
    // stays silent.
    EXPECT_EQ(sendmodProgram(), "");

    // A sendmod that cannot be started is said so.
    gwtest::writeAll(folder.file("SENDMOD"), "not a program");
    // Without the right to execute, the file is found but cannot be started. The name in capitals
    // also shows that the search does not depend on case.
    QFile::setPermissions(folder.file("SENDMOD"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(sendmodProgram(), folder.file("SENDMOD"));
    // The file name was dropped by the first run and has to be set again, while lemail is still on
    // from before.
    c->setCfilename(pdf);
    c->processreport();
    const auto shown = dialogs->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("The e-mail program could not be started: ")) << shown[0].text.toStdString();
    EXPECT_EQ(shown[0].title, "E-mail Not Started");
    EXPECT_EQ(shown[0].icon, MsgIcon::Exclamation);
}

TEST_F(OutputControl, AFailedPdfIsReportedAndTheMailStepStillRuns)
{
    installFakeSendmod();
    auto c = control(cntprint::Pdf);
    c->setLemail(true);
    const QString pdf = folder.file("no/such/folder/set.pdf");
    c->setCfilename(pdf);
    c->processreport();
    EXPECT_FALSE(QFile::exists(pdf));
    const auto shown = dialogs->messages();
    // One message only: the mail step that follows the failed PDF adds none.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Error: ")) << shown[0].text.toStdString();
    // "Error: " has 7 characters, so more than 8 means that at least two characters of explanation
    // follow.
    EXPECT_GT(shown[0].text.size(), 8);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].icon, MsgIcon::Stop);
    // The attachment is still named although the PDF was not written. The rest of the arguments is
    // covered by the test above and left out here.
    EXPECT_EQ(sendmodArgs().mid(0, 4), (QStringList{"--run", "frmsendnew", "--attachment", pdf}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(OutputControl, AnEmptyDataSetIsRefusedOnlyByPreviewAndPrinter)
{
    // Has columns but no rows.
    const rpt::TableDataSet empty({"songtitle", "dcreated"});
    for (int entry = cntprint::Preview; entry <= cntprint::Excel; ++entry) {
        SCOPED_TRACE(entry);
        dialogs->clear();
        const QString file = folder.file(QStringLiteral("out%1").arg(entry));
        // Used by the two file outputs. Preview and Printer refuse before they would ask.
        dialogs->answerFile(file);
        control(entry, &empty)->processreport();
        if (entry == cntprint::Preview || entry == cntprint::Printer) {
            const auto shown = dialogs->messages();
            ASSERT_EQ(shown.size(), 1u);
            expectMessage(shown[0], "No matching records found.", "No Matching Records", MsgIcon::Information);
            EXPECT_TRUE(dialogs->fileDialogs().empty());
        } else {
            EXPECT_TRUE(dialogs->messages().empty());
            EXPECT_EQ(dialogs->fileDialogs().size(), 1u);
            // The given name has no extension, so the output adds its own. An empty report or
            // workbook is still a file.
            EXPECT_TRUE(QFile::exists(file + (entry == cntprint::Pdf ? ".pdf" : ".xls")));
        }
    }
    EXPECT_TRUE(presenter->previews.isEmpty());

    // No data set at all is an empty one.
    dialogs->clear();
    // No data set is ever given to this control.
    cntprint none;
    none.setCreportfile("rpttest");
    none.previewreport();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, "No matching records found.");
}

TEST_F(OutputControl, ExportToExcelWritesEveryRowAndColumnOverAnOldFile)
{
    // The values cover text outside Latin, dates, whole numbers, flags and a long text of 3000
    // characters.
    rpt::TableDataSet data({"songtitle", "dcreated", "norder", "fave_flg", "notes"});
    data.addRow({"Подмосковные вечера", QDate(2026, 3, 13), 1, true, QString(3000, QChar(u'ж'))});
    // An empty date and a null value: both have to get through without disturbing the cells beside
    // them.
    data.addRow({"上を向いて歩こう", QDate(), 2, false, QVariant()});
    const QString file = folder.file("songs.xls");
    // The old content is no workbook, so the reading below fails unless the file was replaced as a
    // whole.
    gwtest::writeAll(file, "an old file that is not a workbook");

    auto c = control(cntprint::Excel, &data);
    // Given without an extension; the file written is songs.xls, the one that already exists.
    c->setCfilename(folder.file("songs"));
    c->processreport();
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(opened, QStringList{file}) << "the box is ticked";

    // Read back with xlrd, a reader independent of the code that wrote the file, so a mistake
    // shared by writing and reading cannot hide.
    const gwtest::ReadBook book = gwtest::readWithXlrd(file);
    ASSERT_TRUE(book.error.isEmpty()) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1);
    const auto& cells = book.sheets[0].rows;
    // The row of column names and the two data rows.
    ASSERT_EQ(cells.size(), 3);
    QStringList header;
    for (const auto& cell : cells[0])
        header << cell.value.toString();
    EXPECT_EQ(header, data.columns());
    EXPECT_EQ(cells[1][0].value.toString(), "Подмосковные вечера");
    // The cell has to be a real date, not text that looks like one; the kind shows the difference.
    EXPECT_EQ(cells[1][1].kind, "date");
    EXPECT_EQ(cells[1][1].value.toString(), "2026-03-13");
    EXPECT_EQ(cells[1][2].value.toDouble(), 1.0);
    EXPECT_EQ(cells[1][3].kind, "bool");
    EXPECT_EQ(cells[1][3].value.toBool(), true);
    EXPECT_EQ(cells[1][4].value.toString(), QString(3000, QChar(u'ж')));
    EXPECT_EQ(cells[2][0].value.toString(), "上を向いて歩こう");
    EXPECT_NE(cells[2][1].kind, "date") << "an empty date is an empty cell";
    EXPECT_EQ(cells[2][3].value.toBool(), false);
}

TEST_F(OutputControl, AWorkbookThatCannotBeWrittenIsReported)
{
    auto c = control(cntprint::Excel);
    c->setCfilename(folder.file("no/such/folder/songs.xls"));
    c->processreport();
    const auto shown = dialogs->messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.startsWith("Error: ")) << shown[0].text.toStdString();
    EXPECT_GT(shown[0].text.size(), 8);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].icon, MsgIcon::Stop);
    EXPECT_EQ(shown[0].buttons, MsgButtons::Ok);
    // The box is ticked, but a workbook that failed to be written is not handed to a viewer.
    EXPECT_TRUE(opened.isEmpty());
    // The name is dropped after a failure too, so the next run asks for another.
    EXPECT_TRUE(c->cfilename().isEmpty());
}

TEST_F(OutputControl, AFaultyLayoutIsReported)
{
    // The layout can be found, but it names a column the data set does not have.
    gwtest::writeAll(QDir(g().reptpath).filePath("rptbroken.gwr"), "<layout>\n<detail>\n<text>nosuchcolumn</text>\n</detail>\n</layout>\n");
    for (int entry : {int(cntprint::Preview), int(cntprint::Pdf)}) {
        SCOPED_TRACE(entry);
        dialogs->clear();
        auto c = control(entry);
        c->setCreportfile("rptbroken");
        // Keeps the PDF run from asking for a name.
        c->setCfilename(folder.file("broken.pdf"));
        c->processreport();
        const auto shown = dialogs->messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.startsWith("Error: ")) << shown[0].text.toStdString();
        // The message has to name the column, so that whoever wrote the layout can find the
        // mistake.
        EXPECT_TRUE(shown[0].text.contains("nosuchcolumn")) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].title, "Error");
        EXPECT_EQ(shown[0].icon, MsgIcon::Stop);
    }
    EXPECT_TRUE(presenter->previews.isEmpty());
    // A faulty layout must not leave a PDF behind.
    EXPECT_FALSE(QFile::exists(folder.file("broken.pdf")));
    EXPECT_TRUE(opened.isEmpty());
}

TEST(OutputControlHelpers, ForceextReplacesOrAddsTheExtension)
{
    // Only the last extension of the file name is replaced: my.set.list becomes my.set.pdf. A dot
    // in a folder name (b.d) does not count, and a leading dot belongs to the name, so .hidden
    // becomes .hidden.pdf.
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"/a/b/set", "/a/b/set.pdf"},
        {"/a/b/set.txt", "/a/b/set.pdf"},
        {"/a/b/set.PDF", "/a/b/set.pdf"},
        {"/a/b.d/set", "/a/b.d/set.pdf"},
        {"/a/b/my.set.list", "/a/b/my.set.pdf"},
        {"/a/b/.hidden", "/a/b/.hidden.pdf"},
        {"set", "set.pdf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forceext(c.path, "pdf"), QString(c.expected)) << c.path;
}

TEST(OutputControlHelpers, TheSettingsWindowOfSendmodTakesOnlyItsName)
{
    SendmodRequest setup;
    setup.pcTempRun = kSendmodSetup;
    setup.pcSubject = "ignored";
    // The subject set above is left out: the settings window is called with nothing but its name.
    EXPECT_EQ(sendmodArguments(setup), (QStringList{"--run", "frmsendsetup"}));
    SendmodRequest compose;
    // A request with no values set. There is no attachment, so that option is missing altogether,
    // while the subject and the address-book choice appear with their defaults.
    EXPECT_EQ(sendmodArguments(compose), (QStringList{"--run", "frmsendnew", "--subject", "", "--address-book", "false"}));
}

// A file name that is a pipe is refused with a message; the pipe stays and nothing is opened.
TEST_F(OutputControl, OutputToAPipeIsRefusedWithAMessage)
{
    // The two outputs word the refusal differently, in capital letter and quotation marks, so each
    // has its full text here.
    const std::pair<int, QString> cases[] = {
        {cntprint::Pdf, "Error: cannot write " + folder.file("out.pdf") + ": it is a pipe, not a file"},
        {cntprint::Excel, "Error: Cannot write \"" + folder.file("out.xls") + "\": it is a pipe, not a file"},
    };
    for (const auto& [entry, message] : cases) {
        const QString file = folder.file(entry == cntprint::Pdf ? "out.pdf" : "out.xls");
        // Opening a pipe for writing normally waits until someone reads from it, and here nobody
        // does. The control therefore has to notice the pipe before it opens the file, or the test
        // would hang.
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        auto c = control(entry);
        c->setCfilename(file);
        c->processreport();
        // The messages are not cleared between the two cases, so the latest one is the one to
        // compare.
        ASSERT_FALSE(dialogs->messages().empty());
        expectMessage(dialogs->messages().back(), message, "Error", MsgIcon::Stop);
        struct stat st {};
        // Still a pipe: it was neither deleted nor replaced by an ordinary file.
        EXPECT_TRUE(::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    }
    EXPECT_TRUE(opened.isEmpty());
}
