/*
 * Checks the names get_tempname gives inside a temporary work folder: their form, their uniqueness
 * over many calls, and that a name is passed over while a file with that name and the wanted
 * extension exists. The second test hands in its own source of identifiers, so the expected name
 * is known exactly.
 */
#include "core/globals.h"
#include "store/tempname.h"

#include "support/workfolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <deque>
#include <set>

using namespace gw;

TEST(Tempname, NamesInTheTempFolderWithoutExtension)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    const QRegularExpression form("^" + QRegularExpression::escape(g().temppath) + "/_[0-9A-Z]{7}$");
    std::set<QString> names;
    for (const QString& extension : {QString(".pdf"), QString("pdf"), QString(".DBF"), QString()}) {
        for (int i = 0; i < 200; ++i) {
            // Only the null string takes the call without an argument.
            const QString name = extension.isNull() ? get_tempname() : get_tempname(extension);
            EXPECT_TRUE(form.match(name).hasMatch()) << name.toStdString();
            names.insert(name);
        }
    }
    // Four extensions times 200 names make 800; one repeat, even between two extensions, would
    // leave the set smaller.
    EXPECT_EQ(names.size(), 800u);
}

TEST(Tempname, NameOfAnExistingFileIsPassedOver)
{
    gwtest::WorkFolder folder;
    folder.makeFolders();
    const QString temp = g().temppath;
    gwtest::writeAll(temp + "/_AAAAAAA.pdf", "x");
    gwtest::writeAll(temp + "/_BBBBBBB.DBF", "x");

    struct Case { QString extension; QString expected; };
    const Case cases[] = {
        {".pdf", temp + "/_BBBBBBB"},
        {"pdf", temp + "/_BBBBBBB"},
        {".DBF", temp + "/_AAAAAAA"},
        {"txt", temp + "/_AAAAAAA"},
    };
    // For "pdf", _AAAAAAA.pdf exists, so the second identifier is used; for ".DBF" only _BBBBBBB
    // is taken, so the first one serves.
    for (const auto& c : cases) {
        // The identifier's last seven characters make the name.
        std::deque<QString> ids = {"1AAAAAAA", "9BBBBBBB", "CCCCCCC"};
        auto next = [&] {
            QString id = ids.front();
            ids.pop_front();
            return id;
        };
        EXPECT_EQ(get_tempname(c.extension, next), c.expected) << c.extension.toStdString();
    }
    // Both taken: the third name.
    gwtest::writeAll(temp + "/_BBBBBBB.pdf", "x");
    std::deque<QString> ids = {"AAAAAAA", "BBBBBBB", "CCCCCCC"};
    EXPECT_EQ(get_tempname("pdf", [&] { QString id = ids.front(); ids.pop_front(); return id; }),
              temp + "/_CCCCCCC");
}
