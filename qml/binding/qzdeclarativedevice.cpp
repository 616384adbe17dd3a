/*
 * Ties a document of definitions and a connection together for QML: lookups hand out variables,
 * functions and events that the device owns, and their changes are passed on to the connection.
 * When the document asks for its definition, the device downloads it through the connection into a
 * buffer and gives the bytes to the document. Once the document reports that it is open, the
 * device opens the connection with the document's application identifier. Invalid variables handed
 * out earlier are announced again when the document changes, opens or takes in a downloaded
 * definition, so that what is bound to them reads their state anew.
 */
#include "qzdeclarativedevice.h"

#include "qzqmllogging_p.h"

#include <qzdeviceconnection.h>
#include <qzdeviceconnectionerror.h>
#include <qzerrorlistmodel.h>
#include <qzsidbitvector.h>
#include <qzsidbool.h>
#include <qzsiddocument.h>
#include <qzsidenumeration.h>
#include <qzsidevent.h>
#include <qzsidfloat.h>
#include <qzsidfunction.h>
#include <qzsidinteger.h>
#include <qzsidmomentaryfunction.h>
#include <qzsidremote.h>
#include <qzsidstring.h>
#include <qzsiduinteger.h>
#include <qzsidzgtime.h>

#include <QQmlContext>
#include <QQmlEngine>

#include <type_traits>

QZDeclarativeDevice::QZDeclarativeDevice(QObject *parent)
    : QZDevice(parent)
    , m_errorLog(new QZErrorListModel(this))
{
    // QML also gets the model from getErrorLog(): the device keeps it.
    QQmlEngine::setObjectOwnership(m_errorLog, QQmlEngine::CppOwnership);
    // The handed-out variables tell the connection of their writes and
    // activity themselves: no signal link per variable.
    setRelaysVariables(true);
    QObject::connect(this, &QZDevice::nameChanged, this, &QZDeclarativeDevice::createContextProperty);
    // Receivers run in the order they were connected, so deviceConnectionChanged goes out before
    // onConnectionChanged() has brought m_connected up to date.
    QObject::connect(this, &QZDevice::connectionChanged, this, &QZDeclarativeDevice::deviceConnectionChanged);
    QObject::connect(this, &QZDevice::connectionChanged, this, &QZDeclarativeDevice::onConnectionChanged);
    QObject::connect(this, &QZDevice::errorChanged, this, &QZDeclarativeDevice::deviceErrorChanged);
    QObject::connect(this, &QZDevice::errorLogChanged, this, &QZDeclarativeDevice::onErrorLogChanged);
    // First receiver of its own signal: the document gets the bytes before any
    // QML handler of interfaceDefinitionReceived runs.
    QObject::connect(this, &QZDevice::interfaceDefinitionReceived, this,
                     &QZDeclarativeDevice::onInterfaceDefinitionReceived);
}

QZDeclarativeDevice::~QZDeclarativeDevice()
{
    // Cut here, while the members used by the slots still exist; the base class destructors run
    // after those members are gone.
    disconnectDownload();
    if (m_sid)
        QObject::disconnect(m_sid, nullptr, this, nullptr);
}

void QZDeclarativeDevice::setSid(QZSidDocument *sid)
{
    // Setting the same document again must stop here, or the links below would be made a second
    // time.
    if (sid == m_sid)
        return;
    if (m_sid)
        QObject::disconnect(m_sid, nullptr, nullptr, nullptr);
    m_sid = sid;
    if (m_sid) {
        // Queued, so the device reacts after the call in which the document emitted the signal has
        // returned. The document or the connection may have changed by then, which is why the
        // slots test both again.
        QObject::connect(m_sid, &QZSidDocument::requestInterfaceDefinition, this,
                         &QZDeclarativeDevice::onInterfaceDefinitionRequested, Qt::QueuedConnection);
        QObject::connect(m_sid, &QZSidDocument::opened, this, &QZDeclarativeDevice::onSidOpened,
                         Qt::QueuedConnection);
        QObject::connect(m_sid, &QZSidDocument::openFailed, this, &QZDeclarativeDevice::onSidOpenFailed);
        // The document belongs to the QML tree; forget it when that deletes it.
        QObject::connect(m_sid, &QObject::destroyed, this, [this](QObject *gone) {
            if (gone == m_sid) {
                m_sid = nullptr;
                Q_EMIT sidChanged();
                announceDefinitionState();
            }
        });
    }
    Q_EMIT sidChanged();
    // Comes after m_sid has its new value, because lacksVariable() judges a variable by the
    // device's current document.
    announceDefinitionState();
}

int QZDeclarativeDevice::getSecurityLevel() const
{
    QZDeviceConnection *connection = getConnection();
    // -1 tells "no connection" apart from the level 0 that logout() asks for.
    return connection ? connection->getSecurityLevel() : -1;
}

int QZDeclarativeDevice::getErrorCode() const
{
    return getError().getCode();
}

QString QZDeclarativeDevice::getErrorMessage() const
{
    return getError().getMessage();
}

QString QZDeclarativeDevice::getErrorSource() const
{
    return getError().getSource();
}

QZErrorListModel *QZDeclarativeDevice::getErrorLog() const
{
    return m_errorLog.data();
}

void QZDeclarativeDevice::clearError()
{
    // Clearing goes through the same setter as reporting an error, with a default-constructed
    // error as the value.
    setError(QZError());
}

// True only when an invalid variable belongs to a device whose document is ready. While the
// definition is still loading, or with no document or device, the answer is false: the name may
// yet turn out to exist. A null variable also gives false.
bool QZDeclarativeDevice::lacksVariable(const QZSidVariable *variable)
{
    if (!variable || variable->getValid())
        return false;
    const auto *device = qobject_cast<const QZDeclarativeDevice *>(variable->getDevice());
    return device && device->m_sid && device->m_sid->getSidReady();
}

void QZDeclarativeDevice::announceDefinitionState()
{
    // The variables handed out while the definition was still on its way (or
    // before the document was set) hold no error of their own; what their
    // widgets say about them depends on whether the definition has arrived
    // since. Their errorChanged() makes every widget bound to them read its
    // error state again, and each widget announces what changed.
    const QList<QZSidVariable *> variables = findChildren<QZSidVariable *>(Qt::FindDirectChildrenOnly);
    // Guarded: a receiver may delete a variable of the list.
    const QList<QPointer<QZSidVariable>> guarded(variables.cbegin(), variables.cend());
    for (const QPointer<QZSidVariable> &variable : guarded) {
        // With three children of which one is valid, two signals go out. Validity is read at this
        // moment, since an earlier receiver may have changed it.
        if (variable && !variable->getValid())
            Q_EMIT variable->errorChanged();
    }
}

// Being a direct child is what lets announceDefinitionState() find a variable later. The explicit
// C++ ownership keeps the QML engine's garbage collector from deleting an object that the device
// still uses.
void QZDeclarativeDevice::adopt(QObject *object)
{
    object->setParent(this);
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
}

// Shared path of the typed getters: looks the name up in the document, or creates an unattached
// object of that name when there is no document, then links it by its type. For example,
// getFloat() makes T a QZSidFloat, which ends in connectVariable(). A null from the lookup passes
// through the link function untouched and is returned to the caller.
template <class T>
T *QZDeclarativeDevice::handOut(T *(QZSidDocument::*lookUp)(const QString &), const QString &name, bool active)
{
    T *object = m_sid ? (m_sid->*lookUp)(name) : new T(name);
    if constexpr (std::is_base_of_v<QZSidFunctionType, T>)
        connectFunction(object, active);
    else if constexpr (std::is_same_v<T, QZSidEvent>)
        connectEvent(object, active);
    else
        connectVariable(object, active);
    return object;
}

// This getter and those after it that call handOut() differ only in the lookup they name; its
// return type determines T and thereby the way the object is linked.
QZSidInteger *QZDeclarativeDevice::getInteger(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getInteger, name, active);
}

QZSidUInteger *QZDeclarativeDevice::getUInteger(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getUInteger, name, active);
}

QZSidBool *QZDeclarativeDevice::getBoolean(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getBool, name, active);
}

QZSidFloat *QZDeclarativeDevice::getFloat(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getFloat, name, active);
}

QZSidString *QZDeclarativeDevice::getString(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getString, name, active);
}

QZSidZgTime *QZDeclarativeDevice::getZgTime(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getZgTime, name, active);
}

QZSidBitVector *QZDeclarativeDevice::getBitVector(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getBitVector, name, active);
}

QZSidFunction *QZDeclarativeDevice::getFunction(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getFunction, name, active);
}

QZSidMomentaryFunction *QZDeclarativeDevice::getMomentaryFunction(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getMomentaryFunction, name, active);
}

QZSidEvent *QZDeclarativeDevice::getEvent(const QString &name, bool active)
{
    return handOut(&QZSidDocument::getEvent, name, active);
}

QZSidEnumeration *QZDeclarativeDevice::getEnumeration(const QString &name)
{
    // Does not use handOut(), since an enumeration has neither a device nor an active state to set
    // here.
    QZSidEnumeration *enumeration = m_sid ? m_sid->getEnumeration(name) : new QZSidEnumeration(name);
    // Not linked to the connection, but owned like every other handed-out
    // object: a model may hold it long after the expression that asked for it.
    if (enumeration)
        adopt(enumeration);
    return enumeration;
}

void QZDeclarativeDevice::connectVariable(QZSidVariable *variable, bool active)
{
    if (!variable)
        return;
    adopt(variable);
    // Must precede lacksVariable(), which gets the device back from the variable and would answer
    // false without it.
    variable->setDevice(this);
    if (lacksVariable(variable)) {
        // A QML author's typing error would otherwise only show as a widget in
        // its error state; say which name and kind the definition lacks.
        QString kind = QString::fromLatin1(variable->metaObject()->className());
        // Turns the class name into the kind shown in the message: QZSidFloat becomes "Float".
        kind.remove(QLatin1String("QZSid"));
        qCWarning(lcZarvelQml).noquote() << QStringLiteral("Device \"%1\": unknown variable %2 (the interface "
                                                           "definition has no %3 of that name)")
                                                .arg(getName(), variable->getName(), kind);
    }
    // Activated last, when owner and device are in place, because the variable itself tells the
    // connection of its activity through the device.
    variable->setActive(active);
}

void QZDeclarativeDevice::connectFunction(QZSidFunctionType *function, bool active)
{
    if (!function)
        return;
    adopt(function);
    // The device goes to the function's data item, not to the function; a function without such an
    // item is only adopted and activated.
    if (QZSidVariable *invoke = function->getInvokeDataItem())
        invoke->setDevice(this);
    function->setActive(active);
}

void QZDeclarativeDevice::connectEvent(QZSidEvent *event, bool active)
{
    if (!event)
        return;
    adopt(event);
    event->setDevice(this);
    // Only an event that is valid when handed out makes a change of its state value trigger a read
    // of its events.
    if (event->getValid())
        QObject::connect(event, &QZSidEvent::stateValueChanged, this, &QZDeclarativeDevice::onReadEvents);
    event->setActive(active);
}

// Passes a variable's write on to the current connection. Without a connection the call does
// nothing and nothing is kept for later.
void QZDeclarativeDevice::valueChanged(QZSidVariable *variable)
{
    if (QZDeviceConnection *connection = getConnection())
        connection->valueChanged(variable);
}

void QZDeclarativeDevice::activeChanged(QZSidVariable *variable)
{
    if (QZDeviceConnection *connection = getConnection())
        connection->activeChanged(variable);
}

void QZDeclarativeDevice::onReadEvents(QZSidEvent *event)
{
    QZDeviceConnection *connection = getConnection();
    // A read-locked event is not requested from the connection.
    if (connection && event && !event->getReadSecurityLock())
        connection->requestEventsUpdate(event);
}

void QZDeclarativeDevice::createContextProperty()
{
    QQmlContext *context = qmlContext(this);
    if (!context || !context->engine())
        return;
    // Makes the device reachable by its name from QML throughout the engine. A device created
    // outside a QML context has no engine to register with and is skipped above.
    context->engine()->rootContext()->setContextProperty(getName(), this);
}

// Hides QObject::connect() within this class, as disconnect() below does its counterpart; that is
// why links in this class are made with the QObject:: prefix. Returns false without a connection
// or a document, otherwise what open() reports.
bool QZDeclarativeDevice::connect()
{
    QZDeviceConnection *connection = getConnection();
    if (!connection || !m_sid)
        return false;
    // The identifier has to be in place before open() starts the connection.
    connection->setApplicationIdentifier(m_sid->getApplicationId());
    return connection->open();
}

void QZDeclarativeDevice::disconnect()
{
    if (QZDeviceConnection *connection = getConnection())
        connection->close();
}

void QZDeclarativeDevice::login(const QString &login, const QString &password)
{
    if (QZDeviceConnection *connection = getConnection())
        connection->login(login, password);
}

void QZDeclarativeDevice::login(quint8 level, const QString &password)
{
    if (QZDeviceConnection *connection = getConnection())
        connection->login(level, password);
}

void QZDeclarativeDevice::logout()
{
    // Logging out is a login to level 0; the cast selects the overload that takes a level.
    if (QZDeviceConnection *connection = getConnection())
        connection->login(quint8(0), QString());
}

void QZDeclarativeDevice::clearErrorLog()
{
    QZDevice::clearErrorLog();
}

void QZDeclarativeDevice::onConnectionChanged()
{
    QZDeviceConnection *connection = getConnection();
    if (connection) {
        // The connection's signals are passed on as the device's own, so QML handlers can stay on
        // the device.
        QObject::connect(connection, &QZDeviceConnection::securityLevelChanged, this,
                         &QZDeclarativeDevice::securityLevelChanged);
        QObject::connect(connection, &QZDeviceConnection::loginFailed, this, &QZDeclarativeDevice::loginFailed);
        QObject::connect(connection, &QZDeviceConnection::loginSuccess, this, &QZDeclarativeDevice::loginSuccess);
        QObject::connect(connection, &QZDeviceConnection::stateChanged, this, &QZDeclarativeDevice::updateConnected);
        // The connection belongs to the QML tree: a deleted one is no connection.
        QObject::connect(connection, &QObject::destroyed, this, &QZDeclarativeDevice::updateConnected,
                         Qt::QueuedConnection);
    }
    updateConnected();
}

void QZDeclarativeDevice::updateConnected()
{
    QZDeviceConnection *connection = getConnection();
    const bool connected = connection && connection->getState() == QZDeviceConnection::Connected;
    // The signal marks a real change only: moving between two states that are both other than
    // Connected leaves the flag false and emits nothing.
    if (connected == m_connected)
        return;
    m_connected = connected;
    Q_EMIT connectedChanged();
}

void QZDeclarativeDevice::onErrorLogChanged()
{
    // The base class is named because getErrorLog() of this class returns the model instead of the
    // list. The model receives the whole list again on each change.
    QList<QZError> log = QZDevice::getErrorLog();
    if (m_errorLog)
        m_errorLog->setErrorList(log);
}

// Ends the listening for one download. Empty handles are what onInterfaceDefinitionRequested()
// tests before it connects again, and disconnecting an empty handle does nothing, so calling this
// twice is harmless.
void QZDeclarativeDevice::disconnectDownload()
{
    QObject::disconnect(m_downloadReceived);
    QObject::disconnect(m_downloadFailed);
    m_downloadReceived = {};
    m_downloadFailed = {};
}

void QZDeclarativeDevice::onInterfaceDefinitionRequested()
{
    QZDeviceConnection *connection = getConnection();
    if (!connection) {
        // Nobody could ever deliver the definition: end the document's wait as a
        // failed download instead of leaving it waiting.
        qCWarning(lcZarvelQml) << "Device" << getName() << "has no connection for the interface definition";
        if (auto *remote = qobject_cast<QZSidRemote *>(m_sid))
            remote->setSidFailed(true);
        return;
    }
    if (!m_downloadBuffer)
        m_downloadBuffer = std::make_unique<QByteArray>();
    // The connection appends to the buffer: a new download starts from empty.
    m_downloadBuffer->clear();
    // A request repeated during a download finds the handle set and adds no second link, which
    // would deliver the same bytes twice.
    if (!m_downloadReceived)
        m_downloadReceived = QObject::connect(connection, &QZDeviceConnection::interfaceDefinitionReceived, this,
                                              &QZDevice::interfaceDefinitionReceived, Qt::UniqueConnection);
    if (!m_downloadFailed)
        m_downloadFailed = QObject::connect(connection, &QZDeviceConnection::interfaceDefinitionReceiveFailed,
                                            this, &QZDeclarativeDevice::interfaceDefinitionFailed,
                                            Qt::UniqueConnection);
    // The connection gets a bare pointer while the device keeps ownership. The buffer is created
    // once and then reused, so the pointer does not change between downloads.
    connection->requestInterfaceDefinition(m_downloadBuffer.get());
}

void QZDeclarativeDevice::onInterfaceDefinitionReceived()
{
    // Done first, so a further signal from the connection is ignored until the document makes a
    // new request.
    disconnectDownload();
    if (!m_sid || !m_downloadBuffer)
        return;
    // A negative result means the bytes were rejected. Only a QZSidRemote can be marked as failed;
    // for another kind of document the cast gives null and just the warning remains.
    if (m_sid->setCompressedInterfaceDefinition(*m_downloadBuffer) < 0) {
        // Bytes that do not read as a definition end the wait like a failed download.
        qCWarning(lcZarvelQml) << "Device" << getName() << "received an unreadable interface definition";
        if (auto *remote = qobject_cast<QZSidRemote *>(m_sid))
            remote->setSidFailed(true);
        return;
    }
    // The variables handed out during the download can now be told apart as known or missing.
    announceDefinitionState();
}

void QZDeclarativeDevice::interfaceDefinitionFailed()
{
    // Unlike the case of unreadable bytes above, a failed transfer also closes the connection
    // here.
    if (QZDeviceConnection *connection = getConnection())
        connection->close();
    disconnectDownload();
    if (auto *remote = qobject_cast<QZSidRemote *>(m_sid))
        remote->setSidFailed(true);
}

void QZDeclarativeDevice::onSidOpened()
{
    // A local document opens inside its first lookup; its variables of unknown
    // names were handed out before it counted as read.
    announceDefinitionState();
    // Tested after the announcement, whose receivers may have replaced or removed either one.
    QZDeviceConnection *connection = getConnection();
    if (!connection || !m_sid)
        return;
    connection->setApplicationIdentifier(m_sid->getApplicationId());
    connection->open();
}

void QZDeclarativeDevice::onSidOpenFailed()
{
    // The error is set before the connection closes, so handlers of the closing already find the
    // reason on the device.
    setError(QZDeviceConnectionError(QZDeviceConnectionError::InterfaceDefinitionFailed, QString()));
    if (QZDeviceConnection *connection = getConnection())
        connection->close();
}
