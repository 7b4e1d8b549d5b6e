/*
 * Writes one stream into a compound file and lets other readers take it apart again. Random data
 * of a chosen size goes through writeCompoundFile() into the work folder; the closed file is
 * checked for its sector layout, then handed to readCompoundFile(), whose JSON answer must give
 * back the same size and SHA-256. A second test covers calls that have to fail: a bad stream name,
 * or a device that takes no data.
 */
#include "reports/compoundfile.h"

#include "readback.h"
#include "support/workfolder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

using gwtest::WorkFolder;

namespace {

// Fills whole 32-bit words first, then the tail byte by byte: size 65 takes sixteen words and one
// byte. Words are stored little-endian, so a size and seed give the same bytes whatever the
// machine's byte order.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (qsizetype i = 0; i + 4 <= size; i += 4)
        qToLittleEndian(random.generate(), b.data() + i);
    for (qsizetype i = size & ~qsizetype(3); i < size; ++i)
        b[i] = char(random.generate());
    return b;
}

} // namespace

// Sizes around every change of layout: empty, the mini stream and its cutoff, the first FAT sector
// filling up, the 109 FAT sectors the header holds, and one and two DIFAT sectors.
TEST(CompoundFile, StreamsOfEverySizeReadBackWithTwoReaders)
{
    WorkFolder wf;
    // A FAT sector maps 128 sectors, FAT and directory sectors included: 126 data + 1 directory +
    // 1 FAT fill one exactly, and 127 data need a second. In the 120 case, 15239 data + 1
    // directory + 120 FAT = 120 * 128, so the DIFAT sector pushes it to 121.
    const struct {
        const char* name;
        qsizetype size;
        quint32 difatSectors;
    } cases[] = {
        {"empty", 0, 0},
        {"one byte", 1, 0},
        {"one mini sector and a bit", 65, 0},
        {"largest mini stream", 4095, 0},
        {"smallest regular stream", 4096, 0},
        {"one byte more", 4097, 0},
        {"one FAT sector exactly", 126 * 512, 0},
        {"two FAT sectors", 127 * 512, 0},
        {"109 FAT sectors exactly", (109 * 128 - 1 - 109) * 512, 0},
        {"first DIFAT sector", (109 * 128 - 1 - 109) * 512 + 1, 1},
        // 120 FAT sectors would map everything but the DIFAT sector itself.
        {"DIFAT sector needs one more FAT sector", (120 * 127 - 1) * 512, 1},
        {"two DIFAT sectors", 32000 * 512 + 7, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = randomBytes(c.size, quint32(c.size));
        const QString path = wf.file(QStringLiteral("cfb%1.bin").arg(c.size));
        {
            // The inner scope closes the file, so buffered bytes are on disk before it is read
            // back.
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            QString error;
            ASSERT_TRUE(gw::writeCompoundFile(file, "Workbook", data, &error)) << error.toStdString();
        }
        const QByteArray written = gwtest::readAll(path);
        ASSERT_GE(written.size(), 512);
        EXPECT_EQ(written.size() % 512, 0);
        // The case exercises the layout it is named after.
        EXPECT_EQ(qFromLittleEndian<quint32>(written.constData() + 72), c.difatSectors);

        const QString sha = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        const QJsonObject read = gwtest::readCompoundFile(path);
        ASSERT_FALSE(read.contains("error")) << read.value("error").toString().toStdString();
        const QJsonObject ole = read.value("olefile").toObject();
        EXPECT_EQ(ole.value("issues").toArray(), QJsonArray());
        const QJsonArray streams = ole.value("streams").toArray();
        ASSERT_EQ(streams.size(), 1);
        EXPECT_EQ(streams.at(0).toArray(), QJsonArray({"Workbook", double(c.size), sha}));
        EXPECT_EQ(read.value("allocation").toArray(), QJsonArray());
        const QJsonObject xlrd = read.value("xlrd").toObject();
        EXPECT_EQ(xlrd.value("log").toString(), QString());
        EXPECT_EQ(xlrd.value("size").toDouble(), double(c.size));
        EXPECT_EQ(xlrd.value("sha256").toString(), sha);
    }
}

TEST(CompoundFile, RefusesBadNamesAndReportsWriteFailures)
{
    const QByteArray data(5000, 'x');
    for (const QString& name : {QString(), QString(32, u'n'), QString("a/b"), QString("a:b")}) {
        SCOPED_TRACE(name.toStdString());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString error;
        EXPECT_FALSE(gw::writeCompoundFile(out, name, data, &error));
        EXPECT_EQ(error, QStringLiteral("\"%1\" cannot name a stream of a compound file.").arg(name));
        // A refused name must leave the device untouched, without even a header.
        EXPECT_EQ(out.size(), 0);
    }
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QString error;
    // A name entry has room for 31 characters and a terminating null, so this name fits and the
    // failure has to come from the device.
    EXPECT_FALSE(gw::writeCompoundFile(readOnly, QString(31, u'n'), data, &error));
    EXPECT_FALSE(error.isEmpty());
}
