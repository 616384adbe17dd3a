#include "qzsidvariable.h"

#include "qzdevice.h"
#include "qzdeviceconnection.h"
#include "qzsiderror_p.h"
#include "qzsidvariableconstdata.h"

#include <iterator>

namespace {

const char *const accessTypeNames[] = {"ReadOnly", "ReadWrite", "DeviceOnlyWrite", "HiddenWrite", "HiddenRead"};

} // namespace

QZSidVariable::QZSidVariable(QObject *parent)
    : QZSidVariable(QExplicitlySharedDataPointer<QZSidVariableConstData>(new QZSidVariableConstData()), parent)
{
}

QZSidVariable::QZSidVariable(const QString &name, QObject *parent)
    : QZSidVariable(QExplicitlySharedDataPointer<QZSidVariableConstData>(new QZSidVariableConstData(name)), parent)
{
}

QZSidVariable::QZSidVariable(const QExplicitlySharedDataPointer<QZSidVariableConstData> &data, QObject *parent)
    : QObject(parent)
    , m_data(data ? data : QExplicitlySharedDataPointer<QZSidVariableConstData>(new QZSidVariableConstData()))
    , m_active(false)
    , m_readSecurityLock(false)
    , m_writeSecurityLock(false)
{
}

QZSidVariable::~QZSidVariable()
{
    // An effectively active object announces that it leaves polling before it
    // goes; receivers may only use the base operations now.
    setActive(false);
}

QString QZSidVariable::getName() const { return m_data->m_name; }
QString QZSidVariable::getUnit() const { return m_data->m_unit; }
QString QZSidVariable::getDescription() const { return m_data->m_description; }
quint32 QZSidVariable::getPellexHandle() const { return m_data->m_pellexHandle; }
int QZSidVariable::getReadSecurityLevel() const { return m_data->m_readSecurityLevel; }
int QZSidVariable::getWriteSecurityLevel() const { return m_data->m_writeSecurityLevel; }
QZSidVariable::AccessType QZSidVariable::getAccessType() const { return m_data->m_accessType; }
bool QZSidVariable::getValid() const { return m_data->m_valid; }

QExplicitlySharedDataPointer<QZSidVariableConstData> QZSidVariable::getConstData() const
{
    return m_data;
}

bool QZSidVariable::getActive() const
{
    return m_active && m_data->m_valid && !m_readSecurityLock;
}

void QZSidVariable::setActive(bool active)
{
    if (active == m_active)
        return;
    const bool wasActive = getActive();
    m_active = active;
    if (getActive() != wasActive)
        Q_EMIT activeChanged(this);
}

void QZSidVariable::setWriteInProgress(bool inProgress, bool success)
{
    if (inProgress) {
        ++m_writeInProgress;
        if (m_writeInProgress == 1)
            Q_EMIT writeInProgressChanged();
        return;
    }
    if (m_writeInProgress == 0)
        return;
    --m_writeInProgress;
    if (m_writeInProgress == 0) {
        writeProgressDone(success);
        Q_EMIT writeInProgressChanged();
    }
}

void QZSidVariable::setError(const QZSidError &error)
{
    m_error = error;
    Q_EMIT errorChanged();
}

void QZSidVariable::clearError(QZSidError::ErrorCode code)
{
    if (clearMatchingSidError(m_error, code))
        Q_EMIT errorChanged();
}

QZDevice *QZSidVariable::getDevice() const
{
    return m_device.data();
}

void QZSidVariable::clearErrorSilentlyChanged()
{
    clearError(QZSidError::NoError);
}

void QZSidVariable::connectConnection()
{
    QZDeviceConnection *connection = m_device ? m_device->getConnection() : nullptr;
    if (!connection)
        return;
    connect(connection, &QZDeviceConnection::stateChanged, this, &QZSidVariable::onConnectionStateChanged,
            Qt::UniqueConnection);
    connect(connection, &QZDeviceConnection::securityLevelChanged, this, &QZSidVariable::onSecurityLevelChanged,
            Qt::UniqueConnection);
}

void QZSidVariable::disconnectConnection()
{
    QZDeviceConnection *connection = m_device ? m_device->getConnection() : nullptr;
    if (!connection)
        return;
    disconnect(connection, &QZDeviceConnection::stateChanged, this, &QZSidVariable::onConnectionStateChanged);
    disconnect(connection, &QZDeviceConnection::securityLevelChanged, this, &QZSidVariable::onSecurityLevelChanged);
}

void QZSidVariable::setDevice(QZDevice *device)
{
    if (device == m_device.data())
        return;
    if (m_device) {
        disconnect(m_device.data(), &QZDevice::connectionAboutToChange, this,
                   &QZSidVariable::onDeviceConnectionAboutToChange);
        disconnect(m_device.data(), &QZDevice::connectionChanged, this, &QZSidVariable::onDeviceConnectionChanged);
        disconnectConnection();
    }
    clearErrorSilentlyChanged();
    m_device = device;
    if (!device)
        return;
    connect(device, &QZDevice::connectionAboutToChange, this, &QZSidVariable::onDeviceConnectionAboutToChange);
    connect(device, &QZDevice::connectionChanged, this, &QZSidVariable::onDeviceConnectionChanged);
    if (device->getConnection()) {
        connectConnection();
        onSecurityLevelChanged(-1);
    }
}

void QZSidVariable::onDeviceConnectionAboutToChange()
{
    disconnectConnection();
}

void QZSidVariable::onDeviceConnectionChanged()
{
    clearErrorSilentlyChanged();
    if (m_device && m_device->getConnection()) {
        connectConnection();
        onSecurityLevelChanged(-1);
    }
}

void QZSidVariable::onConnectionStateChanged()
{
    QZDeviceConnection *connection = m_device ? m_device->getConnection() : nullptr;
    if (!connection)
        return;
    const QZDeviceConnection::ConnectionState state = connection->getState();
    if ((state == QZDeviceConnection::Closed || state == QZDeviceConnection::Disconnected)
        && m_writeInProgress != 0) {
        // The answers will never come: forget the writes without confirming or
        // rolling back the value.
        m_writeInProgress = 0;
        Q_EMIT writeInProgressChanged();
    }
}

void QZSidVariable::onSecurityLevelChanged(int from)
{
    const bool oldReadLock = m_readSecurityLock;
    const bool oldWriteLock = m_writeSecurityLock;
    const bool oldActive = getActive();

    int level = -1;
    if (!m_device) {
        // The device is gone: stop following its connection.
        if (auto *connection = qobject_cast<QZDeviceConnection *>(sender()))
            disconnect(connection, &QZDeviceConnection::securityLevelChanged, this,
                       &QZSidVariable::onSecurityLevelChanged);
    } else if (QZDeviceConnection *connection = m_device->getConnection()) {
        level = connection->getSecurityLevel();
    }

    if (from == -1)
        clearErrorSilentlyChanged();

    m_writeSecurityLock = level < m_data->m_writeSecurityLevel;
    m_readSecurityLock = level < m_data->m_readSecurityLevel;

    if (getActive() != oldActive)
        Q_EMIT activeChanged(this);
    if (m_writeSecurityLock != oldWriteLock)
        Q_EMIT writeSecurityLockChanged();
    if (m_readSecurityLock != oldReadLock) {
        if (m_readSecurityLock)
            clearValueWithNoStore();
        Q_EMIT readSecurityLockChanged();
    }
}

QString QZSidVariable::accessTypeToString(AccessType accessType)
{
    const int index = int(accessType);
    if (index >= 0 && index < int(std::size(accessTypeNames)))
        return QString::fromLatin1(accessTypeNames[index]);
    return QStringLiteral("Unknown");
}

QZSidVariable::AccessType QZSidVariable::stringToAccessType(const QString &text)
{
    for (int i = 0; i < int(std::size(accessTypeNames)); ++i) {
        if (text == QLatin1String(accessTypeNames[i]))
            return AccessType(i);
    }
    return Unknown;
}

QString QZSidVariable::toString() const
{
    return QStringLiteral("QZSidVariable (name: %1 ; description: %2 ; unit: %3 ; handle: %4 ; "
                          "readSecurityLevel: %5 ; writeSecurityLevel: %6 ; accessType: %7 ; valid: %8 ; "
                          "active: %9)")
        .arg(m_data->m_name, m_data->m_description, m_data->m_unit, QString::number(m_data->m_pellexHandle),
             QString::number(m_data->m_readSecurityLevel), QString::number(m_data->m_writeSecurityLevel),
             QString::number(int(m_data->m_accessType)), QString::number(m_data->m_valid ? 1 : 0),
             QString::number(m_active ? 1 : 0));
}

void QZSidVariable::writeProgressDone(bool)
{
}

bool QZSidVariable::rejectReadValue(const QString &reason)
{
    setError(QZSidError(QZSidError::ReadWrongResponse, reason, QString()));
    return false;
}

bool QZSidVariable::refuseLockedWrite()
{
    if (!m_writeSecurityLock)
        return false;
    setError(QZSidError(QZSidError::WriteSecurityLockout, QString()));
    return true;
}

int QZSidVariable::getErrorCode() const { return int(m_error.getCode()); }
QString QZSidVariable::getErrorMessage() const { return m_error.getMessage(); }
QString QZSidVariable::getErrorSource() const { return m_error.getSource(); }
