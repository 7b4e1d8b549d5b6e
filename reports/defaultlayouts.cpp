/*
 * Finds report layouts by name and copies the built-in ones from the program's resources to disk
 * where none is there yet. installDefaultLayouts sends each name through copyOut, which asks
 * findLayoutFile first and then looks up the resource. A failed copy does not stop the others; the
 * reasons are gathered into one text.
 */
#include "reports/defaultlayouts.h"

#include "reports/layout.h"

#include "core/globals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Resources of a static library are registered on first use.
static void initLayoutResources()
{
    // Q_INIT_RESOURCE must not be used inside a namespace, so this function stands outside
    // gw::rpt.
    Q_INIT_RESOURCE(layouts);
}

namespace gw::rpt {

namespace {

QString layoutFileName(const QString& name)
{
    return name + QLatin1Char('.') + QLatin1String(kLayoutExtension);
}

} // namespace

QStringList defaultLayoutNames()
{
    return {QStringLiteral("rptSetlist"), QStringLiteral("rptSetlistLarge"), QStringLiteral("rptSetlistCompact"),
            QStringLiteral("rptSongslist"), QStringLiteral("rptlyrics"), QStringLiteral("rptperfcount")};
}

QString defaultLayoutResource(const QString& name)
{
    initLayoutResources();
    const QString path = QStringLiteral(":/layouts/") + layoutFileName(name);
    return QFile::exists(path) ? path : QString();
}

QString findLayoutFile(const QString& folder, const QString& name)
{
    // Folder and extension are taken off and the extension put back below, so a name with or
    // without it finds the same file.
    QString base = QFileInfo(name).fileName();
    const QString suffix = QLatin1Char('.') + QLatin1String(kLayoutExtension);
    if (base.endsWith(suffix, Qt::CaseInsensitive))
        base.chop(suffix.size());
    if (base.isEmpty())
        return QString();
    const QDir dir(folder);
    // The direct name is tried first. The listing below serves file systems that tell case apart,
    // and it takes in hidden files too.
    const QString exact = dir.filePath(base + suffix);
    if (QFileInfo(exact).isFile())
        return exact;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& entry : entries)
        if (entry.compare(base + suffix, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

namespace {

bool copyOut(const QString& name, const QString& folder, QString* error)
{
    // A layout already present counts as success, before the resource is even looked for.
    if (!findLayoutFile(folder, name).isEmpty())
        return true;
    const QString source = defaultLayoutResource(name);
    const QString target = QDir(folder).filePath(layoutFileName(name));
    if (source.isEmpty()) {
        *error = QStringLiteral("the built-in layout %1 is missing from the program").arg(name);
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        *error = QStringLiteral("the folder %1 does not exist").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // QFile::copy does not overwrite: a target that exists makes it fail.
    if (!QFile::copy(source, target)) {
        *error = QStringLiteral("cannot write %1").arg(QDir::toNativeSeparators(target));
        return false;
    }
    // Resource files are read-only; the user's copy is theirs to change.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                      | QFileDevice::ReadOther);
    return true;
}

} // namespace

bool installDefaultLayouts(const QString& reportsFolder, const QString& workingFolder, QString* error)
{
    bool ok = true;
    QStringList problems;
    for (const QString& name : defaultLayoutNames()) {
        QString why;
        if (!copyOut(name, reportsFolder, &why)) {
            ok = false;
            problems.append(why);
        }
    }
    QString why;
    if (!copyOut(QLatin1String(kErrorLayoutName), workingFolder, &why)) {
        ok = false;
        problems.append(why);
    }
    // A missing reports folder gives the same message for each name copied there; it is reported
    // once.
    problems.removeDuplicates();
    if (!ok)
        *error = problems.join(QLatin1Char('\n'));
    return ok;
}

bool installDefaultLayouts(QString* error)
{
    return installDefaultLayouts(gw::g().reptpath, QDir::currentPath(), error);
}

} // namespace gw::rpt
