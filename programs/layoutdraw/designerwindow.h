#pragma once
// The report designer: the page with its bands in the middle, the palette of elements on the
// left, the chosen element's properties on the right and the live preview below. Open, new from
// a shipped layout, save and save as go through the dialog facade, and so do the questions about
// unsaved changes.

#include "programs/layoutdraw/designdocument.h"

#include <QMainWindow>

class QAction;
class QListWidget;

namespace gw::layoutdraw {

class BandPanel;
class DesignScene;
class DesignView;
class PreviewPane;
class PropertyPanel;

class DesignerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit DesignerWindow(QWidget* parent = nullptr);
    ~DesignerWindow() override;

    static QString caption() { return QStringLiteral("Report Designer"); }
    // The folder layouts are opened from and saved to by default: the reports folder.
    static QString reportsFolder();

    bool openFile(const QString& path);       // a message on failure; the open layout stays
    bool newFromShipped(const QString& name);
    bool save();
    bool saveAs();
    bool open();                              // asks for the file
    bool exportPdf();                         // asks for the file
    // Asks whether to save unsaved changes; false when the user cancels.
    bool maybeSave();
    // Adds an element of the kind to the band at its top-left corner (as dropping it there does).
    bool insertElement(const QString& kind, const NodePtr& band);
    // Moves the chosen elements into the band, keeping their place in it (Edit > Move to Band).
    bool moveSelectionToBand(const NodePtr& band);
    // Band > Add Group: an innermost group keyed on the first field of the chosen data set.
    bool addGroup();

    DesignDocument* document() const { return m_doc; }
    DesignScene* scene() const { return m_scene; }
    DesignView* view() const { return m_view; }
    PropertyPanel* properties() const { return m_properties; }
    BandPanel* bandProperties() const { return m_bandPanel; }
    PreviewPane* preview() const { return m_preview; }
    QListWidget* elementPalette() const { return m_palette; }
    QAction* action(const QString& objectName) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void updateTitle();
    void updateBandActions();
    void fillMoveMenu();
    void showProblem(const QString& text);
    void selectionChanged();
    bool writeTo(const QString& path);

    DesignDocument* m_doc;
    DesignScene* m_scene;
    DesignView* m_view;
    PropertyPanel* m_properties;
    BandPanel* m_bandPanel;
    PreviewPane* m_preview;
    QListWidget* m_palette;
    class QMenu* m_moveMenu = nullptr;
};

} // namespace gw::layoutdraw
