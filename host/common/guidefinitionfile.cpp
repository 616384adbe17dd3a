#include "guidefinitionfile.h"

#include "hostfile.h"
#include "hostlogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QQmlAbstractUrlInterceptor>
#include <QResource>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <limits>
#include <vector>

namespace {

constexpr int SignatureSize = 10;
constexpr int FileHeaderSize = 26;
constexpr int ImageHeaderSize = 20;
constexpr int Shift = SignatureSize - 4;

// Node flags of the resource tree.
constexpr quint16 CompressedZlib = 0x01;
constexpr quint16 Directory = 0x02;
constexpr quint16 CompressedZstd = 0x04;
constexpr quint32 KnownImageFlags = CompressedZlib | CompressedZstd;

// A compressed entry is inflated in one piece; a larger claim is a damaged or
// hostile file, not a front-panel application.
constexpr quint64 MaxInflatedSize = quint64(256) * 1024 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("GuiDefinitionFile", text);
}

bool fail(QString *errorMessage, const QString &text)
{
    if (errorMessage)
        *errorMessage = text;
    return false;
}

class ImageReader
{
public:
    explicit ImageReader(const QByteArray &image)
        : m_data(reinterpret_cast<const uchar *>(image.constData()))
        , m_size(quint64(image.size()))
    {
    }

    bool has(quint64 offset, quint64 length) const { return offset <= m_size && length <= m_size - offset; }
    quint16 u16(quint64 offset) const { return qFromBigEndian<quint16>(m_data + offset); }
    quint32 u32(quint64 offset) const { return qFromBigEndian<quint32>(m_data + offset); }
    const uchar *at(quint64 offset) const { return m_data + offset; }
    quint64 size() const { return m_size; }

private:
    const uchar *m_data;
    quint64 m_size;
};

// The decompressed size a zstd frame declares, or -1 when it declares none.
qint64 zstdContentSize(const ImageReader &r, quint64 offset, quint64 length)
{
    if (length < 5 || r.u32(offset) != 0x28B52FFDu) // stored little-endian: FD 2F B5 28
        return -1;
    const uchar descriptor = *r.at(offset + 4);
    const int fcsFlag = descriptor >> 6;
    const bool singleSegment = descriptor & 0x20;
    const int dictIdFlag = descriptor & 0x03;
    static const int dictIdSizes[] = {0, 1, 2, 4};
    static const int fcsSizes[] = {0, 2, 4, 8};
    const int fcsSize = (fcsFlag == 0 && singleSegment) ? 1 : fcsSizes[fcsFlag];
    if (fcsSize == 0)
        return -1;
    const quint64 fcsOffset = offset + 5 + (singleSegment ? 0 : 1) + dictIdSizes[dictIdFlag];
    if (!r.has(fcsOffset, quint64(fcsSize)) || fcsOffset + fcsSize > offset + length)
        return 0; // too short to say: the resource system will refuse it
    quint64 value = 0;
    for (int i = fcsSize - 1; i >= 0; --i)
        value = (value << 8) | *r.at(fcsOffset + i);
    if (fcsSize == 2)
        value += 256;
    return value > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(value);
}

// A name is one path segment: not empty, not "." or "..", no '/' or NUL.
bool isUsableName(const ImageReader &r, quint64 offset, quint64 characters)
{
    if (characters == 0)
        return false;
    bool allDots = characters <= 2;
    for (quint64 i = 0; i < characters; ++i) {
        const quint16 c = r.u16(offset + 2 * i);
        if (c == '/' || c == 0)
            return false;
        if (c != '.')
            allDots = false;
    }
    return !allDots;
}

// The folder of the content roots: "/.zgui/<hash>".
const QString ContentFolder = QStringLiteral("/.zgui");

// The registered GUI definitions, in the order of their registration: the
// interceptor finds the one Qt's resource system serves a path from.
class ContentRoots
{
public:
    struct Entry
    {
        const void *owner;
        QString prefix; // the mapping root, ending with '/'
        QString contentRoot;
    };

    void add(const void *owner, const QString &mapRoot, const QString &contentRoot)
    {
        QString prefix = QDir::cleanPath(QLatin1Char('/') + mapRoot);
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        const QMutexLocker locker(&m_mutex);
        m_entries.push_back({owner, prefix, contentRoot});
    }

    void remove(const void *owner)
    {
        const QMutexLocker locker(&m_mutex);
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [owner](const Entry &entry) { return entry.owner == owner; }),
                        m_entries.end());
    }

    // The path under its content root of the registered file at path, or an
    // empty string when no GUI definition holds that file.
    QString contentPath(const QString &path) const
    {
        std::vector<Entry> entries;
        {
            const QMutexLocker locker(&m_mutex);
            entries = m_entries;
        }
        for (const Entry &entry : entries) {
            if (!path.startsWith(entry.prefix))
                continue;
            const QString candidate = entry.contentRoot + QLatin1Char('/') + path.mid(entry.prefix.size());
            if (QFileInfo(QLatin1Char(':') + candidate).isFile())
                return candidate;
        }
        return QString();
    }

private:
    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
};

ContentRoots &contentRoots()
{
    static ContentRoots roots;
    return roots;
}

class GuiDefinitionUrlInterceptor final : public QQmlAbstractUrlInterceptor
{
public:
    QUrl intercept(const QUrl &url, DataType type) override
    {
        // Only what the engine compiles (and caches) is redirected: images
        // and other files are read where they are registered.
        if ((type != QmlFile && type != JavaScriptFile) || url.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) != 0)
            return url;
        const QString path = QDir::cleanPath(url.path(QUrl::FullyDecoded));
        if (path.startsWith(ContentFolder + QLatin1Char('/')))
            return url;
        const QString contentPath = contentRoots().contentPath(path);
        if (contentPath.isEmpty())
            return url;
        QUrl redirected(url);
        redirected.setPath(contentPath, QUrl::DecodedMode);
        return redirected;
    }
};

} // namespace

QQmlAbstractUrlInterceptor *guiDefinitionUrlInterceptor()
{
    static GuiDefinitionUrlInterceptor interceptor;
    return &interceptor;
}

QByteArray guiDefinitionSignature()
{
    static const char bytes[SignatureSize] = {'\x16', '\x3A', '\xB5', '\x1F', '\xD4',
                                              '\x6D', '\x59', '\xC2', '\x01', '\x00'};
    return QByteArray(bytes, SignatureSize);
}

bool validateResourceImage(const QByteArray &image, QString *errorMessage)
{
    const ImageReader r(image);
    if (r.size() < ImageHeaderSize)
        return fail(errorMessage, tr("The resource image is too short."));
    if (image.left(4) != QByteArrayLiteral("qres"))
        return fail(errorMessage, tr("The resource image has no valid magic number."));
    const quint32 version = r.u32(4);
    if (version < 1 || version > 3)
        return fail(errorMessage, tr("Resource format version %1 is not supported.").arg(version));
    const quint64 tree = r.u32(8);
    const quint64 data = r.u32(12);
    const quint64 names = r.u32(16);
    quint64 headerSize = ImageHeaderSize;
    if (version >= 3) {
        headerSize += 4;
        if (!r.has(0, headerSize))
            return fail(errorMessage, tr("The resource image is too short."));
        if (r.u32(20) & ~KnownImageFlags)
            return fail(errorMessage, tr("The resource image uses unknown features."));
    }
    if (tree < headerSize || data < headerSize || names < headerSize || tree >= r.size()
        || data >= r.size() || names >= r.size())
        return fail(errorMessage, tr("An area offset of the resource image lies outside the file."));

    const quint64 nodeSize = version >= 2 ? 22 : 14;
    const quint64 maxNodes = (r.size() - tree) / nodeSize;
    if (maxNodes == 0)
        return fail(errorMessage, tr("The resource tree is cut short."));
    std::vector<bool> seen(maxNodes, false);
    std::vector<quint64> pending{0};
    seen[0] = true;

    while (!pending.empty()) {
        const quint64 index = pending.back();
        pending.pop_back();
        const quint64 node = tree + index * nodeSize;
        if (!r.has(node, nodeSize))
            return fail(errorMessage, tr("The resource tree is cut short."));
        const quint16 flags = r.u16(node + 4);
        if (flags & ~(CompressedZlib | Directory | CompressedZstd))
            return fail(errorMessage, tr("A resource entry has unknown flags."));
        // Qt reads the root's children for every path it looks up in any
        // registered image, whatever its mapping root: a root that is a file
        // would have its data offset read as a list of children.
        if (index == 0 && !(flags & Directory))
            return fail(errorMessage, tr("The resource tree has no root folder."));
        if (index != 0) {
            const quint64 name = names + r.u32(node);
            if (!r.has(name, 6))
                return fail(errorMessage, tr("A resource name lies outside the file."));
            const quint64 length = quint64(r.u16(name)) * 2;
            if (!r.has(name + 6, length))
                return fail(errorMessage, tr("A resource name lies outside the file."));
            // A path made of such a name leads back to its own folder (or
            // elsewhere), and a walk of the tree would never end.
            if (!isUsableName(r, name + 6, length / 2))
                return fail(errorMessage, tr("A resource has an unusable name."));
        }
        if (flags & Directory) {
            if (flags & (CompressedZlib | CompressedZstd))
                return fail(errorMessage, tr("A resource directory is marked compressed."));
            const quint64 count = r.u32(node + 6);
            const quint64 first = r.u32(node + 10);
            if (count == 0)
                continue;
            // Children come after their parent, so the walk cannot loop.
            if (first <= index || first >= maxNodes || count > maxNodes - first)
                return fail(errorMessage, tr("A resource directory lists entries outside the file."));
            for (quint64 child = first; child < first + count; ++child) {
                if (seen[child])
                    return fail(errorMessage, tr("A resource entry is listed twice."));
                seen[child] = true;
                pending.push_back(child);
            }
            continue;
        }
        if ((flags & CompressedZlib) && (flags & CompressedZstd))
            return fail(errorMessage, tr("A resource entry has unknown flags."));
        const quint64 block = data + r.u32(node + 10);
        if (!r.has(block, 4))
            return fail(errorMessage, tr("A resource's data lie outside the file."));
        const quint64 length = r.u32(block);
        if (!r.has(block + 4, length))
            return fail(errorMessage, tr("A resource's data lie outside the file."));
        if (flags & CompressedZlib) {
            if (length < 4 || r.u32(block + 4) > MaxInflatedSize)
                return fail(errorMessage, tr("A compressed resource is damaged."));
        } else if (flags & CompressedZstd) {
            const qint64 inflated = zstdContentSize(r, block + 4, length);
            if (inflated > qint64(MaxInflatedSize))
                return fail(errorMessage, tr("A compressed resource is damaged."));
        }
    }
    return true;
}

bool convertGuiDefinition(const QByteArray &file, QByteArray *image, QString *errorMessage)
{
    if (file.size() < FileHeaderSize)
        return fail(errorMessage, tr("The file is too short to be a GUI definition file."));
    if (!file.startsWith(guiDefinitionSignature()))
        return fail(errorMessage, tr("The file is not a GUI definition file."));
    QByteArray converted = file.mid(Shift);
    converted.replace(0, 4, QByteArrayLiteral("qres"));
    uchar *bytes = reinterpret_cast<uchar *>(converted.data());
    // An offset inside the header wraps to one far past the image; the check
    // before registration refuses it.
    for (int field = 8; field <= 16; field += 4)
        qToBigEndian<quint32>(qFromBigEndian<quint32>(bytes + field) - quint32(Shift), bytes + field);
    *image = converted;
    return true;
}

bool readGuiDefinitionFile(const QString &filePath, QByteArray *image, QString *errorMessage)
{
    QByteArray bytes;
    QString reason;
    if (!HostFile::read(filePath, HostFile::MaxGuiDefinitionSize, &bytes, &reason)) {
        qCWarning(lcOstrandApp).noquote() << "GUI definition file refused:" << reason;
        return fail(errorMessage, reason);
    }
    if (!convertGuiDefinition(bytes, image, &reason)) {
        qCWarning(lcOstrandApp).noquote() << "GUI definition file" << filePath << "refused:" << reason;
        return fail(errorMessage, reason);
    }
    return true;
}

RegisteredResource::~RegisteredResource()
{
    unregisterImage();
}

bool RegisteredResource::registerImage(const QByteArray &image, const QString &mapRoot, QString *errorMessage)
{
    if (isRegistered())
        return fail(errorMessage, tr("Another resource image is still registered here."));
    if (!validateResourceImage(image, errorMessage))
        return false;
    // The resource system keeps reading these very bytes: hold a copy no one
    // else can change.
    QByteArray held(image.constData(), image.size());
    const auto *data = reinterpret_cast<const uchar *>(held.constData());
    const QString contentRoot = ContentFolder + QLatin1Char('/')
                                + QString::fromLatin1(QCryptographicHash::hash(held, QCryptographicHash::Sha256)
                                                          .toHex()
                                                          .left(32));
    if (!QResource::registerResource(data, mapRoot))
        return fail(errorMessage, tr("The resource system refused the resource image."));
    if (!QResource::registerResource(data, contentRoot)) {
        QResource::unregisterResource(data, mapRoot);
        return fail(errorMessage, tr("The resource system refused the resource image."));
    }
    m_image = held;
    m_mapRoot = mapRoot;
    m_contentRoot = contentRoot;
    contentRoots().add(this, mapRoot, contentRoot);
    return true;
}

bool RegisteredResource::unregisterImage()
{
    if (!isRegistered())
        return true;
    const auto *data = reinterpret_cast<const uchar *>(m_image.constData());
    // The engine stops loading from it first; then it leaves both roots.
    // Qt takes it out of its list even when it says no: a file object
    // (a QFileInfo of one of its files) still holds it, and so the bytes
    // stay alive here.
    contentRoots().remove(this);
    const bool mapped = QResource::unregisterResource(data, m_mapRoot);
    const bool content = QResource::unregisterResource(data, m_contentRoot);
    if (!mapped || !content)
        return false;
    m_image.clear();
    m_mapRoot.clear();
    m_contentRoot.clear();
    return true;
}

bool loadGuiDefinition(const QString &filePath, const QString &mapRoot, RegisteredResource *resource,
                       QString *userMessage)
{
    QByteArray image;
    QString reason;
    if (!readGuiDefinitionFile(filePath, &image, &reason))
        return fail(userMessage, tr("Error reading GUI definition file.") + QLatin1Char('\n') + reason);
    if (!resource->registerImage(image, mapRoot, &reason))
        return fail(userMessage, tr("GUI Definition file corrupted.") + QLatin1Char('\n') + reason);
    return true;
}
