#pragma once
// The layouts the program ships: set lists (the default and two alternatives an act can choose),
// the song list, song text sheets, the performance count and the error report. They are built
// into the program and copied out when missing, so that users can copy and change them.

#include <QString>
#include <QStringList>

namespace gw::rpt {

inline constexpr const char* kErrorLayoutName = "rpterr";

// The report layouts that go into the reports folder (without rpterr).
QStringList defaultLayoutNames();
// The built-in copy of a shipped layout (rpterr included), as a resource path; "" when unknown.
QString defaultLayoutResource(const QString& name);

// Copies every shipped layout that is missing: the report layouts into reportsFolder, rpterr into
// workingFolder. A layout already there, whatever the case of its name, is left as it is.
bool installDefaultLayouts(const QString& reportsFolder, const QString& workingFolder, QString* error);
// The same into the reports folder setting and the current (working) folder.
bool installDefaultLayouts(QString* error);

// The layout file of that name in folder, found whatever the case of name and extension on disk;
// "" when there is none. name may carry a folder and the extension; only its file name counts.
QString findLayoutFile(const QString& folder, const QString& name);

} // namespace gw::rpt
