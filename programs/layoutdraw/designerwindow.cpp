/*
 * Builds the report designer's main window and joins its parts around one DesignDocument: the page
 * in the middle, the element palette at the left, the properties and the live preview at the
 * right. Menu commands and drops on the page change the document, whose changed signal then
 * updates the title and the band actions. Choosing on the page steers the panels: a single element
 * goes to the property panel, a band to the band panel. Failed edits are reported in the status
 * bar, failed opening, saving or exporting in a message box. Loading replaces the document without
 * asking, so the menu commands run maybeSave first.
 */
#include "programs/layoutdraw/designerwindow.h"

#include "core/dialogs.h"
#include "core/globals.h"
#include "programs/layoutdraw/bandpanel.h"
#include "programs/layoutdraw/designscene.h"
#include "programs/layoutdraw/previewpane.h"
#include "programs/layoutdraw/propertypanel.h"
#include "reports/defaultlayouts.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace gw::layoutdraw {

namespace {

const QString kFilter = QStringLiteral("Report layouts (*.gwr)");

// The palette hands the kind of element to the page as drag data.
class PaletteList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // The drag carries the kind stored under Qt::UserRole, such as "text", and not the caption the
    // user sees. DesignView::dropEvent hands that string on to newElement, so both sides must use
    // the same words. One element is dragged at a time, hence the first item alone.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        auto* data = new QMimeData;
        if (!items.isEmpty())
            data->setData(DesignScene::paletteMime(), items.first()->data(Qt::UserRole).toString().toUtf8());
        return data;
    }
    QStringList mimeTypes() const override { return {DesignScene::paletteMime()}; }
};

} // namespace

// The document is made in the initialiser list because the scene and the panels below take it in
// their constructors. The menus are built after the panels, since buildMenus connects to them, and
// a layout is loaded at the very end.
DesignerWindow::DesignerWindow(QWidget* parent) : QMainWindow(parent), m_doc(new DesignDocument(this))
{
    setObjectName("layoutdraw");
    m_scene = new DesignScene(m_doc, this);
    m_view = new DesignView(m_scene, this);
    m_view->setObjectName("page");
    setCentralWidget(m_view);

    m_palette = new PaletteList(this);
    m_palette->setObjectName("palette");
    m_palette->setAccessibleName(QStringLiteral("Elements"));
    m_palette->setToolTip(QStringLiteral("Drag an element onto a band"));
    m_palette->setDragEnabled(true);
    m_palette->setDragDropMode(QAbstractItemView::DragOnly);
    // The second string of each pair is the kind that newElement understands; the Insert menu uses
    // the same five. A new kind has to be added in all three places.
    const QList<QPair<QString, QString>> kinds{{"Text (expression)", "text"}, {"Label", "label"}, {"Line", "line"},
                                               {"Box", "box"}, {"Image", "image"}};
    for (const auto& k : kinds) {
        auto* item = new QListWidgetItem(k.first, m_palette);
        item->setData(Qt::UserRole, k.second);
        item->setToolTip(QStringLiteral("Drag onto a band to add a %1").arg(k.first.toLower()));
    }
    auto* paletteDock = new QDockWidget(QStringLiteral("Elements"), this);
    paletteDock->setObjectName("paletteDock");
    paletteDock->setWidget(m_palette);
    // Movable alone leaves out the close and float buttons, so a panel cannot be lost from the
    // window.
    paletteDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::LeftDockWidgetArea, paletteDock);

    m_properties = new PropertyPanel(m_doc, this);
    m_properties->setObjectName("properties");
    m_bandPanel = new BandPanel(m_doc, this);
    m_bandPanel->setObjectName("bandProperties");
    auto* sides = new QWidget(this);
    auto* sidesLayout = new QVBoxLayout(sides);
    sidesLayout->setContentsMargins(0, 0, 0, 0);
    sidesLayout->addWidget(m_bandPanel);
    // The stretch of 1 gives spare height to the element's properties; the band panel keeps the
    // height it needs.
    sidesLayout->addWidget(m_properties, 1);
    auto* scroll = new QScrollArea(this);
    scroll->setAccessibleName(QStringLiteral("Properties"));
    scroll->setWidget(sides);
    scroll->setWidgetResizable(true);
    // Without a horizontal bar, anything wider than the area could not be reached, which is why
    // the minimum width is worked out next.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // As wide as the properties need: nothing of them is cut off at the side.
    scroll->setMinimumWidth(sides->minimumSizeHint().width() + scroll->verticalScrollBar()->sizeHint().width()
                            + 2 * scroll->frameWidth());
    auto* propertyDock = new QDockWidget(QStringLiteral("Properties"), this);
    propertyDock->setObjectName("propertyDock");
    propertyDock->setWidget(scroll);
    propertyDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, propertyDock);

    m_preview = new PreviewPane(m_doc, this);
    m_preview->setObjectName("preview");
    auto* previewDock = new QDockWidget(QStringLiteral("Preview"), this);
    previewDock->setObjectName("previewDock");
    previewDock->setWidget(m_preview);
    previewDock->setFeatures(QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::RightDockWidgetArea, previewDock);
    splitDockWidget(propertyDock, previewDock, Qt::Horizontal);

    buildMenus();
    connect(m_scene, &QGraphicsScene::selectionChanged, this, &DesignerWindow::selectionChanged);
    connect(m_scene, &DesignScene::problem, this, &DesignerWindow::showProblem);
    connect(m_properties, &PropertyPanel::problem, this, &DesignerWindow::showProblem);
    connect(m_bandPanel, &BandPanel::problem, this, &DesignerWindow::showProblem);
    // A press on a band's free area brings that band into the band panel.
    connect(m_scene, &DesignScene::bandChosen, m_bandPanel, &BandPanel::setBand);
    connect(m_view, &DesignView::elementAdded, this, [this](const NodePtr& node) {
        // Chosen once the page shows it, so that the properties and the arrow keys reach it.
        QMetaObject::invokeMethod(this, [this, node] {
            m_scene->selectNodes({node});
            m_view->setFocus();
        }, Qt::QueuedConnection);
    });
    connect(m_preview, &PreviewPane::exportRequested, this, &DesignerWindow::exportPdf);
    // The clean state changes on undo back to the saved point as well as on edits, and the
    // modified mark in the title has to follow both.
    connect(m_doc->undoStack(), &QUndoStack::cleanChanged, this, &DesignerWindow::updateTitle);
    connect(m_doc, &DesignDocument::changed, this, &DesignerWindow::updateTitle);
    m_palette->setMinimumWidth(m_palette->sizeHintForColumn(0) + 16);
    resize(1400, 900);
    // The widths belong to the docks by position: palette, properties, preview.
    resizeDocks({paletteDock, propertyDock, previewDock}, {m_palette->minimumWidth(), scroll->minimumWidth(), 430}, Qt::Horizontal);
    // Has to come last: it sets the data set in the property panel and the preview, and the
    // signals it causes need their connections in place. The window thus starts with a layout
    // open.
    newFromShipped(QStringLiteral("rptSetlist"));
}

// The scene's signals are cut first, because deleting selected items can emit selectionChanged,
// and the slot would then ask a half-deleted scene for its selection. View and scene are deleted
// by hand because the base class deletes the window's children, the document among them, only
// after this body.
DesignerWindow::~DesignerWindow()
{
    // The page goes before the document it shows.
    disconnect(m_scene, nullptr, this, nullptr);
    delete m_view;
    delete m_scene;
}

// Tries three places in turn: the folder set in the globals, a Reports folder under the current
// directory, and the current directory itself.
QString DesignerWindow::reportsFolder()
{
    if (!g().reptpath.isEmpty())
        return g().reptpath;
    const QDir here(QDir::currentPath());
    return here.exists(QStringLiteral("Reports")) ? here.filePath(QStringLiteral("Reports")) : here.path();
}

// Searches by the object names given in buildMenus, such as "add_summary", and returns null for an
// unknown name. Renaming an action there silently breaks the lookups in updateBandActions.
QAction* DesignerWindow::action(const QString& objectName) const
{
    return findChild<QAction*>(objectName);
}

// Gives the actions object names so that action() can find them. The commands are lambdas that
// report a failure through showProblem where the document or the scene returns an error text.
void DesignerWindow::buildMenus()
{
    // The slot is a generic parameter so that lambdas of different types fit. An empty key
    // sequence leaves the action without a shortcut.
    auto add = [this](QMenu* menu, const QString& text, const QString& name, const QKeySequence& keys, auto slot) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        if (!keys.isEmpty())
            a->setShortcut(keys);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* shipped = file->addMenu(QStringLiteral("&New from Shipped Layout"));
    for (const QString& name : rpt::defaultLayoutNames() + QStringList{QString::fromLatin1(rpt::kErrorLayoutName)}) {
        QAction* a = shipped->addAction(name);
        a->setObjectName(QStringLiteral("new_") + name);
        connect(a, &QAction::triggered, this, [this, name] {
            // maybeSave is false when the user cancels and also when the wanted save fails; in
            // both cases the open layout stays.
            if (maybeSave())
                newFromShipped(name);
        });
    }
    add(file, QStringLiteral("&Open..."), "open", QKeySequence::Open, [this] { open(); });
    add(file, QStringLiteral("&Save"), "save", QKeySequence::Save, [this] { save(); });
    add(file, QStringLiteral("Save &As..."), "saveAs", QKeySequence::SaveAs, [this] { saveAs(); });
    file->addSeparator();
    add(file, QStringLiteral("&Export PDF..."), "exportPdf", QKeySequence(), [this] { exportPdf(); });
    file->addSeparator();
    // Goes through closeEvent, so the question about unsaved changes is asked here too.
    add(file, QStringLiteral("&Close"), "close", QKeySequence::Close, [this] { close(); });

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    // Actions made by the undo stack follow it by themselves: they are disabled when there is
    // nothing to undo or redo.
    QAction* undo = m_doc->undoStack()->createUndoAction(this, QStringLiteral("&Undo"));
    undo->setObjectName("undo");
    undo->setShortcut(QKeySequence::Undo);
    edit->addAction(undo);
    QAction* redo = m_doc->undoStack()->createRedoAction(this, QStringLiteral("&Redo"));
    redo->setObjectName("redo");
    redo->setShortcut(QKeySequence::Redo);
    edit->addAction(redo);
    edit->addSeparator();
    // The macro makes the whole deletion one undo step. The list of nodes is taken before the
    // loop, so changes to the document do not disturb it, and a refused element is reported while
    // the others are still removed.
    add(edit, QStringLiteral("&Delete"), "delete", QKeySequence::Delete, [this] {
        const QList<NodePtr> nodes = m_scene->selectedNodes();
        if (nodes.isEmpty())
            return;
        m_doc->beginMacro(QStringLiteral("Delete"));
        QString error;
        for (const NodePtr& n : nodes)
            if (!m_doc->removeElement(n, &error))
                showProblem(error);
        m_doc->endMacro();
    });
    add(edit, QStringLiteral("Select &All"), "selectAll", QKeySequence::SelectAll, [this] {
        // Bands do not carry the selectable flag, so the test picks out the elements.
        for (QGraphicsItem* item : m_scene->items())
            if (item->flags() & QGraphicsItem::ItemIsSelectable)
                item->setSelected(true);
    });

    QMenu* insert = menuBar()->addMenu(QStringLiteral("&Insert"));
    const QList<QPair<QString, QString>> kinds{{"&Text", "text"}, {"&Label", "label"}, {"L&ine", "line"},
                                               {"&Box", "box"}, {"I&mage...", "image"}};
    for (const auto& k : kinds)
        add(insert, k.first, QStringLiteral("insert_") + k.second, QKeySequence(), [this, kind = k.second] {
            // Into the band of the chosen element, or the detail band.
            NodePtr band;
            const QList<NodePtr> chosen = m_scene->selectedNodes();
            for (const DesignBand& b : m_doc->bands()) {
                if (!chosen.isEmpty() && chosen.first()->parent == b.node.get())
                    band = b.node;
                if (!band && b.kind == rpt::BandKind::Detail && chosen.isEmpty())
                    band = b.node;
            }
            if (!band && !m_doc->bands().isEmpty())
                band = m_doc->bands().first().node;
            insertElement(kind, band);
        });

    m_moveMenu = edit->addMenu(QStringLiteral("&Move to Band"));
    m_moveMenu->setObjectName("moveToBand");
    // Filled on opening, because both the bands and the selection may have changed since the last
    // time.
    connect(m_moveMenu, &QMenu::aboutToShow, this, &DesignerWindow::fillMoveMenu);

    // The optional bands, each added where the file's order puts it, and groups.
    QMenu* bands = menuBar()->addMenu(QStringLiteral("&Band"));
    const QList<QPair<QString, QString>> optional{{"Add &Report Header", "reportheader"},
                                                  {"Add &Page Header", "pageheader"},
                                                  {"Add Page &Footer", "pagefooter"},
                                                  {"Add &Summary", "summary"}};
    for (const auto& b : optional)
        add(bands, b.first, QStringLiteral("add_") + b.second, QKeySequence(), [this, tag = b.second] {
            QString error;
            if (!m_doc->addBand(tag, &error))
                showProblem(error);
        });
    add(bands, QStringLiteral("Add &Group"), "add_group", QKeySequence(), [this] { addGroup(); });
    bands->addSeparator();
    // Acts on the band shown in the band panel, not on the band of a chosen element.
    // updateBandActions keeps the command disabled while the panel shows none.
    add(bands, QStringLiteral("&Delete Band"), "remove_band", QKeySequence(), [this] {
        QString error;
        if (!m_doc->removeBand(m_bandPanel->band(), &error))
            showProblem(error);
    });
    // Two things decide which band commands are possible: the bands in the layout and the band
    // shown in the panel. Each has its own signal.
    connect(m_doc, &DesignDocument::changed, this, &DesignerWindow::updateBandActions);
    connect(m_bandPanel, &BandPanel::bandChanged, this, &DesignerWindow::updateBandActions);

    QMenu* arrange = menuBar()->addMenu(QStringLiteral("&Arrange"));
    const QList<QPair<QString, Align>> aligns{{"Align &Left Edges", Align::Left}, {"Align &Right Edges", Align::Right},
                                              {"Align &Top Edges", Align::Top}, {"Align &Bottom Edges", Align::Bottom},
                                              {"Align Centres Across", Align::HCenter},
                                              {"Align Centres Down", Align::VCenter}};
    // Indexed by the numeric value of Align, so the names must stand in the order of that enum and
    // grow with it.
    static const char* const alignNames[] = {"alignLeft", "alignRight", "alignTop", "alignBottom", "alignHCenter",
                                             "alignVCenter"};
    for (const auto& a : aligns)
        add(arrange, a.first, QString::fromLatin1(alignNames[int(a.second)]), QKeySequence(), [this, how = a.second] {
            QString error;
            if (!m_scene->align(how, &error))
                showProblem(error);
        });
    arrange->addSeparator();
    add(arrange, QStringLiteral("Distribute &Across"), "distributeAcross", QKeySequence(), [this] {
        QString error;
        if (!m_scene->distribute(Distribute::Horizontally, &error))
            showProblem(error);
    });
    add(arrange, QStringLiteral("Distribute &Down"), "distributeDown", QKeySequence(), [this] {
        QString error;
        if (!m_scene->distribute(Distribute::Vertically, &error))
            showProblem(error);
    });
    arrange->addSeparator();
    QMenu* grid = arrange->addMenu(QStringLiteral("&Grid"));
    // The group makes the choices exclusive. Ticking 1 mm here does not set the scene's grid,
    // since setGridMm is called on triggered, which setChecked does not emit; the tick has to
    // match the grid the scene starts with.
    auto* grids = new QActionGroup(this);
    for (double mm : {0.5, 1.0, 2.0, 5.0}) {
        QAction* a = grid->addAction(QStringLiteral("%1 mm").arg(mm));
        a->setObjectName(QStringLiteral("grid_%1").arg(mm));
        a->setCheckable(true);
        a->setChecked(mm == 1.0);
        grids->addAction(a);
        connect(a, &QAction::triggered, this, [this, mm] { m_scene->setGridMm(mm); });
    }
}

// An optional band can be added while the layout has none of that kind. Deleting needs a band in
// the panel, and the detail band is excluded.
void DesignerWindow::updateBandActions()
{
    for (const QString& tag : DesignDocument::optionalBands())
        if (QAction* a = action(QStringLiteral("add_") + tag))
            a->setEnabled(!m_doc->hasBand(tag));
    const NodePtr band = m_bandPanel->band();
    if (QAction* a = action(QStringLiteral("remove_band")))
        a->setEnabled(band && band->name != QLatin1String("detail"));
}

// A band is disabled when the whole selection already lies in it. With one element in the detail
// band and one in the summary, both bands stay enabled, since the move still changes something for
// one of them.
void DesignerWindow::fillMoveMenu()
{
    m_moveMenu->clear();
    const QList<NodePtr> chosen = m_scene->selectedNodes();
    int i = 0;
    for (const DesignBand& b : m_doc->bands()) {
        QAction* a = m_moveMenu->addAction(b.caption);
        a->setObjectName(QStringLiteral("moveTo_%1").arg(i++));
        bool all = !chosen.isEmpty();
        for (const NodePtr& n : chosen)
            all = all && n->parent == b.node.get();
        a->setEnabled(!chosen.isEmpty() && !all);
        // The node is captured by value and so stays alive as long as the action does.
        connect(a, &QAction::triggered, this, [this, band = b.node] { moveSelectionToBand(band); });
    }
}

// Returns false without a message when nothing is chosen or the band is null; a refusal by the
// document is shown.
bool DesignerWindow::moveSelectionToBand(const NodePtr& band)
{
    const QList<NodePtr> chosen = m_scene->selectedNodes();
    if (chosen.isEmpty() || !band)
        return false;
    QString error;
    if (!m_doc->moveToBand(chosen, band, &error)) {
        showProblem(error);
        return false;
    }
    m_scene->selectNodes(chosen);
    return true;
}

// The group's key is the first field of the data set picked in the property panel. The index is
// checked at both ends, so no valid set, or a set without fields, falls back to a constant key.
bool DesignerWindow::addGroup()
{
    const QList<DataSetFields> sets = dataSets();
    const int set = m_properties->dataSet();
    const QString key = set >= 0 && set < sets.size() && !sets.at(set).fields.isEmpty() ? sets.at(set).fields.first()
                                                                                         : QStringLiteral("''");
    QString error;
    if (!m_doc->addGroup(m_doc->newGroupName(), key, false, &error)) {
        showProblem(error);
        return false;
    }
    // The new group's header is chosen, so its key and new-page choice can be set at once.
    const QList<DesignBand> bands = m_doc->bands();
    // A group header's parent node carries the group's name. The last entry in the layout's groups
    // is taken as the one just added, and its header is found by that name.
    for (const DesignBand& b : bands)
        if (b.kind == rpt::BandKind::GroupHeader && b.node->parent
            && b.node->parent->attribute(QStringLiteral("name")) == m_doc->layout().groups.last().name) {
            m_bandPanel->setBand(b.node);
            break;
        }
    updateBandActions();
    return true;
}

// Qt replaces the [*] with an asterisk while the window is marked modified and hides it otherwise.
void DesignerWindow::updateTitle()
{
    setWindowTitle(QStringLiteral("%1 - %2[*]").arg(caption(), m_doc->displayName()));
    setWindowModified(m_doc->isModified());
}

// Empty texts are dropped, because some calls fail without a reason to show, for instance when the
// user cancels the choice of an image.
void DesignerWindow::showProblem(const QString& text)
{
    if (!text.isEmpty())
        statusBar()->showMessage(text, 15000);
}

// The property panel edits one element, so none or several chosen empties it. Any chosen element
// also empties the band panel. An empty selection leaves that panel alone, because pressing a band
// clears the selection just before it announces the band.
void DesignerWindow::selectionChanged()
{
    const QList<NodePtr> nodes = m_scene->selectedNodes();
    m_properties->setElement(nodes.size() == 1 ? nodes.first() : nullptr);
    if (!nodes.isEmpty())
        m_bandPanel->setBand(nullptr);
}

// Does not ask about unsaved changes; open() does that before it calls this.
bool DesignerWindow::openFile(const QString& path)
{
    QString error;
    if (!m_doc->open(path, &error)) {
        messagebox(QStringLiteral("The layout cannot be opened.\n\n%1").arg(error), caption(), MsgIcon::Stop);
        return false;
    }
    // The data set is worked out from the path, and both panels get the same one before the
    // preview is drawn again.
    const int set = dataSetFor(path);
    m_properties->setDataSet(set);
    m_preview->setDataSet(set);
    m_preview->refresh();
    updateTitle();
    return true;
}

// Replaces the open layout without asking; the menu command calls maybeSave first.
bool DesignerWindow::newFromShipped(const QString& name)
{
    QString error;
    if (!m_doc->newFromShipped(name, &error)) {
        messagebox(error, caption(), MsgIcon::Stop);
        return false;
    }
    const int set = dataSetFor(name);
    m_properties->setDataSet(set);
    m_preview->setDataSet(set);
    m_preview->refresh();
    updateTitle();
    return true;
}

bool DesignerWindow::open()
{
    // Asked before the file dialog, so that cancelling here ends the command at once.
    if (!maybeSave())
        return false;
    FileRequest request;
    request.kind = FileDialogKind::Open;
    request.title = QStringLiteral("Open Layout");
    request.caption = QStringLiteral("Open");
    request.directory = m_doc->path().isEmpty() ? reportsFolder() : QFileInfo(m_doc->path()).absolutePath();
    request.filters = {kFilter};
    const QString path = dialogs().file(request);
    return !path.isEmpty() && openFile(path);
}

// Both ways of saving end here. The expression in the property panel is applied first, as
// otherwise an edit not yet taken over would be missing from the file.
bool DesignerWindow::writeTo(const QString& path)
{
    m_properties->applyExpression();
    QString error;
    if (!m_doc->saveAs(path, &error)) {
        messagebox(QStringLiteral("The layout was not saved.\n\n%1").arg(error), caption(), MsgIcon::Stop);
        return false;
    }
    updateTitle();
    statusBar()->showMessage(QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)), 5000);
    return true;
}

bool DesignerWindow::save()
{
    if (m_doc->path().isEmpty())
        return saveAs();
    return writeTo(m_doc->path());
}

bool DesignerWindow::saveAs()
{
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.title = QStringLiteral("Save Layout As");
    request.caption = QStringLiteral("Save");
    request.directory = m_doc->path().isEmpty() ? reportsFolder() : QFileInfo(m_doc->path()).absolutePath();
    // A layout started from rptSetlist is offered as "rptSetlistOwn.gwr", one without a known
    // start as "layout.gwr", and a layout that has a file keeps its name.
    request.fileName = m_doc->path().isEmpty() ? (m_doc->startedFrom().isEmpty() ? QStringLiteral("layout.gwr")
                                                                                  : m_doc->startedFrom() + QStringLiteral("Own.gwr"))
                                               : QFileInfo(m_doc->path()).fileName();
    request.filters = {kFilter};
    QString path = dialogs().file(request);
    if (path.isEmpty())
        return false;
    // The case of the extension does not matter. A name typed as "setlist" becomes "setlist.gwr",
    // and "setlist.v2" becomes "setlist.v2.gwr", since only the part after the last dot counts.
    if (QFileInfo(path).suffix().compare(QLatin1String(rpt::kLayoutExtension), Qt::CaseInsensitive) != 0)
        path += QStringLiteral(".gwr");
    // A bare name belongs to the folder the dialog was opened on, not to the program's current
    // directory.
    if (QFileInfo(path).isRelative())
        path = QDir(request.directory).filePath(path);
    return writeTo(path);
}

bool DesignerWindow::exportPdf()
{
    FileRequest request;
    request.kind = FileDialogKind::Save;
    request.title = QStringLiteral("Export PDF");
    request.caption = QStringLiteral("Save");
    request.directory = g().gclastpdfpath.isEmpty() ? QDir::currentPath() : g().gclastpdfpath;
    // completeBaseName takes off just the last suffix, so "setlist.v2.gwr" gives "setlist.v2.pdf".
    request.fileName = QFileInfo(m_doc->displayName()).completeBaseName() + QStringLiteral(".pdf");
    request.filters = {QStringLiteral("PDF files (*.pdf)")};
    QString path = dialogs().file(request);
    if (path.isEmpty())
        return false;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    // Applied before the export for the same reason as before a save: the PDF should contain the
    // expression as it stands in the panel.
    m_properties->applyExpression();
    QString error;
    if (!m_preview->exportPdf(path, &error)) {
        messagebox(QStringLiteral("The PDF file was not written.\n\n%1").arg(error), caption(), MsgIcon::Stop);
        return false;
    }
    statusBar()->showMessage(QStringLiteral("Wrote %1").arg(QDir::toNativeSeparators(path)), 5000);
    return true;
}

// True means the caller may go on and discard the layout. The expression is applied before
// isModified is read, so that an edit still in the panel counts as a change. Yes gives the result
// of save(), so a failed or cancelled save stops the caller just as Cancel does.
bool DesignerWindow::maybeSave()
{
    m_properties->applyExpression();
    if (!m_doc->isModified())
        return true;
    const MsgResult answer = messagebox(QStringLiteral("Do you want to save the changes to %1?").arg(m_doc->displayName()),
                                        caption(), MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgResult::Yes)
        return save();
    return answer == MsgResult::No;
}

// Turns the band's top-left corner into a scene position and takes the same way as a drop,
// including the snapping, the choice of an image and the elementAdded signal.
bool DesignerWindow::insertElement(const QString& kind, const NodePtr& band)
{
    BandItem* item = m_scene->bandItem(band);
    if (!item)
        return false;
    QString error;
    if (!m_view->addElementAt(kind, item->mapToScene(QPointF(0, 0)), &error)) {
        showProblem(error);
        return false;
    }
    return true;
}

// An ignored close event keeps the window open.
void DesignerWindow::closeEvent(QCloseEvent* event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

} // namespace gw::layoutdraw
