#pragma once
// The Release Notes window: the whole of release_notes.txt from the working folder, unchanged, in
// a read-only scrolling box in a fixed-pitch font, and OK. When the file is missing the box says so
// in one sentence.

#include "libs/gigkit.h"

namespace gw {

class cmdok;

class frmreleasenotes : public frmgkbase {
    Q_OBJECT
public:
    explicit frmreleasenotes(QWidget* parent = nullptr);

    edtgkbase* edtnotes = nullptr;
    cmdok* Cmdok1 = nullptr;

protected:
    void formcreated() override;
};

inline constexpr const char* kReleaseNotesCaption = "Release Notes";
inline constexpr const char* kReleaseNotesFile = "release_notes.txt";

// The font the notes are shown in: "Courier New", or the system's fixed-pitch font where that
// family is not installed.
QFont releasenotesfont();
// The sentence shown in place of the notes when the file is missing from folder.
QString releasenotesmissingtext(const QString& folder);

} // namespace gw
