#ifndef ZGUIFIXTURES_H
#define ZGUIFIXTURES_H

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>
#include <QtEndian>

// Helpers shared by the GUI definition tests and the fuzzer.
namespace ZguiFixtures {

// A resource image made by rcc, turned into a GUI definition file: the magic
// becomes the 10-byte signature and the three offsets grow by 6.
inline QByteArray toGuiDefinition(const QByteArray &image)
{
    static const char signature[] = {'\x16', '\x3A', '\xB5', '\x1F', '\xD4', '\x6D', '\x59', '\xC2', '\x01', '\x00'};
    QByteArray file = QByteArray(signature, 10) + image.mid(4);
    for (int field = 14; field <= 22; field += 4) {
        uchar *p = reinterpret_cast<uchar *>(file.data()) + field;
        qToBigEndian<quint32>(qFromBigEndian<quint32>(p) + 6, p);
    }
    return file;
}

// Writes bytes as the file name in dir; returns its path, or an empty string
// when the file cannot be written.
inline QString writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(dir).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

// Reads every file under a resource root; returns the paths read.
inline QStringList readAllResources(const QString &root, qint64 *bytes = nullptr)
{
    QStringList files;
    qint64 total = 0;
    QDirIterator it(QLatin1Char(':') + root, QDir::Files | QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileInfo().isFile())
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            total += file.readAll().size();
        files.append(path);
    }
    if (bytes)
        *bytes = total;
    files.sort();
    return files;
}

} // namespace ZguiFixtures

#endif // ZGUIFIXTURES_H
