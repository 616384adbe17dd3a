/*
 * Keeps the overrides in one static hash. Storing and both look-ups normalise the key through
 * formatIp, while the replacement is kept exactly as given.
 */
#include "qzpellexproxy.h"

#include "qzipaddress.h"

QHash<QString, QString> QZPellexProxy::m_ipOvrr;

void QZPellexProxy::addProxyDefinition(const QString &ip, const QString &newIp)
{
    m_ipOvrr.insert(formatIp(ip), newIp);
}

QString QZPellexProxy::getNewIP(const QString &ip)
{
    return m_ipOvrr.value(formatIp(ip), QStringLiteral(""));
}

QString QZPellexProxy::pullNewIP(const QString &ip)
{
    const auto it = m_ipOvrr.constFind(formatIp(ip));
    if (it == m_ipOvrr.constEnd())
        return QStringLiteral("");
    // Copied first, because erasing destroys the entry and invalidates the iterator.
    const QString value = it.value();
    m_ipOvrr.erase(it);
    return value;
}

void QZPellexProxy::clearProxyDefinitions()
{
    m_ipOvrr.clear();
}

QString QZPellexProxy::formatIp(const QString &ip)
{
    return QZIpAddress::normalForm(ip);
}
