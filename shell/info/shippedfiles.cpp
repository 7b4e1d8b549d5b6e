#include "shell/info/shippedfiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered on first use.
static void initShippedResources()
{
    Q_INIT_RESOURCE(shipped);
}

namespace gw {

namespace {

const QString kRoot = QStringLiteral(":/shipped/");

// The entry of folder named name whatever its case ("" when none).
QString existing(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    for (const QString& entry : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

// Where relative lives under folder: each part found whatever its case, the missing ones as given.
QString placed(const QString& folder, const QString& relative, bool* present)
{
    QString at = folder;
    *present = true;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString found = *present ? existing(at, part) : QString();
        if (found.isEmpty()) {
            *present = false;
            at = QDir(at).filePath(part);
        } else {
            at = found;
        }
    }
    return at;
}

} // namespace

QStringList shippedfilenames()
{
    initShippedResources();
    QStringList names;
    QDirIterator it(kRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(kRoot.size());
    names.sort();
    return names;
}

bool installshippedfiles(const QString& workingFolder, QString* error)
{
    bool ok = true;
    for (const QString& name : shippedfilenames()) {
        bool present = false;
        const QString target = placed(workingFolder, name, &present);
        if (present)
            continue;
        QDir().mkpath(QFileInfo(target).absolutePath());
        if (!QFile::copy(kRoot + name, target)) {
            if (error && ok)
                *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(target));
            ok = false;
            continue;
        }
        // Resource files are read-only; the user's copy is theirs to change.
        QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner | QFile::ReadOwner);
    }
    return ok;
}

} // namespace gw
