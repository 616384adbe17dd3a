/*
 * Resolves the document's file name to a path, opens it and passes a device with the plain XML to
 * setInterfaceDefinition(). The suffix picks the route: compressed data is read within a size
 * limit and inflated into a buffer first, other files go in directly. Calls on the way may end
 * with the document deleted, so open() checks a QPointer before it touches members again.
 */
#include "qzsidfile.h"
#include "qzsiddocument_p.h"

#include "qzsidlogging_p.h"
#include "qzsidzip.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

namespace {

// The file path a URL names.
QString pathOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    // "qrc:/a/b.xml" becomes ":/a/b.xml", and "qrc:b.xml" becomes ":/b.xml".
    if (url.scheme() == QLatin1StringView("qrc")) {
        const QString path = url.path();
        return path.startsWith(QLatin1Char('/')) ? QLatin1Char(':') + path : QLatin1StringView(":/") + path;
    }
    return url.toString();
}

} // namespace

QZSidFile::QZSidFile(QObject *parent)
    : QZSidDocument(*new QZSidFilePrivate, parent)
{
}

QZSidFile::~QZSidFile() = default;

int QZSidFile::open()
{
    Q_D(QZSidFile);
    if (refuseWhileParsing("open"))
        return -2;
    close();
    if (d->openFailed)
        return -3;

    QPointer<QZSidFile> guard(this);
    // The flag is set before the signal, so a slot that calls open() again already meets it.
    // Nothing of the document is touched after the emit.
    auto fail = [&](int result) {
        d->openFailed = true;
        Q_EMIT openFailed();
        return result;
    };

    if (getFileName().isEmpty()) {
        qCCritical(lcZarvelSid, "QZSidDocument::open(): No file name or file not found");
        return fail(-3);
    }

    const QString path = pathOf(getFileName());
    int result;
    if (QFileInfo(path).suffix() == QLatin1StringView("sid")) {
        setCached(true);
        if (!guard)
            return -2;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return fail(-2);
        // A compressed file larger than the inflation limit cannot hold a
        // definition we would accept; it is not read into memory.
        const qint64 most = QZSidZip::getOutputLimit() + CompressedHeaderSize;
        QByteArray data;
        if (!file.isSequential()) {
            if (file.size() <= most)
                data = file.readAll();
        } else {
            // A sequential file has no usable size, so the total is checked before each chunk; it
            // can pass the limit by at most 64 KiB, which the test below rejects.
            while (data.size() <= most) {
                const QByteArray chunk = file.read(64 * 1024);
                if (chunk.isEmpty())
                    break;
                data += chunk;
            }
        }
        if (data.size() > most || (!file.isSequential() && file.size() > most)) {
            qCWarning(lcZarvelSid, "QZSidDocument::open(%s) - file too large", qPrintable(path));
            return fail(-2);
        }
        file.close();
        auto *buffer = new QBuffer;
        buffer->setData(QZSidZip::uncompress(data.mid(CompressedHeaderSize)));
        result = setInterfaceDefinition(buffer);
    } else {
        result = setInterfaceDefinition(new QFile(path));
    }
    if (!guard)
        return -2; // deleted while reading
    if (result != 0)
        return fail(result);
    return result;
}
