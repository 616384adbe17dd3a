#ifndef TESTCONNECTION_H
#define TESTCONNECTION_H

#include "qzdeviceconnection.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

/*
 * A QZDeviceConnection that does nothing by itself and is driven entirely by
 * the test.
 *
 * Calls: every operation the connection receives is appended to calls() as a
 * Call record (with its arguments) and has no other effect: open() returns
 * openResult() (true by default) and does not change the state, close() does
 * not change the state either. setApplicationIdentifier() and setActive()
 * also store their value as the base class does (applicationIdentifier(),
 * isActive()). clearCalls() forgets the record.
 *
 * Simulation: the simulate*() helpers change the state, level, error and
 * flags through the base class's protected setters, so the signals come in
 * the same order and under the same rules as from a real connection:
 *   simulateState(Connected) emits stateChanged() then
 *   securityLevelChanged(previous) when the level moves to 0, and so on.
 * The signals are emitted directly (synchronously) from the helper.
 *
 * Downloads: requestInterfaceDefinition(buffer) records the buffer pointer;
 * finishDownload(data, ok) appends data to the last buffer given (if any, and
 * for a request with a requester only while the requester exists) and
 * emits interfaceDefinitionReceived() (ok) or
 * interfaceDefinitionReceiveFailed() (not ok). A real connection also closes
 * itself at the end of a download; call simulateState() for that if needed.
 */
class TestConnection : public QZDeviceConnection
{
    Q_OBJECT

public:
    enum class CallType {
        SetApplicationIdentifier,
        Open,
        Close,
        LoginLevel,
        LoginUser,
        RequestEventsUpdate,
        RequestInterfaceDefinition,
        SetActive,
        ValueChanged,
        ActiveChanged
    };
    Q_ENUM(CallType)

    // One received call; only the fields of its kind are set.
    struct Call
    {
        Call() = default;
        explicit Call(CallType callType) : type(callType) {}

        CallType type = CallType::Open;
        QString text;        // application identifier or login user
        QString password;    // both login forms
        int level = -1;      // level login
        bool flag = false;   // setActive
        QZSidVariable *variable = nullptr; // valueChanged, activeChanged
        QZSidEvent *event = nullptr;       // requestEventsUpdate
        QByteArray *buffer = nullptr;      // requestInterfaceDefinition
    };

    explicit TestConnection(QObject *parent = nullptr);
    explicit TestConnection(const QString &readableName, QObject *parent = nullptr);
    ~TestConnection() override;

    // --- configuration ---
    void setReadableName(const QString &name);
    void setOpenResult(bool result);
    bool openResult() const;

    // --- simulation (emits as a real connection would) ---
    void simulateState(ConnectionState state);
    void simulateSecurityLevel(int level);
    // Sets the error and always emits errorChanged().
    void simulateError(const QZDeviceConnectionError &error);
    // Clears the error by the base rules (0 clears any code).
    void simulateClearError(QZDeviceConnectionError::ErrorCode code = QZDeviceConnectionError::NoError);
    // Stores only, as the base class does; no signal.
    void simulateApplicationIdValid(bool valid);
    void simulateActive(bool active);
    // Raises the level to `level` first when it is 0 or more (emitting
    // securityLevelChanged on change), then emits loginSuccess().
    void simulateLoginSuccess(int level = -1);
    void simulateLoginFailed();
    void finishDownload(const QByteArray &data, bool ok);

    // --- inspection ---
    QList<Call> calls() const;
    QList<Call> calls(CallType type) const;
    int callCount(CallType type) const;
    // The last call of that type; a Call with default fields when none.
    Call lastCall(CallType type) const;
    void clearCalls();
    QString applicationIdentifier() const;
    // The buffer of the last requestInterfaceDefinition (may be null).
    QByteArray *lastBuffer() const;

    // --- QZDeviceConnection ---
    void setApplicationIdentifier(const QString &applicationIdentifier) override;
    bool open() override;
    void close() override;
    void login(quint8 level, const QString &password) override;
    void login(const QString &user, const QString &password) override;
    void requestEventsUpdate(QZSidEvent *event) override;
    void requestInterfaceDefinition(QByteArray *buffer) override;
    // Recorded as RequestInterfaceDefinition too; finishDownload() then
    // fills buffer only while requester exists.
    void requestInterfaceDefinition(QByteArray *buffer, QObject *requester) override;
    QString getReadableName() const override;
    void setActive(bool active) override;
    void valueChanged(QZSidVariable *variable) override;
    void activeChanged(QZSidVariable *variable) override;

private:
    void record(const Call &call);

    QString m_readableName = QStringLiteral("TestConnection");
    bool m_openResult = true;
    QList<Call> m_calls;
    QByteArray *m_lastBuffer = nullptr;
    QPointer<QObject> m_requester;
    bool m_requesterGiven = false;
};

#endif // TESTCONNECTION_H
