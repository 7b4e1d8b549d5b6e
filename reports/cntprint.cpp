/*
 * Puts a caller's rows out on screen, as a PDF or as a spreadsheet. processreport first finds the
 * layout, trying the custom folder before the reports folder, then branches on the combo box
 * entry: Preview and Printer both open the preview, while the two file outputs use a preset name
 * or ask for one. The data set, layout name and options must be set before the run. A folder
 * picked in the save dialog is kept in the globals, where controls made later find it.
 */
#include "reports/cntprint.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "reports/datasetxls.h"
#include "reports/defaultlayouts.h"
#include "reports/layout.h"
#include "reports/reportrenderer.h"
#include "reports/sendmod.h"
#include "store/shellexec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>

namespace gw {

namespace {

const QString kPdfExtension = QStringLiteral("pdf");
const QString kXlsExtension = QStringLiteral("xls");

// The folder "custom" under the program folder, whatever the case of its name; "" when absent.
QString customFolder()
{
    // QDir takes an empty path as the current folder, so without this test the search would run
    // there.
    if (g().progpath.isEmpty())
        return {};
    const QDir program(g().progpath);
    // Listing the folders and comparing names finds "Custom" or "CUSTOM" even where the file
    // system tells case apart.
    const QFileInfoList dirs = program.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& info : dirs)
        if (info.fileName().compare(QLatin1String("custom"), Qt::CaseInsensitive) == 0)
            return info.absoluteFilePath();
    return {};
}

// Stands in when no data set was given, so that null is handled like zero rows. The object is
// static, so the returned reference stays valid.
const rpt::DataSet& emptyDataSet()
{
    static const rpt::TableDataSet empty;
    return empty;
}

void showFailure(const QString& text)
{
    messagebox(QStringLiteral("Error: ") + text, QStringLiteral("Error"), MsgIcon::Stop, MsgButtons::Ok);
}

} // namespace

// Only the file name is searched for a dot, and only its last extension goes: "a.b/list" with
// "pdf" gives "a.b/list.pdf", and "set.one.txt" gives "set.one.pdf". A leading dot starts no
// extension, so ".list" becomes ".list.pdf".
QString forceext(const QString& path, const QString& ext)
{
    const QString name = QFileInfo(path).fileName();
    // Cut from the given text, because QFileInfo::path would return "." for a bare name.
    const QString folder = path.left(path.size() - name.size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return folder + stem + QLatin1Char('.') + ext;
}

cntprint::cntprint(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cntprint"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_label = new QLabel(QStringLiteral("Send Report To:"), this);
    m_label->setObjectName(QStringLiteral("lblOutput"));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("cboOutput"));
    m_combo->setEditable(false);
    // The items must stand in the order of Output, since entry and setEntry convert by position
    // alone.
    m_combo->addItems({QStringLiteral("Preview"), QStringLiteral("Printer"), QStringLiteral("PDF"),
                       QStringLiteral("Export to Excel")});
    m_combo->setCurrentIndex(0);
    m_label->setBuddy(m_combo);
    m_viewer = new QCheckBox(QStringLiteral("Open in Default Viewer?"), this);
    m_viewer->setObjectName(QStringLiteral("chkViewer"));
    // Checked although disabled: the code reads only isChecked, so an output set from code opens
    // the viewer unless the box has been cleared.
    m_viewer->setChecked(true);
    m_viewer->setEnabled(false);

    layout->addWidget(m_label);
    layout->addWidget(m_combo);
    layout->addSpacing(12);
    layout->addWidget(m_viewer);
    layout->addStretch(1);

    // Only a choice the user makes opens the check box; once open it stays open.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        // The index counts from 0 and Output from 1: picking "PDF" gives 2 + 1 = 3. setEntry does
        // not get here, as setCurrentIndex does not emit activated.
        if (index + 1 == Pdf || index + 1 == Excel)
            m_viewer->setEnabled(true);
    });

    // Read once. askFileName updates only the global, so this control keeps its starting folder
    // until setCpdfpath changes it.
    if (!g().gclastpdfpath.isEmpty())
        m_cpdfpath = g().gclastpdfpath;
}

cntprint::~cntprint() = default;

int cntprint::entry() const
{
    return m_combo->currentIndex() + 1;
}

void cntprint::setEntry(int entry)
{
    // A number outside 1 to 4 is ignored and the earlier choice stays.
    if (entry >= Preview && entry <= Excel)
        m_combo->setCurrentIndex(entry - 1);
}

bool cntprint::openInViewer() const
{
    return m_viewer->isChecked();
}

QString cntprint::resolvedLayout() const
{
    if (m_creportfile.trimmed().isEmpty())
        return {};
    // The caller's folder is dropped, so a custom copy wins even when creportfile is a full path
    // into the reports folder.
    const QString name = forceext(QFileInfo(m_creportfile).fileName(), QString::fromLatin1(rpt::kLayoutExtension));
    const QString custom = customFolder();
    if (!custom.isEmpty()) {
        // A custom folder without this layout is no failure; the search goes on in the reports
        // folder.
        const QString found = rpt::findLayoutFile(custom, name);
        if (!found.isEmpty())
            return found;
    }
    if (g().reptpath.isEmpty())
        return {};
    return rpt::findLayoutFile(g().reptpath, name);
}

// Turns the silent "" of resolvedLayout into a message, with separate texts for an unset property
// and a missing file. Callers just stop on "".
QString cntprint::resolveOrSay() const
{
    if (m_creportfile.trimmed().isEmpty()) {
        messagebox(QStringLiteral("Please set the cReportFile property."), QString());
        return {};
    }
    const QString layout = resolvedLayout();
    if (layout.isEmpty()) {
        messagebox(QStringLiteral("The file ") + forceext(m_creportfile, QString::fromLatin1(rpt::kLayoutExtension))
                       + QStringLiteral(" does not exist."),
                   QString());
    }
    return layout;
}

void cntprint::processreport()
{
    const QString layout = resolveOrSay();
    if (layout.isEmpty())
        return;
    const int output = entry();
    if (output == Preview || output == Printer) {
        showPreview(layout);
    } else {
        QString file = m_cfilename.trimmed();
        if (file.isEmpty())
            file = askFileName(output);
        if (file.isEmpty()) {
            messagebox(QStringLiteral("You must specify a file name to continue."),
                       QStringLiteral("No File Name Specified"), MsgIcon::Exclamation, MsgButtons::Ok);
        } else if (output == Pdf) {
            // The extension is forced whatever name was given: "list.txt" is written as
            // "list.pdf".
            writePdf(layout, forceext(file, kPdfExtension));
        } else {
            writeSpreadsheet(forceext(file, kXlsExtension));
        }
    }
    // Without this, the next run would write to the same name without asking.
    m_cfilename.clear();
}

void cntprint::previewreport()
{
    const QString layout = resolveOrSay();
    if (!layout.isEmpty())
        showPreview(layout);
}

void cntprint::showPreview(const QString& layout)
{
    const rpt::DataSet& data = m_data ? *m_data : emptyDataSet();
    // writePdf and writeSpreadsheet make no such test and pass an empty data set on.
    if (data.rowCount() == 0) {
        messagebox(QStringLiteral("No matching records found."), QStringLiteral("No Matching Records"),
                   MsgIcon::Information, MsgButtons::Ok);
        return;
    }
    rpt::ReportRenderer renderer;
    QString error;
    // preview runs only after the layout has loaded, so error holds the text of the step that
    // failed.
    if (!renderer.load(layout, &error) || !renderer.preview(data, &error))
        showFailure(error);
}

QString cntprint::askFileName(int output)
{
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.title = QStringLiteral("Save As");
    request.caption = QStringLiteral("Save");
    request.label = QStringLiteral("File name:");
    // A remembered folder that is gone is left out of the request.
    if (!m_cpdfpath.isEmpty() && QFileInfo(m_cpdfpath).isDir())
        request.directory = m_cpdfpath;
    request.filters = {output == Pdf ? QStringLiteral("PDF files (*.pdf)")
                                     : QStringLiteral("Excel 97-2003 workbooks (*.xls)")};
    const QString chosen = dialogs().file(request).trimmed();
    // Spreadsheet folders are remembered too; a cancelled dialog leaves the old folder in place.
    if (!chosen.isEmpty())
        g().gclastpdfpath = QFileInfo(chosen).absolutePath();
    return chosen;
}

void cntprint::writePdf(const QString& layout, const QString& file)
{
    const rpt::DataSet& data = m_data ? *m_data : emptyDataSet();
    rpt::ReportRenderer renderer;
    QString error;
    const bool written = renderer.load(layout, &error) && renderer.renderPdf(data, file, &error);
    if (!written)
        showFailure(error);
    // A PDF that goes out by e-mail is never shown.
    const bool noViewer = !m_viewer->isChecked() || m_lemail;
    if (written && !noViewer)
        ShellExec(file);
    if (m_lemail)
        sendByEmail(file);
}

// The layout plays no part here: the columns and rows come straight from the data set.
void cntprint::writeSpreadsheet(const QString& file)
{
    const rpt::DataSet& data = m_data ? *m_data : emptyDataSet();
    QString error;
    QStringList notes;
    if (!rpt::writeDataSetXls(file, data, &error, &notes)) {
        showFailure(error);
        return;
    }
    // Notes are no failure: the file is written by now, and they are shown before the viewer
    // opens.
    if (!notes.isEmpty())
        messagebox(notes.join(QLatin1Char('\n')), QStringLiteral("Export to Excel"), MsgIcon::Information,
                   MsgButtons::Ok);
    if (m_viewer->isChecked())
        ShellExec(file);
}

void cntprint::sendByEmail(const QString& pdf)
{
    const QString program = sendmodProgram();
    if (program.isEmpty())
        return;
    SendmodRequest request;
    // Made absolute because the e-mail program is a process of its own and may resolve relative
    // paths differently.
    request.pcAttachment = QFileInfo(pdf).absoluteFilePath();
    request.pcSubject = m_pcSubject;
    request.plAddressBook = m_plAddressBook;
    QString error;
    if (!runSendmod(program, request, &error))
        messagebox(QStringLiteral("The e-mail program could not be started: ") + error,
                   QStringLiteral("E-mail Not Started"), MsgIcon::Exclamation, MsgButtons::Ok);
}

} // namespace gw
