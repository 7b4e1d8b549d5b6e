#pragma once
// The preview of a song list import: the staged rows in a read-only grid, one column per field,
// a line saying how many songs were read from which file, and Close. The import goes on when the
// window closes, whichever way.

#include "libs/gigkit.h"
#include "store/songliststorage.h"

#include <vector>

class QLabel;
class QTableView;

namespace gw {

class cmdbase;
class SongListPreviewModel;

class frmimportpreview : public frmgkbase {
    Q_OBJECT
public:
    frmimportpreview(std::vector<SongListRow> rows, const QString& path, QWidget* parent = nullptr);
    ~frmimportpreview() override;

    QTableView* grid() const { return m_grid; }
    SongListPreviewModel* model() const { return m_model; }
    QLabel* summary() const { return m_summary; }
    cmdbase* closeButton() const { return m_close; }

protected:
    void formcreated() override;

private:
    SongListPreviewModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QLabel* m_summary = nullptr;
    cmdbase* m_close = nullptr;
};

inline constexpr const char* kImportPreviewCaption = "Import Preview";

// The summary line: "3 songs read from songs.csv" ("1 song", ...).
QString importPreviewSummary(qint64 rows, const QString& path);

} // namespace gw
