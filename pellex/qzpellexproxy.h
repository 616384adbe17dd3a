#ifndef QZPELLEXPROXY_H
#define QZPELLEXPROXY_H

#include "qtzarvelpellex_export.h"

#include <QHash>
#include <QString>

/*
 * The process-wide table of IP address overrides.
 *
 * The host records which address of a GUI application is to be replaced by
 * which; every TCP data link looks its host up here when it connects. Keys are
 * zero-padded dotted quads, so "127.0.0.1" and "127.000.000.001" share one
 * entry. Used on the GUI thread only; there is no lock.
 */
class QTZARVELPELLEX_EXPORT QZPellexProxy
{
public:
    // Stores newIp under the key form of ip, replacing an earlier entry.
    static void addProxyDefinition(const QString &ip, const QString &newIp);
    // The replacement for ip, or an empty string; the entry stays.
    static QString getNewIP(const QString &ip);
    // The replacement for ip, or an empty string; the entry is removed.
    static QString pullNewIP(const QString &ip);
    // Removes every entry, so the redirects of one GUI application never
    // apply to the next one.
    static void clearProxyDefinitions();

protected:
    // The key form of an address: its normal form (QZIpAddress).
    static QString formatIp(const QString &ip);

    static QHash<QString, QString> m_ipOvrr;

private:
    QZPellexProxy() {}
    QZPellexProxy &operator=(const QZPellexProxy &) { return *this; }
};

#endif // QZPELLEXPROXY_H
