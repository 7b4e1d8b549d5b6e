/*
 * Prints one row of the error log by wrapping it in a one-row data set and running that through
 * the renderer with the layout found in a folder. installErrorReportPrinter hands this path to the
 * error handler as a callback.
 */
#include "reports/errorreport.h"

#include "core/dialogs.h"
#include "reports/defaultlayouts.h"
#include "reports/reportrenderer.h"
#include "shell/errorhandler.h"

#include <QDir>

namespace gw::rpt {

TableDataSet errorLogDataSet(const ErrorLogRow& row)
{
    TableDataSet data({QStringLiteral("NUMBER"), QStringLiteral("NAME"), QStringLiteral("MESSAGE"),
                       QStringLiteral("LINE"), QStringLiteral("LINE_NO"), QStringLiteral("PROGRAM"),
                       QStringLiteral("ERROR_TIME"), QStringLiteral("RESP_INIT"), QStringLiteral("CALLSTACK")});
    // The values stand in the order of the names above, because addRow goes by position alone.
    data.addRow({row.number, row.name, row.message, row.line, row.lineNo, row.program, row.errorTime, row.respInit,
                 row.callstack});
    return data;
}

bool printErrorLogRow(const ErrorLogRow& row, const QString& folder, QString* error)
{
    // An empty text with a false result is how the caller tells a cancelled dialog from a failure.
    error->clear();
    const QString layout = findLayoutFile(folder, QString::fromLatin1(kErrorLayoutName));
    if (layout.isEmpty()) {
        *error = QStringLiteral("the report layout %1 is not in %2")
                     .arg(QString::fromLatin1(kErrorLayoutName), QDir::toNativeSeparators(folder));
        return false;
    }
    ReportRenderer renderer;
    if (!renderer.load(layout, error))
        return false;
    bool cancelled = false;
    if (!renderer.print(errorLogDataSet(row), error, &cancelled))
        return false;
    return !cancelled;
}

void installErrorReportPrinter()
{
    setErrorReportPrinter([](const ErrorLogRow& row) {
        QString error;
        // The folder is asked for at print time, not when the printer is installed.
        if (printErrorLogRow(row, errorFolder(), &error))
            return true;
        if (!error.isEmpty())
            messagebox(QStringLiteral("Error: ") + error, QStringLiteral("Error"), MsgIcon::Stop, MsgButtons::Ok);
        return false;
    });
}

} // namespace gw::rpt
