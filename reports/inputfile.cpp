#include "reports/inputfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gw::rpt {

bool readInputFile(const QString& path, const QString& kind, qint64 maxBytes, const QString& tooLarge,
                   QByteArray* bytes, QString* error)
{
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1: the %2 does not exist").arg(shown, kind);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: the %2 cannot be read (%3)").arg(shown, kind, file.errorString());
        return false;
    }
    if (file.size() > maxBytes) {
        *error = shown + QStringLiteral(": ") + tooLarge;
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace gw::rpt
