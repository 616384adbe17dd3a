#ifndef QZDECLARATIVEDEVICE_H
#define QZDECLARATIVEDEVICE_H

#include "qtzarvelqml_export.h"

#include <qzdevice.h>

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

// Property and method types must be complete for the meta-object system.
#include <qzdeviceconnection.h>
#include <qzerrorlistmodel.h>
#include <qzsidbitvector.h>
#include <qzsidbool.h>
#include <qzsiddocument.h>
#include <qzsidenumeration.h>
#include <qzsidevent.h>
#include <qzsidfloat.h>
#include <qzsidfunction.h>
#include <qzsidfunctiontype.h>
#include <qzsidinteger.h>
#include <qzsidmomentaryfunction.h>
#include <qzsidstring.h>
#include <qzsiduinteger.h>
#include <qzsidvariable.h>
#include <qzsidzgtime.h>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeDevice (QML Device): one control as a GUI application sees it.
 *
 * It holds a connection (PellexTcp or RedundantConnection) and an interface
 * definition document (SidRemote: downloaded over the connection; SidFile:
 * local), publishes itself under its name in the engine's root context, and
 * hands out variables, functions, events and enumerations by dotted name. Every
 * object it hands out is its child (deleted with it, never by the JavaScript
 * garbage collector); valid variables are linked to the device so that their
 * activity and written values reach the current connection. Errors of the
 * connection and of the definition download become the device's error and enter
 * its error log (at most ten entries).
 *
 * Download of a remote definition: the document's first lookup asks for it; the
 * device hands the connection a buffer, the connection reads the definition
 * into it, closes itself and reports; the device gives the bytes to the
 * document and reopens the connection with the document's application
 * identifier. A failed download (or one that cannot start, or bytes that do not
 * read as a definition) marks the document failed and sets error 9.
 */
class QTZARVELQML_EXPORT QZDeclarativeDevice : public QZDevice
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Device)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QZSidDocument *sid READ getSid WRITE setSid NOTIFY sidChanged)
    Q_PROPERTY(QZDeviceConnection *connection READ getConnection WRITE setConnection NOTIFY deviceConnectionChanged)
    Q_PROPERTY(int securityLevel READ getSecurityLevel NOTIFY securityLevelChanged)
    Q_PROPERTY(int errorCode READ getErrorCode NOTIFY deviceErrorChanged)
    Q_PROPERTY(QString errorMessage READ getErrorMessage NOTIFY deviceErrorChanged)
    Q_PROPERTY(QString errorSource READ getErrorSource NOTIFY deviceErrorChanged)
    Q_PROPERTY(QZErrorListModel *errorLog READ getErrorLog CONSTANT)
    Q_PROPERTY(bool connected READ isConnected NOTIFY connectedChanged REVISION(1, 1))

public:
    explicit QZDeclarativeDevice(QObject *parent = nullptr);
    ~QZDeclarativeDevice() override;

    QZSidDocument *getSid() const { return m_sid; }
    void setSid(QZSidDocument *sid);
    int getSecurityLevel() const;
    int getErrorCode() const;
    QString getErrorMessage() const;
    QString getErrorSource() const;
    Q_INVOKABLE QZErrorListModel *getErrorLog() const;
    // True while the connection is up and its control accepted (state
    // Connected): the variables are read. Without it every variable reads as
    // security-locked (level -1) and holds no value, which tells "no
    // connection" apart from a lock that a login lifts.
    bool isConnected() const { return m_connected; }
    // Empties the current error (code 0) without touching the log.
    void clearError();
    // True when the variable is invalid although its device has read its
    // interface definition: the definition has no such variable.
    static bool lacksVariable(const QZSidVariable *variable);

    Q_INVOKABLE QZSidInteger *getInteger(const QString &name, bool active = false);
    Q_INVOKABLE QZSidUInteger *getUInteger(const QString &name, bool active = false);
    Q_INVOKABLE QZSidBool *getBoolean(const QString &name, bool active = false);
    Q_INVOKABLE QZSidFloat *getFloat(const QString &name, bool active = false);
    Q_INVOKABLE QZSidString *getString(const QString &name, bool active = false);
    Q_INVOKABLE QZSidZgTime *getZgTime(const QString &name, bool active = false);
    Q_INVOKABLE QZSidBitVector *getBitVector(const QString &name, bool active = false);
    Q_INVOKABLE QZSidFunction *getFunction(const QString &name, bool active = false);
    Q_INVOKABLE QZSidMomentaryFunction *getMomentaryFunction(const QString &name, bool active = false);
    Q_INVOKABLE QZSidEvent *getEvent(const QString &name, bool active = false);
    Q_INVOKABLE QZSidEnumeration *getEnumeration(const QString &name);

    // Named as QML calls them; they hide QObject::connect/disconnect inside this class.
    Q_INVOKABLE bool connect();
    Q_INVOKABLE void disconnect();
    Q_INVOKABLE void login(const QString &login, const QString &password);
    Q_INVOKABLE void login(quint8 level, const QString &password);
    Q_INVOKABLE void logout();
    Q_INVOKABLE void clearErrorLog();

Q_SIGNALS:
    void deviceConnectionChanged();
    void securityLevelChanged();
    void deviceErrorChanged();
    void loginFailed();
    void loginSuccess();
    void sidChanged();
    Q_REVISION(1, 1) void connectedChanged();

public Q_SLOTS:
    // Relays to the current connection (internal, not meant for QML). The
    // handed-out variables reach the connection by themselves (the device
    // relays its variables), so these are for variables bound otherwise.
    void valueChanged(QZSidVariable *variable);
    void activeChanged(QZSidVariable *variable);
    void onReadEvents(QZSidEvent *event);
    void createContextProperty();

protected:
    void connectVariable(QZSidVariable *variable, bool active);
    void connectFunction(QZSidFunctionType *function, bool active);
    void connectEvent(QZSidEvent *event, bool active);

private Q_SLOTS:
    void onConnectionChanged();
    void onErrorLogChanged();
    void onInterfaceDefinitionRequested();
    void onInterfaceDefinitionReceived();
    void interfaceDefinitionFailed();
    void onSidOpened();
    void onSidOpenFailed();

private:
    // Keeps a handed-out object away from the JavaScript garbage collector.
    void adopt(QObject *object);
    // The named object of the document (a new one of that name without a
    // document), linked to this device like the typed getters promise.
    template <class T>
    T *handOut(T *(QZSidDocument::*lookUp)(const QString &), const QString &name, bool active);
    void disconnectDownload();
    // Tells the widgets of the handed-out variables that the definition
    // arrived or the document changed.
    void announceDefinitionState();
    void updateConnected();

    QZSidDocument *m_sid = nullptr;
    QPointer<QZErrorListModel> m_errorLog;
    std::unique_ptr<QByteArray> m_downloadBuffer;
    QMetaObject::Connection m_downloadReceived;
    QMetaObject::Connection m_downloadFailed;
    bool m_connected = false;
};

#endif // QZDECLARATIVEDEVICE_H
