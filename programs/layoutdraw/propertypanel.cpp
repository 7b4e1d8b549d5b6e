/*
 * Shows the properties of one chosen element and writes what the user changes back to the design
 * document. Most input widgets hand attribute changes to apply, and the document's changed signal
 * leads to reload, which fills the widgets from the document again. m_loading is set during that
 * filling, so the signals it causes are not taken for user input. Expression text takes its own
 * path: it is checked at each change but stored only when the box loses focus or another element
 * is chosen. The data set table and the replaceable colour dialog used by the panel are here too.
 */
#include "programs/layoutdraw/propertypanel.h"

#include "programs/layoutdraw/designscene.h"
#include "reports/expression.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace gw::layoutdraw {

using rpt::Expression;
using rpt::ExprError;
using rpt::expressionFunctions;

namespace {

// Only the first data set has these; the song fields below are shared by three of the sets.
const QStringList& setFields()
{
    static const QStringList fields{"pksetid", "setdesc", "dcreated", "act_fk_a", "fave_flg_a", "set_txt", "media_val"};
    return fields;
}

const QStringList& songFields()
{
    static const QStringList fields{"pksongid", "songtitle", "artist", "album", "releaseyr", "songlength", "keyof",
                                    "style", "tempo", "leadvox", "soloist", "notes", "lyrics_txt", "tab_txt",
                                    "isactive", "act_fk_c", "fave_flg_c", "place_flg", "pagebr_flg"};
    return fields;
}

// Returned by reference so that setColorChooser can replace it. The one chooser serves every
// panel.
ColorChooser& colorChooser()
{
    static ColorChooser chooser;
    return chooser;
}

// Callers take an invalid colour as cancelled, so a replacement chooser must return one in that
// case, as QColorDialog does.
QColor askColor(const QColor& initial, QWidget* parent, const QString& title)
{
    if (colorChooser())
        return colorChooser()(initial, parent, title);
    return QColorDialog::getColor(initial, parent, title);
}

} // namespace

// An empty chooser brings the standard dialog back.
void setColorChooser(ColorChooser chooser)
{
    colorChooser() = std::move(chooser);
}

// The order matters: dataSetFor returns positions in this list, and the combo boxes of this panel
// and of the preview are filled from it in the same order. The preview also uses the fields of the
// first entry for the stored set lists.
QList<DataSetFields> dataSets()
{
    return {
        {QStringLiteral("Set list"), QStringLiteral(":/layoutdraw/samples/setlist.json"),
         setFields() + QStringList{"norder"} + songFields() + QStringList{"pb_id", "act_nme"}},
        {QStringLiteral("Songs list"), QStringLiteral(":/layoutdraw/samples/songs.json"), songFields()},
        {QStringLiteral("Performance count"), QStringLiteral(":/layoutdraw/samples/perfcount.json"),
         QStringList{"perfcount"} + songFields()},
        {QStringLiteral("Lyrics"), QStringLiteral(":/layoutdraw/samples/lyrics.json"), {"songtitle", "lyrics_txt"}},
        {QStringLiteral("Error log"), QStringLiteral(":/layoutdraw/samples/errorlog.json"),
         {"NUMBER", "NAME", "MESSAGE", "LINE", "LINE_NO", "PROGRAM", "ERROR_TIME", "RESP_INIT", "CALLSTACK"}},
    };
}

// Picks a data set from the file name alone, ignoring folder, last extension and case:
// "SongsList.v2.xml" becomes "songslist.v2" and gives 1. The first match wins, and a name with no
// match gets the set list, 0.
int dataSetFor(const QString& layoutName)
{
    const QString name = QFileInfo(layoutName).completeBaseName().toLower();
    if (name.contains(QLatin1String("songslist")))
        return 1;
    if (name.contains(QLatin1String("perfcount")))
        return 2;
    if (name.contains(QLatin1String("lyrics")))
        return 3;
    if (name.contains(QLatin1String("rpterr")))
        return 4;
    return 0;
}

PropertyPanel::PropertyPanel(DesignDocument* doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    auto* outer = new QVBoxLayout(this);
    m_kind = new QLabel(QStringLiteral("Nothing chosen"), this);
    m_kind->setObjectName("kind");
    QFont bold = m_kind->font();
    bold.setBold(true);
    m_kind->setFont(bold);
    outer->addWidget(m_kind);

    auto* form = new QFormLayout;
    outer->addLayout(form);
    // Makes one millimetre box with its label and adds both to the form.
    auto length = [&](const QString& caption, const QString& name) {
        auto* box = new QDoubleSpinBox(this);
        box->setObjectName(name);
        box->setRange(0, 2000);
        box->setDecimals(2);
        box->setSingleStep(0.5);
        box->setSuffix(QStringLiteral(" mm"));
        // Without this each typed digit would be stored: entering 125 would write 1, then 12, then
        // 125.
        box->setKeyboardTracking(false);
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        // The caption without its shortcut and colon marks: "&Width:" is announced as "Width".
        box->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        form->addRow(label, box);
        return box;
    };
    m_x = length(QStringLiteral("&X:"), "x");
    m_y = length(QStringLiteral("&Y:"), "y");
    m_w = length(QStringLiteral("&Width:"), "width");
    m_h = length(QStringLiteral("&Height:"), "height");
    m_h->setSpecialValueText(QStringLiteral("one line"));  // a text without a height
    // One handler serves all four boxes and reads them together. It tests m_node itself because
    // the node's name is needed before apply gets to its own check.
    auto geometry = [this] {
        if (m_loading || !m_node)
            return;
        // A line is stored as two end points, so width and height become offsets from the first
        // one: x 10 and width 50 give x2 = 60 mm.
        const bool line = m_node->name == QLatin1String("line");
        // The boxes hold millimetres, while DesignDocument::mm is given points.
        const double k = kPointsPerMm;
        QList<QPair<QString, QString>> changes;
        if (line) {
            changes = {{"x1", DesignDocument::mm(m_x->value() * k)}, {"y1", DesignDocument::mm(m_y->value() * k)},
                       {"x2", DesignDocument::mm((m_x->value() + m_w->value()) * k)},
                       {"y2", DesignDocument::mm((m_y->value() + m_h->value()) * k)}};
        } else {
            changes = {{"x", DesignDocument::mm(m_x->value() * k)}, {"y", DesignDocument::mm(m_y->value() * k)},
                       {"width", DesignDocument::mm(m_w->value() * k)}};
            if (m_h->value() > 0)
                changes.append({"height", DesignDocument::mm(m_h->value() * k)});
        }
        apply(changes, QStringLiteral("Place %1").arg(m_node->name));
    };
    for (QDoubleSpinBox* box : {m_x, m_y, m_w, m_h})
        connect(box, &QDoubleSpinBox::valueChanged, this, geometry);

    m_font = new QFontComboBox(this);
    m_font->setObjectName("font");
    m_font->setAccessibleName(QStringLiteral("Font"));
    auto* fontLabel = new QLabel(QStringLiteral("Fo&nt:"), this);
    fontLabel->setBuddy(m_font);
    form->addRow(fontLabel, m_font);
    // reload sets this font too; apply drops the signal that follows, as it does for the other
    // widgets that call it directly.
    connect(m_font, &QFontComboBox::currentFontChanged, this,
            [this](const QFont& f) { apply({{"font", f.family()}}, QStringLiteral("Font")); });
    m_size = new QDoubleSpinBox(this);
    m_size->setObjectName("size");
    m_size->setRange(1, 400);
    m_size->setDecimals(1);
    m_size->setSuffix(QStringLiteral(" pt"));
    m_size->setKeyboardTracking(false);
    m_size->setAccessibleName(QStringLiteral("Size"));
    auto* sizeLabel = new QLabel(QStringLiteral("&Size:"), this);
    sizeLabel->setBuddy(m_size);
    form->addRow(sizeLabel, m_size);
    connect(m_size, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { apply({{"size", QString::number(v)}}, QStringLiteral("Font size")); });

    auto* styles = new QHBoxLayout;
    // The attribute name is also the object name of the check box and the description passed with
    // the change.
    auto flag = [&](const QString& caption, const QString& attribute) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(attribute);
        styles->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this, attribute](bool on) {
            apply({{attribute, on ? QStringLiteral("true") : QStringLiteral("false")}}, attribute);
        });
        return box;
    };
    m_bold = flag(QStringLiteral("&Bold"), "bold");
    m_italic = flag(QStringLiteral("I&talic"), "italic");
    m_underline = flag(QStringLiteral("&Underline"), "underline");
    form->addRow(styles);

    m_align = new QComboBox(this);
    m_align->setObjectName("align");
    // The item order must follow the alignment enum, since reload uses its number as the index;
    // the item data is the word written to the layout.
    m_align->addItem(QStringLiteral("Left"), "left");
    m_align->addItem(QStringLiteral("Centre"), "center");
    m_align->addItem(QStringLiteral("Right"), "right");
    m_align->setAccessibleName(QStringLiteral("Alignment"));
    auto* alignLabel = new QLabel(QStringLiteral("Align&ment:"), this);
    alignLabel->setBuddy(m_align);
    form->addRow(alignLabel, m_align);
    // activated comes only from the user, not from setCurrentIndex, so reload does not set it off.
    connect(m_align, &QComboBox::activated, this,
            [this] { apply({{"align", m_align->currentData().toString()}}, QStringLiteral("Alignment")); });

    // Makes a text field and a pick button for one colour attribute. Both write the same
    // attribute, and each skips the write when the value is already there.
    auto colour = [&](const QString& caption, const QString& attribute) {
        auto* box = new QLineEdit(this);
        box->setObjectName(attribute);
        box->setPlaceholderText(QStringLiteral("#rrggbb or a colour name"));
        box->setAccessibleName(QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        // The typed field stays; the button beside it picks the colour from a dialog instead.
        const QString plain = QString(caption).remove(QLatin1Char('&')).remove(QLatin1Char(':'));
        auto* pick = new QToolButton(this);
        pick->setObjectName(attribute + QStringLiteral("Pick"));
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("Choose the %1 colour").arg(plain.toLower()));
        pick->setAccessibleName(QStringLiteral("Choose %1").arg(plain.toLower()));
        // Kept by attribute name so that reload can enable or disable the button together with its
        // field.
        m_colorButtons.insert(attribute, pick);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(box, 1);
        row->addWidget(pick);
        form->addRow(label, row);
        // editingFinished also comes when the field is left untouched, so the comparison keeps a
        // mere visit from changing the document.
        connect(box, &QLineEdit::editingFinished, this, [this, box, attribute] {
            if (m_node && box->text().trimmed() != m_node->attribute(attribute))
                apply({{attribute, box->text().trimmed()}}, QStringLiteral("Colour"));
        });
        connect(pick, &QToolButton::clicked, this, [this, box, attribute, plain] {
            if (!m_node)
                return;
            // Typed text that is no colour cannot open the dialog, so it starts at black for the
            // foreground and at white for background and fill.
            QColor initial(box->text().trimmed());
            if (!initial.isValid())
                initial = attribute == QLatin1String("color") ? QColor(Qt::black) : QColor(Qt::white);
            const QColor chosen = askColor(initial, this, plain);
            if (!chosen.isValid())
                return;  // cancelled: nothing changes
            // HexRgb gives six digits without transparency: red 255, green 128, blue 0 becomes
            // "#ff8000".
            const QString name = chosen.name(QColor::HexRgb);
            box->setText(name);
            if (name != m_node->attribute(attribute))
                apply({{attribute, name}}, QStringLiteral("Colour"));
        });
        return box;
    };
    m_color = colour(QStringLiteral("&Colour:"), "color");
    m_background = colour(QStringLiteral("Bac&kground:"), "background");
    m_fill = colour(QStringLiteral("Fi&ll:"), "fill");
    m_thickness = new QDoubleSpinBox(this);
    m_thickness->setObjectName("thickness");
    m_thickness->setRange(0, 20);
    m_thickness->setDecimals(2);
    m_thickness->setSingleStep(0.25);
    m_thickness->setSuffix(QStringLiteral(" pt"));
    m_thickness->setKeyboardTracking(false);
    m_thickness->setAccessibleName(QStringLiteral("Line thickness"));
    auto* thicknessLabel = new QLabel(QStringLiteral("Line &thickness:"), this);
    thicknessLabel->setBuddy(m_thickness);
    form->addRow(thicknessLabel, m_thickness);
    // The node must be there before its name selects the attribute. A value of 0.5 is written as
    // "0.5pt".
    connect(m_thickness, &QDoubleSpinBox::valueChanged, this, [this](double pt) {
        // A line's is its thickness, a box's its border (0: none).
        if (m_node)
            apply({{m_node->name == QLatin1String("box") ? QStringLiteral("border") : QStringLiteral("thickness"),
                    QString::number(pt) + QStringLiteral("pt")}},
                  QStringLiteral("Thickness"));
    });
    m_stretch = new QCheckBox(QStringLiteral("St&retch with its text"), this);
    m_stretch->setObjectName("stretch");
    form->addRow(m_stretch);
    connect(m_stretch, &QCheckBox::toggled, this, [this](bool on) {
        apply({{"stretch", on ? QStringLiteral("true") : QStringLiteral("false")}}, QStringLiteral("Stretch"));
    });

    m_exprCaption = new QLabel(QStringLiteral("Ex&pression:"), this);
    outer->addWidget(m_exprCaption);
    m_expression = new QPlainTextEdit(this);
    m_expression->setObjectName("expression");
    m_expression->setAccessibleName(QStringLiteral("Expression"));
    m_expression->setTabChangesFocus(true);
    // Room for four lines of text plus 12 pixels for the frame and margins.
    m_expression->setFixedHeight(m_expression->fontMetrics().lineSpacing() * 4 + 12);
    m_exprCaption->setBuddy(m_expression);
    outer->addWidget(m_expression);
    m_exprError = new QLabel(this);
    m_exprError->setObjectName("expressionError");
    m_exprError->setWordWrap(true);
    m_exprError->setStyleSheet(QStringLiteral("color: #c0392b"));
    m_exprError->hide();
    outer->addWidget(m_exprError);
    // The check runs on every change and only marks errors; nothing is written to the document
    // from here.
    connect(m_expression, &QPlainTextEdit::textChanged, this, &PropertyPanel::checkExpression);
    m_expression->installEventFilter(this);  // leaving the box writes the expression

    auto* visibleLabel = new QLabel(QStringLiteral("Printe&d when:"), this);
    outer->addWidget(visibleLabel);
    m_visible = new QLineEdit(this);
    m_visible->setObjectName("visible");
    m_visible->setAccessibleName(QStringLiteral("Printed when"));
    m_visible->setPlaceholderText(QStringLiteral("always"));
    visibleLabel->setBuddy(m_visible);
    outer->addWidget(m_visible);
    m_visibleError = new QLabel(this);
    m_visibleError->setObjectName("visibleError");
    m_visibleError->setWordWrap(true);
    m_visibleError->setStyleSheet(QStringLiteral("color: #c0392b"));
    m_visibleError->hide();
    outer->addWidget(m_visibleError);
    connect(m_visible, &QLineEdit::textChanged, this, &PropertyPanel::checkVisible);
    // An empty condition is accepted and written as such. One that does not parse is not written
    // and stays in the field with its error.
    connect(m_visible, &QLineEdit::editingFinished, this, [this] {
        if (!m_node || m_loading || m_visible->text() == m_node->attribute("visible"))
            return;
        Expression e;
        ExprError err;
        if (m_visible->text().trimmed().isEmpty() || Expression::parse(m_visible->text(), &e, &err))
            apply({{"visible", m_visible->text().trimmed()}}, QStringLiteral("Printed when"));
    });

    auto* lists = new QHBoxLayout;
    auto* fieldSide = new QVBoxLayout;
    m_dataSet = new QComboBox(this);
    m_dataSet->setObjectName("dataSet");
    for (const DataSetFields& d : dataSets())
        m_dataSet->addItem(d.name);
    m_dataSet->setAccessibleName(QStringLiteral("Data set"));
    auto* setLabel = new QLabel(QStringLiteral("Fields &of:"), this);
    setLabel->setBuddy(m_dataSet);
    fieldSide->addWidget(setLabel);
    fieldSide->addWidget(m_dataSet);
    m_fields = new QListWidget(this);
    m_fields->setObjectName("fields");
    m_fields->setAccessibleName(QStringLiteral("Fields"));
    m_fields->setToolTip(QStringLiteral("Double-click a field to put it into the expression"));
    fieldSide->addWidget(m_fields);
    lists->addLayout(fieldSide);
    auto* functionSide = new QVBoxLayout;
    auto* functionLabel = new QLabel(QStringLiteral("Functions:"), this);
    functionSide->addWidget(functionLabel);
    m_functions = new QListWidget(this);
    m_functions->setObjectName("functions");
    m_functions->setAccessibleName(QStringLiteral("Functions"));
    m_functions->setToolTip(QStringLiteral("Double-click a function to put it into the expression"));
    m_functions->addItems(expressionFunctions());
    functionLabel->setBuddy(m_functions);
    functionSide->addWidget(m_functions);
    lists->addLayout(functionSide);
    outer->addLayout(lists, 1);
    // Clearing comes first because the list holds the fields of one data set at a time. An index
    // of -1 leaves it empty.
    connect(m_dataSet, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_fields->clear();
        if (i >= 0)
            m_fields->addItems(dataSets().at(i).fields);
    });
    // The combo box chose its first item before the connection was made, so the first list of
    // fields is filled by hand.
    m_fields->addItems(dataSets().first().fields);
    connect(m_fields, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertIntoExpression(item->text()); });
    // A function goes in with its empty brackets; the cursor ends up behind them.
    connect(m_functions, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { insertIntoExpression(item->text() + QStringLiteral("()")); });

    // reload enables these by the kind of element; a new widget that suits only some kinds belongs
    // in one of the two lists.
    m_textOnly = {m_font, m_size, m_bold, m_italic, m_underline, m_align, m_background, m_stretch};
    m_shapeOnly = {m_thickness};
    // Runs for changes made elsewhere as well as for the panel's own, so the widgets follow the
    // document.
    connect(doc, &DesignDocument::changed, this, [this] { reload(); });
    // Puts the panel into its state without an element, once all widgets exist.
    setElement(nullptr);
}

void PropertyPanel::setDataSet(int index)
{
    m_dataSet->setCurrentIndex(index);
}

int PropertyPanel::dataSet() const
{
    return m_dataSet->currentIndex();
}

// Makes another element the one being edited, or none when node is null. Choosing the same one
// again only reloads it.
void PropertyPanel::setElement(const NodePtr& node)
{
    // Leaving an element writes what was typed into its expression.
    if (m_node && node != m_node)
        applyExpression();
    m_node = node;
    reload();
}

// Fills every widget from the document. A node that no longer has an element there is let go, and
// the panel goes back to "Nothing chosen".
void PropertyPanel::reload()
{
    // The setters below emit the same signals as the user's input. Without this flag, filling the
    // panel would write rounded values back to the document.
    m_loading = true;
    const rpt::Element* e = m_node ? m_doc->elementOf(m_node.get()) : nullptr;
    if (!e) {
        m_node.reset();
        m_kind->setText(QStringLiteral("Nothing chosen"));
        for (QWidget* w : findChildren<QWidget*>())
            if (w != m_kind && w != m_dataSet && w != m_fields && w != m_functions)
                w->setEnabled(false);
        m_loading = false;
        return;
    }
    // Everything is enabled first, so the limits below do not depend on the kind of element chosen
    // before.
    for (QWidget* w : findChildren<QWidget*>())
        w->setEnabled(true);
    const bool text = e->kind == rpt::ElementKind::Text || e->kind == rpt::ElementKind::Label;
    for (QWidget* w : std::as_const(m_textOnly))
        w->setEnabled(text);
    const bool shape = e->kind == rpt::ElementKind::Line || e->kind == rpt::ElementKind::Box;
    for (QWidget* w : std::as_const(m_shapeOnly))
        w->setEnabled(shape);
    m_fill->setEnabled(e->kind == rpt::ElementKind::Box);
    // The pick buttons are not part of m_textOnly or m_shapeOnly, so they are switched here along
    // with their fields.
    m_colorButtons.value("fill")->setEnabled(e->kind == rpt::ElementKind::Box);
    m_colorButtons.value("background")->setEnabled(text);
    static const char* const names[] = {"Text", "Label", "Line", "Box", "Image"};
    // The array is indexed by the kind's number, so its order must be that of ElementKind and a
    // new kind needs a name here. The line is left out when the node has none.
    m_kind->setText(QString::fromLatin1(names[int(e->kind)]) + (m_node->line ? QStringLiteral(" (line %1 of the file)").arg(m_node->line) : QString()));
    // The reverse of the geometry handler: a line from (10, 20) to (60, 20) shows x 10, y 20,
    // width 50 and height 0.
    QRectF r = e->kind == rpt::ElementKind::Line ? QRectF(e->from, e->to) : e->rect;
    m_x->setValue(r.x() / kPointsPerMm);
    m_y->setValue(r.y() / kPointsPerMm);
    m_w->setValue(r.width() / kPointsPerMm);
    // Qt shows the special text in place of the minimum, 0. A text with automatic height thus
    // reads "one line", while for other kinds 0 is shown as a number.
    m_h->setSpecialValueText(text ? QStringLiteral("one line") : QString());
    m_h->setValue(text && e->autoHeight ? 0 : r.height() / kPointsPerMm);
    m_font->setCurrentFont(QFont(e->style.font.family));
    m_size->setValue(e->style.font.size);
    m_bold->setChecked(e->style.font.bold);
    m_italic->setChecked(e->style.font.italic);
    m_underline->setChecked(e->style.font.underline);
    m_align->setCurrentIndex(int(e->style.align));
    // Colours come from the node's attributes and not from the element's style, so the fields show
    // what is written in the layout.
    m_color->setText(m_node->attribute("color"));
    m_background->setText(m_node->attribute("background"));
    m_stretch->setChecked(e->stretch);
    m_fill->setText(m_node->attribute("fill"));
    m_thickness->setValue(shape ? e->thickness : 0);
    const bool hasText = e->kind == rpt::ElementKind::Text || e->kind == rpt::ElementKind::Label;
    m_expression->setEnabled(hasText);
    m_exprCaption->setText(e->kind == rpt::ElementKind::Label ? QStringLiteral("&Text:") : QStringLiteral("Ex&pression:"));
    const QString inner = m_node->innerText();
    // Setting the text moves the cursor and clears the undo history of the box, so it is done only
    // when the text differs.
    if (m_expression->toPlainText() != inner)
        m_expression->setPlainText(inner);
    if (m_visible->text() != m_node->attribute("visible"))
        m_visible->setText(m_node->attribute("visible"));
    m_loading = false;
    // Called directly because equal text gives no signal, though the kind may have changed: the
    // same words can be a valid label and a faulty expression.
    checkExpression();
    checkVisible();
}

// The common way for attribute changes into the document; what describes the change. It does
// nothing while reload is filling the widgets or when no element is chosen.
void PropertyPanel::apply(const QList<QPair<QString, QString>>& changes, const QString& what)
{
    if (m_loading || !m_node)
        return;
    QString error;
    // When the document refuses the change, reload puts the stored values back into the widgets.
    if (!m_doc->setAttributes(m_node, changes, &error, what)) {
        emit problem(error);
        reload();
    }
}

// Only a Text element holds an expression. A label's text is taken literally, so any error mark
// left from another element is removed.
void PropertyPanel::checkExpression()
{
    const rpt::Element* e = m_node ? m_doc->elementOf(m_node.get()) : nullptr;
    if (!e || e->kind != rpt::ElementKind::Text) {
        m_exprError->hide();
        m_expression->setStyleSheet(QString());
        return;
    }
    Expression parsed;
    ExprError err;
    const QString text = m_expression->toPlainText();
    if (Expression::parse(text, &parsed, &err)) {
        m_exprError->hide();
        m_exprError->clear();
        m_expression->setStyleSheet(QString());
        m_expression->setAccessibleDescription(QString());
        return;
    }
    // The engine's own words, with the place it points at.
    const QString message = QStringLiteral("%1 (at character %2)").arg(err.message).arg(err.position + 1);
    m_exprError->setText(message);
    m_exprError->show();
    m_expression->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 2px solid #c0392b; }"));
    // Screen readers get the message too, since the red border alone tells them nothing.
    m_expression->setAccessibleDescription(message);
}

// Unlike the expression, this condition applies to all kinds of element, so the kind is not looked
// at. Blank text is no error.
void PropertyPanel::checkVisible()
{
    Expression parsed;
    ExprError err;
    const QString text = m_visible->text();
    if (text.trimmed().isEmpty() || Expression::parse(text, &parsed, &err)) {
        m_visibleError->hide();
        m_visible->setStyleSheet(QString());
        return;
    }
    m_visibleError->setText(QStringLiteral("%1 (at character %2)").arg(err.message).arg(err.position + 1));
    m_visibleError->show();
    m_visible->setStyleSheet(QStringLiteral("QLineEdit { border: 2px solid #c0392b; }"));
}

// Stores the text of the expression box. True means the document holds that text, even if nothing
// had to be written; false means there was nothing to write to, or the text was not accepted.
bool PropertyPanel::applyExpression()
{
    if (!m_node || m_loading)
        return false;
    const rpt::Element* e = m_doc->elementOf(m_node.get());
    if (!e || (e->kind != rpt::ElementKind::Text && e->kind != rpt::ElementKind::Label))
        return false;
    const QString text = m_expression->toPlainText();
    // Merely passing through the box must not count as a change to the layout.
    if (text == m_node->innerText())
        return true;
    // A label skips the parser, since its text need not be an expression.
    if (e->kind == rpt::ElementKind::Text) {
        Expression parsed;
        ExprError err;
        if (!Expression::parse(text, &parsed, &err))
            return false;  // stays marked in the box; the layout keeps the last good one
    }
    QString error;
    if (!m_doc->setText(m_node, text, &error)) {
        emit problem(error);
        return false;
    }
    return true;
}

bool PropertyPanel::eventFilter(QObject* watched, QEvent* event)
{
    // QPlainTextEdit has no editingFinished signal, so losing the focus is what ends the editing.
    if (watched == m_expression && event->type() == QEvent::FocusOut)
        applyExpression();
    // Passed on, so the box still handles the focus change itself.
    return QWidget::eventFilter(watched, event);
}

// Puts a field or function name at the cursor, in place of any selected text. The textChanged
// signal then checks the result.
void PropertyPanel::insertIntoExpression(const QString& text)
{
    if (!m_expression->isEnabled())
        return;
    m_expression->insertPlainText(text);
    // The double-click left the focus in the list. It has to return to the box, because only
    // leaving the box again stores the inserted text.
    m_expression->setFocus();
}

} // namespace gw::layoutdraw
