/*
 * Follows a GUI definition file from disk to files readable under Qt's resource paths: the header
 * is converted to that of an rcc image, then the image is validated, registered under a root and
 * taken away again. ZguiFixtures turns good rcc images into definition files, so converting one
 * must return the fixture byte for byte. Damaged input is made by patching or cutting a good file.
 * Conversion judges the header and registration judges the content, so several tests expect the
 * first step to succeed and the second to refuse.
 */
#include "guidefinitionfile.h"
#include "zguifixtures.h"

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QResource>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <memory>

namespace {

// A file that cannot be opened and an empty one both give an empty array, which is why
// initTestCase() checks the fixtures first.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The variant is part of the file name: "v3-zlib" reads app-v3-zlib.rcc. ZGUI_FIXTURE_DIR has to
// be a string literal, because it is joined to the next literal at compile time.
QByteArray fixtureImage(const QString &variant)
{
    return readFile(QStringLiteral(ZGUI_FIXTURE_DIR "/app-%1.rcc").arg(variant));
}

// Overwrites four bytes in the big-endian order of the rcc format. The offset is not checked, so
// offset + 4 must lie within the array. Taking data() detaches a shared array, so patching a copy
// leaves the good original alone.
void putU32(QByteArray &bytes, int offset, quint32 value)
{
    qToBigEndian<quint32>(value, reinterpret_cast<uchar *>(bytes.data()) + offset);
}

quint32 getU32(const QByteArray &bytes, int offset)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(bytes.constData()) + offset);
}

} // namespace

// The tests patch header fields by position. In a definition file the signature fills bytes 0 to
// 9, followed by the version at 10 and the tree, data and names offsets at 14, 18 and 22; version
// 3 adds flags at 26. In the image each of these fields sits 6 bytes earlier.
class tst_GuiDefinitionFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void fixturesLoadAndRun_data();
    void fixturesLoadAndRun();
    void headerConversion();
    void otherMainFile();
    void refused_data();
    void refused();
    void corruptTree_data();
    void corruptTree();
    void truncatedAtEveryLength_data();
    void truncatedAtEveryLength();
    void missingAndEmptyFiles();
    void registeredDataStaysAlive();
    void registerRefusesSecondImage();
    void loadForStartup();
    void fuzzFindingsReplay_data();
    void fuzzFindingsReplay();

private:
    // The directory and the files written to it are removed with the test object.
    QTemporaryDir m_dir;
    QString writeTemp(const QString &name, const QByteArray &bytes)
    {
        return ZguiFixtures::writeFile(m_dir.path(), name, bytes);
    }
};

void tst_GuiDefinitionFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Without this check a missing fixture would show up later as a puzzling conversion failure.
    for (const char *variant : {"v1-zlib", "v2-zlib", "v3-zlib", "v3-zstd", "v3-none"})
        QVERIFY2(!fixtureImage(QLatin1String(variant)).isEmpty(), variant);
    // The compressed fixtures really hold compressed entries.
    QCOMPARE(getU32(fixtureImage(QStringLiteral("v3-zlib")), 4), 3u);
    // Byte 4 holds the format version. Tests that depend on the layout, such as the node size in
    // corruptTree_data(), rely on the fixture name telling the truth.
    QCOMPARE(getU32(fixtureImage(QStringLiteral("v1-zlib")), 4), 1u);
}

void tst_GuiDefinitionFile::fixturesLoadAndRun_data()
{
    QTest::addColumn<QString>("variant");
    QTest::addColumn<QString>("mapRoot");
    for (const char *variant : {"v1-zlib", "v2-zlib", "v3-zlib", "v3-zstd", "v3-none"}) {
        // Each variant runs twice, at the resource root and below a path that looks like a file's
        // own location, which makes ten rows.
        QTest::newRow(QByteArray(variant) + "-root") << QString::fromLatin1(variant) << QString();
        QTest::newRow(QByteArray(variant) + "-record")
            << QString::fromLatin1(variant) << QStringLiteral("/home/user/apps/demo.zgui");
    }
}

void tst_GuiDefinitionFile::fixturesLoadAndRun()
{
    QFETCH(QString, variant);
    QFETCH(QString, mapRoot);
    const QByteArray image = fixtureImage(variant);
    const QString path = writeTemp(variant + QStringLiteral(".zgui"), ZguiFixtures::toGuiDefinition(image));

    QByteArray converted;
    QString error;
    QVERIFY2(readGuiDefinitionFile(path, &converted, &error), qPrintable(error));
    // The conversion must undo toGuiDefinition() exactly, including each shifted offset.
    QCOMPARE(converted, image);

    RegisteredResource resource;
    QVERIFY2(resource.registerImage(converted, mapRoot, &error), qPrintable(error));
    const QString prefix = mapRoot.isEmpty() ? QString() : mapRoot;
    // Other.qml and other.qml differ only in case and must both be found.
    for (const char *file : {"/main.qml", "/Other.qml", "/other.qml", "/translations/readme.txt"})
        QVERIFY2(QFile::exists(QStringLiteral(":") + prefix + QLatin1String(file)), file);
    // Counted only below a root of its own, since the top of the resource tree also holds what
    // Qt's libraries and other code register.
    if (!prefix.isEmpty())
        QCOMPARE(ZguiFixtures::readAllResources(prefix).size(), 4);

    {
        // The inner block destroys the object, the component and the engine before the image is
        // unregistered, so no QML object is left when its source goes away.
        QQmlEngine engine;
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:") + prefix + QStringLiteral("/main.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QCOMPARE(root->property("greeting").toString(), QStringLiteral("hello from the resource"));
        QObject *other = root->property("other").value<QObject *>();
        QVERIFY(other);
        QCOMPARE(other->property("answer").toInt(), 42);
    }

    QVERIFY(resource.unregisterImage());
    QVERIFY(!resource.isRegistered());
    QVERIFY(!QFile::exists(QStringLiteral(":") + prefix + QStringLiteral("/main.qml")));
}

// The 10-byte signature gives way to the 4-byte "qres", so what follows moves up by 6 and each
// offset must drop by 6.
void tst_GuiDefinitionFile::headerConversion()
{
    // A header shaped as the file format's example: offsets 0x106, 0x1A, 0x9E
    // in the file become 0x100, 0x14, 0x98 in the image.
    QByteArray file = guiDefinitionSignature();
    file += QByteArray::fromHex("00000001" "00000106" "0000001A" "0000009E");
    QByteArray image;
    QString error;
    // The header alone converts into a 20-byte image, which registration refuses:
    // its offsets point past it ...
    QVERIFY(convertGuiDefinition(file, &image, &error));
    // The data offset 0x1A, or 26, becomes 0x14, or 20. That is exactly the length of this image,
    // so it already points one past the last byte.
    QCOMPARE(image, QByteArray::fromHex("71726573" "00000001" "00000100" "00000014" "00000098"));
    RegisteredResource resource;
    QVERIFY(!resource.registerImage(image, QStringLiteral("/header-only"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!resource.isRegistered());
    // ... while a real file's header converts exactly so.
    const QByteArray rcc = fixtureImage(QStringLiteral("v1-zlib"));
    const QByteArray zgui = ZguiFixtures::toGuiDefinition(rcc);
    QCOMPARE(zgui.size(), rcc.size() + 6);
    QCOMPARE(zgui.left(10), guiDefinitionSignature());
    // The tree offset is at byte 14 of the file and byte 8 of the image, and its value differs by
    // the same 6.
    QCOMPARE(getU32(zgui, 14), getU32(rcc, 8) + 6);
    QVERIFY(convertGuiDefinition(zgui, &image, &error));
    QCOMPARE(image.left(4), QByteArrayLiteral("qres"));
    QCOMPARE(image, rcc);
}

void tst_GuiDefinitionFile::otherMainFile()
{
    QByteArray image;
    QVERIFY(convertGuiDefinition(ZguiFixtures::toGuiDefinition(fixtureImage(QStringLiteral("v3-zlib"))), &image));
    RegisteredResource resource;
    QVERIFY(resource.registerImage(image, QStringLiteral("/other-main")));
    QQmlEngine engine;
    // The lower-case name must select its own file and not Other.qml; the greeting below tells
    // them apart.
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/other-main/other.qml")));
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QCOMPARE(root->property("greeting").toString(), QStringLiteral("the other main file"));
}

void tst_GuiDefinitionFile::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray good = ZguiFixtures::toGuiDefinition(fixtureImage(QStringLiteral("v3-zlib")));
    const int size = good.size();

    // An rcc image is not accepted directly: it starts with "qres" instead of the signature.
    QTest::newRow("plain resource image") << fixtureImage(QStringLiteral("v3-zlib"));
    QByteArray badSignature = good;
    // Index 9 is the last of the ten signature bytes, so a check that stops early would miss this
    // change.
    badSignature[9] = '\x02';
    QTest::newRow("signature last byte") << badSignature;
    QByteArray badFirst = good;
    badFirst[0] = '\x17';
    QTest::newRow("signature first byte") << badFirst;
    // The fixtures cover versions 1 to 3, so 0 and 4 are the nearest values outside that range.
    for (quint32 version : {0u, 4u, 0xFFFFFFFFu}) {
        QByteArray bad = good;
        putU32(bad, 10, version);
        QTest::newRow(qPrintable(QStringLiteral("version %1").arg(version))) << bad;
    }
    const char *names[] = {"tree", "data", "names"};
    for (int i = 0; i < 3; ++i) {
        // Gives 14 for the tree, 18 for the data and 22 for the names offset.
        const int field = 14 + 4 * i;
        QByteArray atEnd = good;
        // An offset equal to the file size is the smallest one that points past the last byte.
        putU32(atEnd, field, quint32(size));
        QTest::newRow(qPrintable(QStringLiteral("%1 offset at end").arg(QLatin1String(names[i])))) << atEnd;
        QByteArray far = good;
        // Close to the top of 32 bits, so adding to it can wrap: 0xFFFFFFF0 + 16 is 0 in 32-bit
        // arithmetic and would pass a careless bounds check.
        putU32(far, field, 0xFFFFFFF0u);
        QTest::newRow(qPrintable(QStringLiteral("%1 offset far").arg(QLatin1String(names[i])))) << far;
        QByteArray inHeader = good;
        // Less than the shift of 6: 3 - 6 would wrap to a huge unsigned value.
        putU32(inHeader, field, 3);
        QTest::newRow(qPrintable(QStringLiteral("%1 offset in header").arg(QLatin1String(names[i])))) << inHeader;
    }
    QByteArray flags = good;
    // The flags word follows the three offsets and exists only in version 3, which is why this
    // fixture is used.
    putU32(flags, 26, 0x80);
    QTest::newRow("unknown image flags") << flags;
    // The 26 bytes are the signature and four words, so the version 3 flags are missing along with
    // the content.
    QTest::newRow("header only") << good.left(26);
    QTest::newRow("signature only") << guiDefinitionSignature();
}

// Goes through loadGuiDefinition(), which reads, converts and registers in one call, so it does
// not matter to the test which step refuses a row.
void tst_GuiDefinitionFile::refused()
{
    QFETCH(QByteArray, file);
    const QString path = writeTemp(QStringLiteral("bad.zgui"), file);
    RegisteredResource resource;
    QString message;
    QVERIFY(!loadGuiDefinition(path, QStringLiteral("/refused"), &resource, &message));
    // Both openings are allowed because the rows fail at different steps; loadForStartup() pins
    // down which failure gives which.
    QVERIFY(message.startsWith(QStringLiteral("Error reading GUI definition file.\n"))
            || message.startsWith(QStringLiteral("GUI Definition file corrupted.\n")));
    QVERIFY(!resource.isRegistered());
    QVERIFY(!QFile::exists(QStringLiteral(":/refused/main.qml")));
}

void tst_GuiDefinitionFile::corruptTree_data()
{
    // Damage inside the areas, where Qt itself would read out of bounds.
    QTest::addColumn<QByteArray>("image");
    const QByteArray good = fixtureImage(QStringLiteral("v2-zlib"));
    const quint32 tree = getU32(good, 8);
    const quint32 data = getU32(good, 12);
    // A version 2 tree node takes 22 bytes: the name offset at 0, flags at 4, then for a directory
    // the child count at 6 and the first child's index at 10. A file has its data offset at 10
    // instead.
    const int nodeSize = 22;
    const int root = int(tree);
    const quint32 childCount = getU32(good, root + 6);
    QVERIFY(childCount > 0);

    QByteArray manyChildren = good;
    // A million children would need 22,000,000 bytes of nodes.
    putU32(manyChildren, root + 6, 1000000);
    QTest::newRow("child count past end") << manyChildren;
    QByteArray selfChild = good;
    // Index 0 is the root itself, so a walk that trusts this link would never end.
    putU32(selfChild, root + 10, 0);
    QTest::newRow("directory contains itself") << selfChild;
    // Qt reads the root's children for a path of any other registered root.
    QByteArray rootIsAFile = good;
    // Clears both flag bytes, and with them the directory bit 0x02.
    rootIsAFile[root + 4] = 0;
    rootIsAFile[root + 5] = 0;
    QTest::newRow("root is a file") << rootIsAFile;
    QByteArray farChild = good;
    // The index times 22 no longer fits in 32 bits, so a position worked out that way would wrap.
    putU32(farChild, root + 10, 0x7FFFFFFF);
    QTest::newRow("first child far") << farChild;

    // Find the first file node among the root's children.
    const quint32 firstChild = getU32(good, root + 10);
    int fileNode = -1;
    // Children lie one after another from the first index. Indexes count nodes from the start of
    // the tree, so node 1 starts at tree + 22.
    for (quint32 i = firstChild; i < firstChild + childCount; ++i) {
        const int node = int(tree) + int(i) * nodeSize;
        const quint16 flags = qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(good.constData()) + node + 4);
        if (!(flags & 0x02)) {
            fileNode = node;
            break;
        }
    }
    // Stays -1 if the root holds only directories; the patches below would then write at wrong
    // positions.
    QVERIFY(fileNode > 0);
    QByteArray farName = good;
    // Still positive as a signed int, but adding 16 or more to it overflows one.
    putU32(farName, fileNode, 0x7FFFFFF0);
    QTest::newRow("name offset far") << farName;
    QByteArray farData = good;
    putU32(farData, fileNode + 10, 0x7FFFFFF0);
    QTest::newRow("data offset far") << farData;
    QByteArray longData = good;
    // A data block starts with its length in four bytes; the block is found from the data area's
    // start plus the node's offset.
    putU32(longData, int(data + getU32(good, fileNode + 10)), 0x7FFFFFF0);
    QTest::newRow("data length past end") << longData;
    QByteArray flagBits = good;
    // Byte 5 of the node is the low half of the big-endian flags word.
    flagBits[fileNode + 5] = char(0x40);
    QTest::newRow("unknown node flags") << flagBits;
    QByteArray bomb = good;
    flagBits = good;
    // Marks the file as compressed with zlib, so the four bytes after the block length are read as
    // the unpacked size.
    bomb[fileNode + 5] = char(0x01);
    const int block = int(data + getU32(good, fileNode + 10));
    // Claims nearly 4 GiB of unpacked data, which must be refused rather than allocated.
    putU32(bomb, block + 4, 0xFFFFFFF0u);
    QTest::newRow("compressed size claim") << bomb;
    QByteArray nameLength = good;
    // A name entry holds a 2-byte length in characters, a 4-byte hash and then UTF-16 text in
    // big-endian order, so the first character starts at name + 6.
    const int name = int(getU32(good, 16) + getU32(good, fileNode));
    // The length 0xFFFF means 65535 characters, or 131070 bytes.
    nameLength[name] = char(0xFF);
    nameLength[name + 1] = char(0xFF);
    QTest::newRow("name length past end") << nameLength;
    QByteArray emptyName = good;
    emptyName[name] = 0;
    emptyName[name + 1] = 0;
    QTest::newRow("empty name") << emptyName;
    QByteArray dotName = good;
    // Sets the length to 2 and writes two dots, a name that would lead out of its directory.
    dotName[name] = 0;
    dotName[name + 1] = 2;
    dotName[name + 6] = 0;
    dotName[name + 7] = '.';
    dotName[name + 8] = 0;
    dotName[name + 9] = '.';
    QTest::newRow("dot-dot name") << dotName;
    QByteArray slashName = good;
    // Replaces only the first character; a slash inside a name would read as a path separator.
    slashName[name + 6] = 0;
    slashName[name + 7] = '/';
    QTest::newRow("slash in name") << slashName;
}

void tst_GuiDefinitionFile::corruptTree()
{
    QFETCH(QByteArray, image);
    QString error;
    QVERIFY(!validateResourceImage(image, &error));
    QVERIFY(!error.isEmpty());
    QByteArray converted;
    // Conversion accepts these images because their headers are sound, so registerImage() has to
    // catch the damage itself.
    QVERIFY(convertGuiDefinition(ZguiFixtures::toGuiDefinition(image), &converted, &error));
    QCOMPARE(converted, image);
    RegisteredResource resource;
    QVERIFY(!resource.registerImage(converted, QStringLiteral("/corrupt"), &error));
    QVERIFY(!resource.isRegistered());
}

void tst_GuiDefinitionFile::truncatedAtEveryLength_data()
{
    QTest::addColumn<QString>("variant");
    for (const char *variant : {"v1-zlib", "v2-zlib", "v3-zlib", "v3-zstd", "v3-none"})
        QTest::newRow(variant) << QString::fromLatin1(variant);
}

void tst_GuiDefinitionFile::truncatedAtEveryLength()
{
    QFETCH(QString, variant);
    const QByteArray good = ZguiFixtures::toGuiDefinition(fixtureImage(variant));
    int accepted = 0;
    // Stops one short of the full size, so the intact file is never among the cuts.
    for (int length = 0; length < good.size(); ++length) {
        QByteArray image;
        QString error;
        if (!convertGuiDefinition(good.left(length), &image, &error)) {
            // Conversion may refuse only while the header is incomplete; longer cuts have to be
            // caught by registration.
            QVERIFY(length < 26);
            QVERIFY(!error.isEmpty());
            continue;
        }
        // Whatever is registered must be safe to read.
        RegisteredResource resource;
        if (resource.registerImage(image, QStringLiteral("/cut"), &error)) {
            ++accepted;
            // Reading every file makes a wrongly accepted image touch the places its offsets point
            // to.
            ZguiFixtures::readAllResources(QStringLiteral("/cut"));
        } else {
            QVERIFY(!error.isEmpty());
        }
    }
    // rcc ends the image with one of its areas, so every cut breaks something.
    QCOMPARE(accepted, 0);
}

void tst_GuiDefinitionFile::missingAndEmptyFiles()
{
    QByteArray image;
    QString error;
    QVERIFY(!readGuiDefinitionFile(m_dir.filePath(QStringLiteral("missing.zgui")), &image, &error));
    // The message must name the file, so the user can tell which one could not be read.
    QVERIFY(error.contains(QStringLiteral("missing.zgui")));
    QVERIFY(!readGuiDefinitionFile(writeTemp(QStringLiteral("empty.zgui"), QByteArray()), &image, &error));
    QVERIFY(!error.isEmpty());
    // A directory exists but cannot be read as a file.
    QVERIFY(!readGuiDefinitionFile(m_dir.path(), &image, &error));
    // None of the three failures may leave bytes in the output.
    QVERIFY(image.isEmpty());
}

void tst_GuiDefinitionFile::registeredDataStaysAlive()
{
    RegisteredResource resource;
    {
        QByteArray image;
        // This variant stores its files uncompressed, so the text searched for below stands in the
        // image as it is and any change to the registered bytes would show.
        QVERIFY(convertGuiDefinition(ZguiFixtures::toGuiDefinition(fixtureImage(QStringLiteral("v3-none"))), &image));
        QVERIFY(resource.registerImage(image, QStringLiteral("/alive")));
        // The caller's bytes change and go away; the registered copy stays.
        image.fill('\xEE');
    }
    QFile main(QStringLiteral(":/alive/main.qml"));
    QVERIFY(main.open(QIODevice::ReadOnly));
    QVERIFY(main.readAll().contains("hello from the resource"));
    QCOMPARE(resource.mapRoot(), QStringLiteral("/alive"));
}

void tst_GuiDefinitionFile::registerRefusesSecondImage()
{
    const QByteArray image = fixtureImage(QStringLiteral("v3-zlib"));
    RegisteredResource resource;
    QVERIFY(resource.registerImage(image, QStringLiteral("/twice")));
    QString error;
    // A holder keeps one image at a time. The refused call must leave the first one in place and
    // mount nothing under the new root.
    QVERIFY(!resource.registerImage(image, QStringLiteral("/twice-again"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFile::exists(QStringLiteral(":/twice/main.qml")));
    QVERIFY(!QFile::exists(QStringLiteral(":/twice-again/main.qml")));
    QVERIFY(resource.unregisterImage());
    // Unregistering with nothing registered also counts as success.
    QVERIFY(resource.unregisterImage());
}

void tst_GuiDefinitionFile::loadForStartup()
{
    const QByteArray good = ZguiFixtures::toGuiDefinition(fixtureImage(QStringLiteral("v3-zlib")));
    RegisteredResource resource;
    QString message;
    // An empty root puts the files at the top, so main.qml is found as ":/main.qml".
    QVERIFY(loadGuiDefinition(writeTemp(QStringLiteral("start.zgui"), good), QString(), &resource, &message));
    QVERIFY(QFile::exists(QStringLiteral(":/main.qml")));
    QVERIFY(resource.unregisterImage());

    QByteArray cut = good;
    // One missing byte is enough, and it must be reported as damage and not as a read error.
    cut.chop(1);
    QVERIFY(!loadGuiDefinition(writeTemp(QStringLiteral("cut.zgui"), cut), QString(), &resource, &message));
    QVERIFY(message.startsWith(QStringLiteral("GUI Definition file corrupted.\n")));
    // The fixed first line has 31 characters with its line break, so more than 40 means that a
    // reason follows it.
    QVERIFY(message.size() > 40);
    QVERIFY(!resource.isRegistered());
    QVERIFY(!loadGuiDefinition(m_dir.filePath(QStringLiteral("none.zgui")), QString(), &resource, &message));
    QVERIFY(message.startsWith(QStringLiteral("Error reading GUI definition file.\n")));

    // Registration refused: here because the holder is already in use.
    RegisteredResource busy;
    QVERIFY(busy.registerImage(fixtureImage(QStringLiteral("v3-none")), QStringLiteral("/busy")));
    // The file itself is good; a refused registration gives the same opening as real damage.
    QVERIFY(!loadGuiDefinition(writeTemp(QStringLiteral("again.zgui"), good), QString(), &busy, &message));
    QVERIFY(message.startsWith(QStringLiteral("GUI Definition file corrupted.\n")));
}

void tst_GuiDefinitionFile::fuzzFindingsReplay_data()
{
    QTest::addColumn<QString>("path");
    for (const char *folder : {"zgui-findings", "zgui-seeds"}) {
        QDir dir(QStringLiteral(ZGUI_DATA_DIR "/") + QLatin1String(folder));
        // A folder that does not exist gives an empty list and so adds no rows.
        for (const QString &name : dir.entryList(QDir::Files))
            QTest::newRow(qPrintable(QLatin1String(folder) + QLatin1Char('/') + name)) << dir.filePath(name);
    }
    // Keeps the table from being empty when neither folder holds a file.
    QTest::newRow("none") << QString();
}

// No fixed result is expected for these files: each must either be refused with a message or, once
// registered, be readable to the end.
void tst_GuiDefinitionFile::fuzzFindingsReplay()
{
    QFETCH(QString, path);
    if (path.isEmpty())
        return;
    QByteArray image;
    QString error;
    if (readGuiDefinitionFile(path, &image, &error)) {
        RegisteredResource resource;
        // Refusal at this step is fine too and needs no check.
        if (resource.registerImage(image, QStringLiteral("/replay")))
            ZguiFixtures::readAllResources(QStringLiteral("/replay"));
    } else {
        QVERIFY(!error.isEmpty());
    }
}

QTEST_MAIN(tst_GuiDefinitionFile)
#include "tst_guidefinitionfile.moc"
