#pragma once
// The report output control of the printlib library: every report, sheet and set list that the
// program previews, prints, saves as PDF or exports as a spreadsheet goes through it.
//
// On a report window it shows "Send Report To:" with the outputs to pick from. Code that prints
// on its own makes one, sets the entry number directly and runs it once:
//
//     gw::cntprint out;
//     gw::rpt::CursorDataSet rows(tmpPrint);
//     out.setDataSet(&rows);
//     out.setCreportfile(gw::g().reptpath + "/rptlyrics");
//     out.setEntry(gw::cntprint::Preview);
//     out.processreport();
//
// The control builds no data: its caller hands over the current data set and keeps it alive
// while the control runs.

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;

namespace gw {

namespace rpt {
class DataSet;
}

class cntprint : public QWidget {
    Q_OBJECT
public:
    // The entry numbers of the output list.
    enum Output { Preview = 1, Printer = 2, Pdf = 3, Excel = 4 };

    explicit cntprint(QWidget* parent = nullptr);
    ~cntprint() override;

    // The report layout: a path or a name, with or without its extension; only the file name counts.
    const QString& creportfile() const { return m_creportfile; }
    void setCreportfile(const QString& file) { m_creportfile = file; }
    // After writing a PDF, hand it to the e-mail program.
    bool lemail() const { return m_lemail; }
    void setLemail(bool email) { m_lemail = email; }
    // Output file of a PDF or spreadsheet; empty: the user is asked. Cleared after every run.
    const QString& cfilename() const { return m_cfilename; }
    void setCfilename(const QString& file) { m_cfilename = file; }
    // Folder the file dialog starts in; takes the last PDF folder when the control is made.
    const QString& cpdfpath() const { return m_cpdfpath; }
    void setCpdfpath(const QString& folder) { m_cpdfpath = folder; }
    // What the e-mail program receives besides the PDF: the subject and whether its compose
    // window offers the address-book buttons.
    const QString& pcSubject() const { return m_pcSubject; }
    void setPcSubject(const QString& subject) { m_pcSubject = subject; }
    bool plAddressBook() const { return m_plAddressBook; }
    void setPlAddressBook(bool addressBook) { m_plAddressBook = addressBook; }

    // The chosen output, 1 to 4 (Output). Setting it from code leaves the check box as it is.
    int entry() const;
    void setEntry(int entry);
    bool openInViewer() const;

    // The rows to put out (none: an empty data set). Not owned.
    void setDataSet(const rpt::DataSet* data) { m_data = data; }
    const rpt::DataSet* dataSet() const { return m_data; }

    // Runs the chosen output over the data set with the layout named by creportfile.
    void processreport();
    // Shows the layout over the data set in the modal print preview.
    void previewreport();

    // The layout file that creportfile names: the one in the folder "custom" under the program
    // folder when there is one, else the one in the reports folder; "" when neither has it.
    QString resolvedLayout() const;

    QLabel* lblOutput() const { return m_label; }
    QComboBox* cboOutput() const { return m_combo; }
    QCheckBox* chkViewer() const { return m_viewer; }

private:
    QString resolveOrSay() const;
    void showPreview(const QString& layout);
    QString askFileName(int output);
    void writePdf(const QString& layout, const QString& file);
    void writeSpreadsheet(const QString& file);
    void sendByEmail(const QString& pdf);

    QLabel* m_label;
    QComboBox* m_combo;
    QCheckBox* m_viewer;
    QString m_creportfile;
    bool m_lemail = false;
    QString m_cfilename;
    QString m_cpdfpath;
    QString m_pcSubject;
    bool m_plAddressBook = false;
    const rpt::DataSet* m_data = nullptr;
};

// path with its extension replaced by (or, without one, given) ext, which is given without a dot.
QString forceext(const QString& path, const QString& ext);

} // namespace gw
