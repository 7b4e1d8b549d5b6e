#pragma once
// The menu's song list routines: exportsonglist writes the song library to a comma-delimited file
// of the user's choice, importsonglist reads one in after a preview and the user's Yes. Both
// talk to the user through the dialog facade only (and the preview window).

#include "store/songliststorage.h"

#include <QString>

#include <functional>
#include <vector>

namespace gw {

void exportsonglist();
void importsonglist();

// Shows the staged rows and returns once the user has closed the preview. The program opens the
// modal preview window; tests may put something else in its place.
using SongListPreview = std::function<void(std::vector<SongListRow> rows, const QString& path)>;
void setSongListPreview(SongListPreview preview);
// The preview window, modal over the active window.
void showImportPreview(std::vector<SongListRow> rows, const QString& path);

// Registers exportsonglist and importsonglist with the menu. Start-up calls it once.
void registerSongListRoutines();

// The texts of the two routines.
namespace songlisttext {
inline constexpr const char* kExportFileTitle = "Enter the name of the CSV file to export the Song List";
inline constexpr const char* kImportFileTitle = "Choose the CSV file that contains the Songs to be imported";
inline constexpr const char* kNoFileText = "You must choose a file name to continue.";
inline constexpr const char* kNoFileTitle = "Process Cancelled";
inline constexpr const char* kOverwriteTitle = "Overwrite File";
inline constexpr const char* kExportDoneTitle = "Export is Complete";
inline constexpr const char* kPreviewText =
    "The application will now display a preview of the import results. Please examine the preview window to "
    "ensure that your Songs appear to be imported correctly.";
inline constexpr const char* kPreviewTitle = "Preview Import Results";
inline constexpr const char* kContinueText =
    "Do you want to continue with the import? If the preview looked correct, click \"Yes\". If the preview did "
    "not look correct, click \"No\".";
inline constexpr const char* kContinueTitle = "Continue Import?";
inline constexpr const char* kImportDoneText =
    "The Song List has been imported. Please exit and restart the application to refresh the Song List.";
inline constexpr const char* kImportDoneTitle = "Import is Complete";
inline constexpr const char* kExportFailedTitle = "Export Failed";
inline constexpr const char* kCancelledImportText = "The import was cancelled. Nothing has been imported.";
inline constexpr const char* kCancelledExportText = "The export was cancelled. No file has been written.";
inline constexpr const char* kCancelledTitle = "Process Cancelled";
inline constexpr const char* kImportProgressText = "Importing the Song List...";
inline constexpr const char* kExportProgressText = "Exporting the Song List...";
inline constexpr const char* kImportProgressTitle = "Import Song List";
inline constexpr const char* kExportProgressTitle = "Export Song List";
} // namespace songlisttext

QString overwriteText(const QString& path);
QString exportDoneText(const QString& path);

} // namespace gw
