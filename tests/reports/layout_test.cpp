// Reading layout files: what a layout holds, and the messages for faulty ones.

#include "reportstest.h"

#include "reports/layout.h"

#include "support/workfolder.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace gw::rpt;

namespace {

QString wrap(const QString& body)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<layout version=\"1\">\n") + body + QStringLiteral("\n</layout>\n");
}

} // namespace

TEST(LayoutFile, ReadsPageBandsElementsAndStyles)
{
    // Most attributes here differ from what a plain layout would give, so one that is read but not
    // stored shows up in the checks below.
    const Layout l = gwtest::layoutFrom(wrap(R"(
  <page size="A4" orientation="landscape" margin="10mm" margin-left="1in"/>
  <columns><column name="dcreated" type="date"/><column name="act_nme" optional="true"/></columns>
  <style name="default" font="DejaVu Serif" size="11" color="#202020"/>
  <style name="big" size="30" bold="true"/>
  <pageheader height="10mm" firstpage="false"><label x="0" y="0">Heading</label></pageheader>
  <group name="set" key="pksetid" newpage="true">
    <header height="5mm" repeat="true"><text style="big" align="right" italic="true">trim(setdesc)</text></header>
  </group>
  <detail height="8mm">
    <text x="10mm" y="1mm" width="5cm" height="12pt" stretch="true" visible="not place_flg">songtitle</text>
    <line y1="8mm" thickness="2pt" dash="dot" color="red"/>
    <box x="0" y="0" width="20mm" height="8mm" border="0" fill="#eeeeee" radius="1mm"/>
  </detail>)"));
    EXPECT_TRUE(l.page.landscape);
    EXPECT_NEAR(l.page.paperSize().width(), 841.9, 0.2);  // A4 across
    // margin sets all four sides and margin-left then overrides one: 1in is 72 points, while the
    // right side keeps 10mm, 10 / 25.4 * 72 = 28.35.
    EXPECT_NEAR(l.page.left, 72, 0.01);
    EXPECT_NEAR(l.page.right, 28.35, 0.01);
    // Column names are found regardless of case. The assertion also guards the pointer that the
    // next lines follow.
    ASSERT_NE(l.column("DCREATED"), nullptr);
    EXPECT_EQ(l.column("dcreated")->type, ColumnType::Date);
    EXPECT_TRUE(l.column("act_nme")->optional);
    EXPECT_FALSE(l.pageHeader.onFirstPage);
    ASSERT_EQ(l.groups.size(), 1);
    EXPECT_TRUE(l.groups[0].newPage);
    EXPECT_TRUE(l.groups[0].header.repeat);
    // Three layers meet in this element: the default style, then the named style, then the
    // element's own attributes, each overriding the one before. Size 11 from the default gives way
    // to 30 from "big", while the font family, which "big" leaves unset, comes through.
    const Element& title = l.groups[0].header.elements[0];
    EXPECT_EQ(title.style.font.family, "DejaVu Serif");  // from the default style
    EXPECT_EQ(title.style.font.size, 30);                // from its own style
    EXPECT_TRUE(title.style.font.bold);
    EXPECT_TRUE(title.style.font.italic);                // its own attribute
    EXPECT_EQ(title.style.align, HAlign::Right);
    EXPECT_TRUE(title.autoWidth);
    EXPECT_NEAR(title.rect.width(), l.page.bodyWidth(), 0.01);  // up to the right margin
    const Element& song = l.detail.elements[0];
    EXPECT_TRUE(song.stretch);
    EXPECT_NEAR(song.rect.x(), 28.35, 0.01);
    // 5cm is 50 / 25.4 * 72 = 141.73 points; all lengths are held in points whatever unit the file
    // uses.
    EXPECT_NEAR(song.rect.width(), 141.73, 0.01);
    EXPECT_NEAR(song.rect.height(), 12, 0.01);
    const Element& rule = l.detail.elements[1];
    EXPECT_EQ(rule.pen, Qt::DotLine);
    // The line gives no end in x, so it runs across the whole printable width.
    EXPECT_NEAR(rule.to.x(), l.page.bodyWidth(), 0.01);
    EXPECT_EQ(rule.color, QColor(Qt::red));
    EXPECT_EQ(l.detail.elements[2].fill, QColor("#eeeeee"));
    QStringList used;
    for (const ColumnUse& u : l.columnUses)
        used << u.name;
    // The order is that of reading: the group's key before its header, and an element's visible
    // condition before its content, so place_flg precedes songtitle. dcreated and act_nme are
    // declared but used in no expression, so they are absent.
    EXPECT_EQ(used, QStringList({"pksetid", "setdesc", "place_flg", "songtitle"}));
}

TEST(LayoutFile, LengthsTakeUnits)
{
    // A number without a unit counts as millimetres, so "25.4" is one inch. Spaces around the
    // number and before the unit are accepted: "1.5 cm" is 15 / 25.4 * 72 = 42.52 points.
    const std::pair<const char*, double> good[] = {
        {"25.4mm", 72}, {"2.54cm", 72}, {"1in", 72}, {"10pt", 10}, {"25.4", 72}, {" 0 ", 0}, {"1.5 cm", 42.52}};
    for (const auto& [text, points] : good) {
        // Starts at a value no length can have, so that "0" passes only if parseLength() really
        // writes its result.
        double v = -1;
        EXPECT_TRUE(parseLength(text, &v)) << text;
        EXPECT_NEAR(v, points, 0.01) << text;
    }
    for (const char* bad : {"", "mm", "-3mm", "+3mm", "3px", "1e3", "3 mm 4", "nan", "inf"}) {
        double v = 0;
        EXPECT_FALSE(parseLength(bad, &v)) << bad;
    }
}

TEST(LayoutFile, FaultsNameTheFileTheLineAndWhatIsWrong)
{
    struct Bad {
        const char* xml;  // whole file
        int line;
        // A part of the message is enough; the file and line before it are checked separately.
        const char* what;
    };
    // Some entries rest on defaults or arithmetic. The element at x 150mm with width 60mm ends at
    // 210 mm, and 210 - 190.5 leaves the 19.5 mm of the message. Group and column names are
    // compared without regard to case, so 'g' and 'G' collide, and the message quotes the later
    // spelling. The DOCTYPE entry shows that a document type declaration is refused outright,
    // which also shuts out entities that expand into large texts.
    const Bad cases[] = {
        {"", 1, "the file holds no layout (it is empty or not XML)"},
        {"just words", 1, "the file holds no layout (it is empty or not XML: Start tag expected.)"},
        {"<layout>\n<detail>\n", 3, "the file ends before the layout is complete"},
        {"<layout>\n<detail></page>\n</layout>", 2, "not well-formed XML"},
        {"<report/>", 1, "the first element must be <layout>, not <report>"},
        {"<!DOCTYPE layout [<!ENTITY a \"aaaa\">]>\n<layout/>", 1, "document type declaration"},
        {"<layout version=\"2\"/>", 1, "not a layout version this program reads"},
        {"<layout>\n<footer/>\n</layout>", 2, "unknown element <footer> in <layout>"},
        {"<layout>\n<detail heigth=\"5mm\"/>\n</layout>", 2, "<detail> has no attribute 'heigth' (it knows: height, visible)"},
        {"<layout>\n<detail/>\n<detail/>\n</layout>", 3, "there is a second <detail>"},
        {"<layout>\n<page size=\"A9\"/>\n</layout>", 2, "size=\"A9\" is not a paper size this program knows"},
        {"<layout>\n<page width=\"100mm\"/>\n</layout>", 2, "needs both width and height"},
        {"<layout>\n<page margin=\"100mm\"/>\n</layout>", 2, "the margins leave less than 1 inch"},
        {"<layout>\n<page orientation=\"sideways\"/>\n</layout>", 2, "must be portrait or landscape"},
        {"<layout>\n<detail height=\"5 furlongs\"/>\n</layout>", 2, "height=\"5 furlongs\" is not a length"},
        {"<layout>\n<detail>\n<text x=\"0\"></text>\n</detail>\n</layout>", 3, "<text> needs an expression"},
        {"<layout>\n<detail>\n<text>\n  trim(songtitle\n</text>\n</detail>\n</layout>", 4,
         "expression \"trim(songtitle\": expected ',' or ')' in the call of trim()"},
        {"<layout>\n<detail>\n<text visible=\"place_flg and\">x</text>\n</detail>\n</layout>", 3,
         "visible \"place_flg and\": the expression ends where a value is expected"},
        {"<layout>\n<detail>\n<text><b>x</b></text>\n</detail>\n</layout>", 3, "<text> holds only its expression"},
        {"<layout>\n<detail>\n<text bold=\"maybe\">x</text>\n</detail>\n</layout>", 3, "bold=\"maybe\" must be true or false"},
        {"<layout>\n<detail>\n<text color=\"blurple\">x</text>\n</detail>\n</layout>", 3, "color=\"blurple\" is not a colour"},
        {"<layout>\n<detail>\n<text size=\"0\">x</text>\n</detail>\n</layout>", 3, "must be a font size in points from 1 to 400"},
        {"<layout>\n<detail>\n<text align=\"justify\">x</text>\n</detail>\n</layout>", 3, "must be left, center or right"},
        {"<layout>\n<detail>\n<text style=\"huge\">x</text>\n</detail>\n</layout>", 3, "style 'huge' is not defined"},
        {"<layout>\n<pagefooter>\n<text stretch=\"true\">x</text>\n</pagefooter>\n</layout>", 3,
         "text in a page header or footer cannot stretch"},
        {"<layout>\n<detail>\n<text x=\"150mm\" width=\"60mm\">x</text>\n</detail>\n</layout>", 3,
         "the element reaches 19.5 mm past the right margin (the printable width is 190.5 mm)"},
        {"<layout>\n<detail>\n<circle/>\n</detail>\n</layout>", 3, "unknown element <circle> in a band"},
        {"<layout>\n<detail>\n<box width=\"5mm\"/>\n</detail>\n</layout>", 3, "<box> needs a height"},
        {"<layout>\n<detail>\n<line dash=\"wavy\"/>\n</detail>\n</layout>", 3, "must be solid, dash or dot"},
        {"<layout>\n<group key=\"x\"/>\n</layout>", 2, "<group> needs a name"},
        {"<layout>\n<group name=\"g\"/>\n</layout>", 2, "<group> needs a key"},
        {"<layout>\n<group name=\"report\" key=\"x\"/>\n</layout>", 2, "a group cannot be named 'report'"},
        {"<layout>\n<group name=\"g\" key=\"count()\"/>\n</layout>", 2, "a group key cannot use sum(), count()"},
        {"<layout>\n<group name=\"g\" key=\"a\"/>\n<group name=\"G\" key=\"b\"/>\n</layout>", 3, "there are two groups named 'G'"},
        {"<layout>\n<group name=\"g\" key=\"a\"><detail/></group>\n</layout>", 2, "<group> holds <header> and <footer>, not <detail>"},
        {"<layout>\n<summary>\n<text>sum(x, 'set')</text>\n</summary>\n</layout>", 3, "there is no group named 'set'"},
        {"<layout>\n<columns><column name=\"d\" type=\"time\"/></columns>\n</layout>", 2, "must be text, number, flag, date or datetime"},
        {"<layout>\n<columns>\n<column name=\"d\"/>\n<column name=\"D\"/></columns>\n</layout>", 4, "column 'D' is declared twice"},
        {"<layout>\nstray words\n<detail/>\n</layout>", 3, "text \"stray words\" stands outside of any element"},
        {"<layout/>\n<detail/>", 2, "not well-formed XML: Extra content at end of document."},
    };
    for (const Bad& c : cases) {
        const QString error = gwtest::layoutError(QString::fromUtf8(c.xml), "/layouts/faulty.gwr");
        const QString prefix = QStringLiteral("/layouts/faulty.gwr line %1: ").arg(c.line);
        EXPECT_TRUE(error.startsWith(prefix)) << c.xml << "\n  got: " << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.what))) << c.xml << "\n  got: " << error.toStdString();
    }
}

TEST(LayoutFile, MissingOrHugeFilesAreRefusedByName)
{
    gwtest::WorkFolder folder;
    Layout layout;
    QString error;
    EXPECT_FALSE(loadLayout(folder.file("nothere.gwr"), &layout, &error));
    // Such faults concern the file as a whole, so the message has the path but no line.
    EXPECT_EQ(error, folder.file("nothere.gwr") + ": the layout file does not exist");
    // Nine megabytes of spaces hold no layout either, so the ending of the message shows that the
    // size was the reason for refusing, not the content.
    gwtest::writeAll(folder.file("big.gwr"), QByteArray(9 * 1024 * 1024, ' '));
    EXPECT_FALSE(loadLayout(folder.file("big.gwr"), &layout, &error));
    EXPECT_TRUE(error.endsWith("too large for a layout")) << error.toStdString();
}

TEST(LayoutFile, ImagesComeOnlyFromTheLayoutsOwnFolder)
{
    gwtest::WorkFolder folder;
    QDir(folder.path()).mkdir("layouts");
    QDir(folder.path()).mkdir("elsewhere");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::blue);
    // These files must really exist: the refusals below mean something only if a readable picture
    // is waiting at the forbidden place.
    ASSERT_TRUE(logo.save(folder.file("layouts/logo.png")));
    ASSERT_TRUE(logo.save(folder.file("elsewhere/secret.png")));
    // The link has a plain name inside the layout's folder and leads out of it, so a check of the
    // name alone would let it through; the target has to be resolved.
    ASSERT_TRUE(QFile::link(folder.file("elsewhere/secret.png"), folder.file("layouts/link.png")));
    gwtest::writeAll(folder.file("layouts/broken.png"), "not a picture");
    // Image names are looked up in the folder of this path, and the messages begin with it.
    const QString path = folder.file("layouts/with-image.gwr");
    auto withImage = [](const QString& src) {
        return wrap(QStringLiteral("<detail>\n<image width=\"20mm\" height=\"10mm\" src=\"%1\"/>\n</detail>").arg(src));
    };

    const Layout good = gwtest::layoutFrom(withImage("logo.png"), path);
    ASSERT_EQ(good.detail.elements.size(), 1);
    // The size in pixels shows that the picture was loaded with the layout; the element's own 20mm
    // by 10mm is a separate matter.
    EXPECT_EQ(good.detail.elements[0].image.size(), QSize(40, 20));

    // The first five fail on the name alone, before the disk matters: "sub/logo.png" does not
    // exist, yet the message is about the name. ".." has no slash and "C:logo.png" has only a
    // drive letter, so looking for slashes would not be enough. The others have acceptable names
    // and fail at a later step, except the empty one, which counts as no src at all.
    const std::pair<QString, const char*> refused[] = {
        {folder.file("elsewhere/secret.png"), "must be the name of a file in the layout's own folder"},
        {"../elsewhere/secret.png", "must be the name of a file in the layout's own folder"},
        {"..", "must be the name of a file in the layout's own folder"},
        {"sub/logo.png", "must be the name of a file in the layout's own folder"},
        {"C:logo.png", "must be the name of a file in the layout's own folder"},
        {"link.png", "leads outside the layout's folder"},
        {"missing.png", "is not in the layout's folder"},
        {"broken.png", "cannot be read"},
        {"", "<image> needs src"},
    };
    for (const auto& [src, what] : refused) {
        const QString error = gwtest::layoutError(withImage(src), path);
        EXPECT_TRUE(error.startsWith(path + " line 4: ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(what))) << src.toStdString() << ": " << error.toStdString();
    }
}
