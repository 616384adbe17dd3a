#ifndef QZDECLARATIVEANALOGEDITATTACHED_H
#define QZDECLARATIVEANALOGEDITATTACHED_H

#include "qtzarvelqml_export.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

class QZDeclarativeAButton;

/*
 * Attached to a number editor: an AButton that toggles the editor's step speed.
 * The button shows only while the editor has active focus and is not
 * read-only; then each click toggles the speed once.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAnalogEditAttached : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QZDeclarativeAButton *toggleSpeedAdjustment READ getToggleSpeedAdjustment
                   WRITE setToggleSpeedAdjustment NOTIFY toggleSpeedAdjustmentChanged)

public:
    explicit QZDeclarativeAnalogEditAttached(QObject *editor);
    ~QZDeclarativeAnalogEditAttached() override;

    QZDeclarativeAButton *getToggleSpeedAdjustment() const;
    void setToggleSpeedAdjustment(QZDeclarativeAButton *button);

Q_SIGNALS:
    void toggleSpeedAdjustmentChanged();

private Q_SLOTS:
    void editedChange();

private:
    void unwire();

    QPointer<QZDeclarativeAButton> m_button;
    QMetaObject::Connection m_connection;
};

// Names the attached type only; never instantiated from QML.
class QTZARVELQML_TEST_EXPORT QZDeclarativeAnalogEditButtons : public QObject
{
    Q_OBJECT

public:
    static QZDeclarativeAnalogEditAttached *qmlAttachedProperties(QObject *editor);
};

QML_DECLARE_TYPEINFO(QZDeclarativeAnalogEditButtons, QML_HAS_ATTACHED_PROPERTIES)

#endif // QZDECLARATIVEANALOGEDITATTACHED_H
