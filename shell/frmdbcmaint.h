#pragma once
// The maintenance dialog "Database File Maintenance": rebuild the indexes of chosen tables (with
// the pack option on request), check the table structures, and in a developer build build the
// metadata. Each button works on a maintenance object of its own.

#include <QDialog>

class QPushButton;

namespace gw {

class frmdbcmaint : public QDialog {
    Q_OBJECT
public:
    // tcDBCName: the full path of gigwright.db; tcStoredProcFile: the delete rules' file name.
    frmdbcmaint(const QString& tcDBCName, const QString& tcStoredProcFile, QWidget* parent = nullptr);
    ~frmdbcmaint() override;

    QPushButton* button(const QString& objectName) const;

public slots:
    void cmdrebuild();
    void cmdcheck();
    void cmdbuildmeta();

private:
    QString m_dbcName;
    QString m_storedProcFile;
    struct Handler;
    Handler* m_handler;
};

// The menu's "Database File Maintenance": closes every window (set list windows included, without
// ending the program), shows the maintenance dialog and waits for it, then opens one set list
// window.
void runmaint();

// Registers runmaint with the menu and the structure check run after an installation.
void registerMaintenance();

} // namespace gw
