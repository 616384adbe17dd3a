/*
 * Declares a plain QObject that holds one name and its integer value, both writable from QML. The
 * change signals matter beyond bindings: an enumeration model that watches the element resets
 * itself on either of them.
 */
#ifndef QZDECLARATIVEENUMERATIONELEMENT_H
#define QZDECLARATIVEENUMERATIONELEMENT_H

#include "qtzarvelqml_export.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeEnumerationElement (QML Enumeration): one (name, value) pair
 * declared inside an EnumerationModel.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeEnumerationElement : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Enumeration)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int value READ getValue WRITE setValue NOTIFY valueChanged)

public:
    explicit QZDeclarativeEnumerationElement(QObject *parent = nullptr);
    ~QZDeclarativeEnumerationElement() override;

    QString getName() const { return m_name; }
    void setName(const QString &name);
    int getValue() const { return m_value; }
    void setValue(int value);

Q_SIGNALS:
    void nameChanged();
    void valueChanged();

private:
    QString m_name;
    // An element declared without a value therefore counts as 0, the same as one that states 0.
    qint32 m_value = 0;
};

#endif // QZDECLARATIVEENUMERATIONELEMENT_H
