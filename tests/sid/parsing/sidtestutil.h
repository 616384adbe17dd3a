#ifndef SIDTESTUTIL_H
#define SIDTESTUTIL_H

// Helpers shared by the interface-definition reader tests: compressed forms
// of a definition made here with zlib, and a capture of log messages.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <zlib.h>

namespace SidTest {

// A zlib stream (RFC 1950): qCompress's output without its 4-byte length.
inline QByteArray zlibStream(const QByteArray &plain)
{
    return qCompress(plain).mid(4);
}

// A gzip stream (RFC 1952) written with zlib's own gzip wrapper.
inline QByteArray gzipStream(const QByteArray &plain, int level = Z_DEFAULT_COMPRESSION)
{
    z_stream s = {};
    if (deflateInit2(&s, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(int(deflateBound(&s, uLong(plain.size()))) + 64, Qt::Uninitialized);
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(plain.constData()));
    s.avail_in = uInt(plain.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = deflate(&s, Z_FINISH);
    out.resize(int(s.total_out));
    deflateEnd(&s);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// The ".sid" container: a 10-byte header (never read) in front of the stream.
inline QByteArray sidContainer(const QByteArray &stream)
{
    return QByteArray("ZSIDHEADER", 10) + stream;
}

// Records every message written while it lives instead of printing it.
class MessageCapture
{
public:
    struct Message
    {
        QtMsgType type;
        QString category;
        QString text;
    };

    MessageCapture()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QList<Message> messages;

    QStringList texts(QtMsgType type) const
    {
        QStringList result;
        for (const Message &m : messages) {
            if (m.type == type)
                result.append(m.text);
        }
        return result;
    }
    QStringList criticals() const { return texts(QtCriticalMsg); }
    QStringList warnings() const { return texts(QtWarningMsg); }
    int count(const QString &text) const
    {
        int n = 0;
        for (const Message &m : messages)
            n += m.text == text ? 1 : 0;
        return n;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current)
            s_current->messages.append({type, QString::fromLatin1(context.category), text});
    }

    static inline MessageCapture *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

#ifdef SIDTEST_DATA_DIR
// A file of the tests' data folder; a missing one ends the test.
inline QByteArray readData(const QString &name)
{
    QFile file(QStringLiteral(SIDTEST_DATA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test data %s", qPrintable(name));
    return file.readAll();
}
#endif

} // namespace SidTest

#endif // SIDTESTUTIL_H
