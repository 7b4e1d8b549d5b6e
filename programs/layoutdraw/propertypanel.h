#pragma once
// The properties of the chosen element: place and size in millimetres, the text attributes,
// colours, stretch, and the expression, with the fields of the chosen data set and the functions
// of the expression language to insert. An expression that does not parse is marked at once with
// the engine's own message and not written to the layout.

#include "programs/layoutdraw/designdocument.h"

#include <QColor>
#include <QHash>
#include <QWidget>

#include <functional>

class QCheckBox;
class QToolButton;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace gw::layoutdraw {

// The columns each kind of report's rows carry.
struct DataSetFields {
    QString name;        // "Set list", ...
    QString sample;      // sample rows: ":/layoutdraw/samples/setlist.json"
    QStringList fields;
};
QList<DataSetFields> dataSets();
// The data set a layout is most likely printed with, by its file name.
int dataSetFor(const QString& layoutName);

// Asks the user for a colour, starting at initial; an invalid colour when cancelled. The panel
// uses QColorDialog unless another chooser is set (tests answer without a real dialog).
using ColorChooser = std::function<QColor(const QColor& initial, QWidget* parent, const QString& title)>;
void setColorChooser(ColorChooser chooser);  // empty: QColorDialog again

class PropertyPanel : public QWidget {
    Q_OBJECT
public:
    explicit PropertyPanel(DesignDocument* doc, QWidget* parent = nullptr);

    void setElement(const NodePtr& node);  // null: nothing chosen
    NodePtr element() const { return m_node; }
    void setDataSet(int index);
    int dataSet() const;

    // The controls, for tests and the accessibility check.
    QDoubleSpinBox* xBox() const { return m_x; }
    QDoubleSpinBox* yBox() const { return m_y; }
    QDoubleSpinBox* widthBox() const { return m_w; }
    QDoubleSpinBox* heightBox() const { return m_h; }
    QFontComboBox* fontBox() const { return m_font; }
    QDoubleSpinBox* sizeBox() const { return m_size; }
    QCheckBox* boldBox() const { return m_bold; }
    QCheckBox* italicBox() const { return m_italic; }
    QCheckBox* underlineBox() const { return m_underline; }
    QComboBox* alignBox() const { return m_align; }
    QLineEdit* colorBox() const { return m_color; }
    QLineEdit* backgroundBox() const { return m_background; }
    QCheckBox* stretchBox() const { return m_stretch; }
    QDoubleSpinBox* thicknessBox() const { return m_thickness; }
    QLineEdit* fillBox() const { return m_fill; }
    // The button beside a colour field ("color", "background", "fill") that opens the chooser.
    QToolButton* colorButton(const QString& attribute) const { return m_colorButtons.value(attribute); }
    QPlainTextEdit* expressionBox() const { return m_expression; }
    QLabel* expressionError() const { return m_exprError; }
    QLineEdit* visibleBox() const { return m_visible; }
    QLabel* visibleError() const { return m_visibleError; }
    QListWidget* fieldList() const { return m_fields; }
    QListWidget* functionList() const { return m_functions; }
    // Writes the expression box to the element when it parses (as leaving the box does).
    bool applyExpression();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void problem(const QString& text);

private:
    void reload();
    void apply(const QList<QPair<QString, QString>>& changes, const QString& what);
    void checkExpression();
    void checkVisible();
    void insertIntoExpression(const QString& text);

    DesignDocument* m_doc;
    NodePtr m_node;
    bool m_loading = false;
    QLabel* m_kind;
    QDoubleSpinBox *m_x, *m_y, *m_w, *m_h, *m_size, *m_thickness;
    QFontComboBox* m_font;
    QCheckBox *m_bold, *m_italic, *m_underline, *m_stretch;
    QComboBox* m_align;
    QLineEdit *m_color, *m_background, *m_visible, *m_fill;
    QList<QWidget*> m_shapeOnly;
    QPlainTextEdit* m_expression;
    QLabel *m_exprError, *m_visibleError, *m_exprCaption;
    QComboBox* m_dataSet;
    QListWidget *m_fields, *m_functions;
    QList<QWidget*> m_textOnly;
    QHash<QString, QToolButton*> m_colorButtons;
};

} // namespace gw::layoutdraw
