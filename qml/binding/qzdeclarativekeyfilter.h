#ifndef QZDECLARATIVEKEYFILTER_H
#define QZDECLARATIVEKEYFILTER_H

#include "qtzarvelqml_export.h"

#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeKeyEvent: the key a KeyFilter handler receives, a copy of the
 * filtered key event. Handlers set `accepted` to consume the key. It lives only
 * while the handlers run.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeKeyEvent : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int key READ key CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int modifiers READ modifiers CONSTANT)
    Q_PROPERTY(bool isAutoRepeat READ isAutoRepeat CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(bool accepted READ isAccepted WRITE setAccepted)

public:
    explicit QZDeclarativeKeyEvent(const QKeyEvent &event, QObject *parent = nullptr);
    ~QZDeclarativeKeyEvent() override;

    int key() const { return m_event.key(); }
    QString text() const { return m_event.text(); }
    int modifiers() const { return int(m_event.modifiers()); }
    bool isAutoRepeat() const { return m_event.isAutoRepeat(); }
    int count() const { return m_event.count(); }
    bool isAccepted() const { return m_event.isAccepted(); }
    void setAccepted(bool accepted) { m_event.setAccepted(accepted); }

private:
    QKeyEvent m_event;
};

/*
 * QZDeclarativeKeyFilterAttached (QML KeyFilter, declared or attached): watches
 * every key press and release of the application. F1 to F35 become the signals
 * f<N>Pressed / f<N>Released (consumed by default when a handler exists); every
 * other key, and an F key without a handler or whose handler clears
 * `accepted`, becomes pressed / released (passed on unless a handler sets
 * `accepted`). Filters created later see a key first.
 *
 * One key press reaches an application event filter several times in Qt Quick
 * (the window, the focus item, each ancestor): the filter acts on the first
 * sight only and lets the repeats of that same delivery pass untouched.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeKeyFilterAttached : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(KeyFilter)
    QML_ATTACHED(QZDeclarativeKeyFilterAttached)

public:
    explicit QZDeclarativeKeyFilterAttached(QObject *parent = nullptr);
    ~QZDeclarativeKeyFilterAttached() override;

    static QZDeclarativeKeyFilterAttached *qmlAttachedProperties(QObject *object);

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void pressed(QZDeclarativeKeyEvent *event);
    void released(QZDeclarativeKeyEvent *event);
    void f1Pressed(QZDeclarativeKeyEvent *event);
    void f2Pressed(QZDeclarativeKeyEvent *event);
    void f3Pressed(QZDeclarativeKeyEvent *event);
    void f4Pressed(QZDeclarativeKeyEvent *event);
    void f5Pressed(QZDeclarativeKeyEvent *event);
    void f6Pressed(QZDeclarativeKeyEvent *event);
    void f7Pressed(QZDeclarativeKeyEvent *event);
    void f8Pressed(QZDeclarativeKeyEvent *event);
    void f9Pressed(QZDeclarativeKeyEvent *event);
    void f10Pressed(QZDeclarativeKeyEvent *event);
    void f11Pressed(QZDeclarativeKeyEvent *event);
    void f12Pressed(QZDeclarativeKeyEvent *event);
    void f13Pressed(QZDeclarativeKeyEvent *event);
    void f14Pressed(QZDeclarativeKeyEvent *event);
    void f15Pressed(QZDeclarativeKeyEvent *event);
    void f16Pressed(QZDeclarativeKeyEvent *event);
    void f17Pressed(QZDeclarativeKeyEvent *event);
    void f18Pressed(QZDeclarativeKeyEvent *event);
    void f19Pressed(QZDeclarativeKeyEvent *event);
    void f20Pressed(QZDeclarativeKeyEvent *event);
    void f21Pressed(QZDeclarativeKeyEvent *event);
    void f22Pressed(QZDeclarativeKeyEvent *event);
    void f23Pressed(QZDeclarativeKeyEvent *event);
    void f24Pressed(QZDeclarativeKeyEvent *event);
    void f25Pressed(QZDeclarativeKeyEvent *event);
    void f26Pressed(QZDeclarativeKeyEvent *event);
    void f27Pressed(QZDeclarativeKeyEvent *event);
    void f28Pressed(QZDeclarativeKeyEvent *event);
    void f29Pressed(QZDeclarativeKeyEvent *event);
    void f30Pressed(QZDeclarativeKeyEvent *event);
    void f31Pressed(QZDeclarativeKeyEvent *event);
    void f32Pressed(QZDeclarativeKeyEvent *event);
    void f33Pressed(QZDeclarativeKeyEvent *event);
    void f34Pressed(QZDeclarativeKeyEvent *event);
    void f35Pressed(QZDeclarativeKeyEvent *event);
    void f1Released(QZDeclarativeKeyEvent *event);
    void f2Released(QZDeclarativeKeyEvent *event);
    void f3Released(QZDeclarativeKeyEvent *event);
    void f4Released(QZDeclarativeKeyEvent *event);
    void f5Released(QZDeclarativeKeyEvent *event);
    void f6Released(QZDeclarativeKeyEvent *event);
    void f7Released(QZDeclarativeKeyEvent *event);
    void f8Released(QZDeclarativeKeyEvent *event);
    void f9Released(QZDeclarativeKeyEvent *event);
    void f10Released(QZDeclarativeKeyEvent *event);
    void f11Released(QZDeclarativeKeyEvent *event);
    void f12Released(QZDeclarativeKeyEvent *event);
    void f13Released(QZDeclarativeKeyEvent *event);
    void f14Released(QZDeclarativeKeyEvent *event);
    void f15Released(QZDeclarativeKeyEvent *event);
    void f16Released(QZDeclarativeKeyEvent *event);
    void f17Released(QZDeclarativeKeyEvent *event);
    void f18Released(QZDeclarativeKeyEvent *event);
    void f19Released(QZDeclarativeKeyEvent *event);
    void f20Released(QZDeclarativeKeyEvent *event);
    void f21Released(QZDeclarativeKeyEvent *event);
    void f22Released(QZDeclarativeKeyEvent *event);
    void f23Released(QZDeclarativeKeyEvent *event);
    void f24Released(QZDeclarativeKeyEvent *event);
    void f25Released(QZDeclarativeKeyEvent *event);
    void f26Released(QZDeclarativeKeyEvent *event);
    void f27Released(QZDeclarativeKeyEvent *event);
    void f28Released(QZDeclarativeKeyEvent *event);
    void f29Released(QZDeclarativeKeyEvent *event);
    void f30Released(QZDeclarativeKeyEvent *event);
    void f31Released(QZDeclarativeKeyEvent *event);
    void f32Released(QZDeclarativeKeyEvent *event);
    void f33Released(QZDeclarativeKeyEvent *event);
    void f34Released(QZDeclarativeKeyEvent *event);
    void f35Released(QZDeclarativeKeyEvent *event);

private:
    bool filterKey(QKeyEvent *event, bool press);
    bool isRepeatOfWindowDelivery(QObject *watched, QKeyEvent *event);

    // The key event last seen at a window, to recognise its re-deliveries to items.
    const QKeyEvent *m_windowEvent = nullptr;
    QEvent::Type m_windowEventType = QEvent::None;
    int m_windowEventKey = 0;
    quint64 m_windowEventTimestamp = 0;
};

#endif // QZDECLARATIVEKEYFILTER_H
