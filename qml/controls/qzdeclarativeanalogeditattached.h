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
    QML_ANONYMOUS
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
    QML_NAMED_ELEMENT(AnalogEditButtons)
    QML_UNCREATABLE("AnalogEditButtons is an abstract class and an instance of it cannot be created, use it only for attached properties.")
    QML_ATTACHED(QZDeclarativeAnalogEditAttached)

public:
    static QZDeclarativeAnalogEditAttached *qmlAttachedProperties(QObject *editor);
};

// The integer editor's name for the same attached buttons, with a message of
// its own. A class of its own (not a second name of the class above), so the
// type description holds one component per class and tools know both names;
// the attached object is the same, from the same factory.
class QTZARVELQML_TEST_EXPORT QZDeclarativeIntegerEditButtons : public QZDeclarativeAnalogEditButtons
{
    Q_OBJECT
    QML_NAMED_ELEMENT(IntegerEditButtons)
    QML_UNCREATABLE("IntegerEditButtons is an abstract class and an instance of it cannot be created, use it only for attached properties.")
    QML_ATTACHED(QZDeclarativeAnalogEditAttached)
};

#endif // QZDECLARATIVEANALOGEDITATTACHED_H
