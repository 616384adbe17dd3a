/*
 * Declares a list model that QML can fill in two ways and that is also told when QML starts and
 * finishes building it. Views use the QModelIndex functions, while scripts call data(), search()
 * and count() with plain numbers; both read the same sources. The model holds guarded pointers to
 * the enumeration and the elements, so either may be deleted elsewhere without leaving a dangling
 * pointer.
 */
#ifndef QZDECLARATIVEENUMERATIONLISTMODEL_H
#define QZDECLARATIVEENUMERATIONLISTMODEL_H

#include "qtzarvelqml_export.h"
#include "qzdeclarativeenumerationelement.h"

#include <qzsidenumeration.h>

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QQmlListProperty>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeEnumerationListModel (QML EnumerationModel): (name, value) rows
 * for views and drop-down lists, from an enumeration of the interface
 * definition (sidEnumeration, from Device.getEnumeration) or, without a usable
 * one, from the Enumeration elements declared inside it. data() and search()
 * translate between names and values; names missing give the "else" name.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeEnumerationListModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(EnumerationModel)
    Q_INTERFACES(QQmlParserStatus)
    Q_CLASSINFO("DefaultProperty", "enumeration")
    Q_PROPERTY(QString elseName READ getElseName WRITE setElseName NOTIFY elseNameChanged)
    Q_PROPERTY(QZSidEnumeration *sidEnumeration READ getSidEnumeration WRITE setSidEnumeration NOTIFY
                   sidEnumerationChanged)
    Q_PROPERTY(QQmlListProperty<QZDeclarativeEnumerationElement> enumeration READ getEnumeration)
    Q_PROPERTY(bool error READ getError NOTIFY errorChanged)

public:
    // Role numbers as QML code uses them.
    enum Roles { NameRole = 33, ValueRole = 34 };
    // Registers the roles with the meta-object system, so that QML can write
    // EnumerationModel.NameRole and pass it to the invokable functions.
    Q_ENUM(Roles)

    explicit QZDeclarativeEnumerationListModel(QObject *parent = nullptr);
    ~QZDeclarativeEnumerationListModel() override;

    QString getElseName() const { return m_elseName; }
    void setElseName(const QString &elseName);
    QZSidEnumeration *getSidEnumeration() const { return m_sidEnumeration.data(); }
    void setSidEnumeration(QZSidEnumeration *enumeration);
    QQmlListProperty<QZDeclarativeEnumerationElement> getEnumeration();
    bool getError() const { return m_error; }

    Q_INVOKABLE QVariant data(int index, QZDeclarativeEnumerationListModel::Roles role) const;
    // When searching by name for a value, text that matches no name is tried as a number. Of
    // several matches the last one is taken.
    Q_INVOKABLE QVariant search(QZDeclarativeEnumerationListModel::Roles searchRole, const QVariant &searchRoleValue,
                                QZDeclarativeEnumerationListModel::Roles role) const;
    Q_INVOKABLE int count() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override;
    void componentComplete() override;

Q_SIGNALS:
    void sidEnumerationChanged();
    void elseNameChanged();
    void errorChanged();

public Q_SLOTS:
    void onEnumerationElementChanged();

protected:
    void childEvent(QChildEvent *event) override;

private:
    bool usable() const;
    // The else name of the enumeration while one is set, otherwise the model's own.
    QString elseNameOfSource() const;
    void watch(QZDeclarativeEnumerationElement *element);

    // Callbacks behind the enumeration list property. They are static because QQmlListProperty
    // takes plain function pointers.
    static void appendElement(QQmlListProperty<QZDeclarativeEnumerationElement> *list,
                              QZDeclarativeEnumerationElement *element);
    static qsizetype elementCount(QQmlListProperty<QZDeclarativeEnumerationElement> *list);
    static QZDeclarativeEnumerationElement *elementAt(QQmlListProperty<QZDeclarativeEnumerationElement> *list,
                                                      qsizetype index);
    static void clearElements(QQmlListProperty<QZDeclarativeEnumerationElement> *list);

    QString m_elseName = QStringLiteral("???");
    // Not owned: the destructor leaves it alone.
    QPointer<QZSidEnumeration> m_sidEnumeration;
    // Mixed ownership: the destructor deletes the elements whose parent is the model and leaves
    // the others.
    QList<QPointer<QZDeclarativeEnumerationElement>> m_elements;
    bool m_error = false;
    // True from the start because a model made in C++ gets no classBegin() call; its elements are
    // then watched as soon as they are appended.
    bool m_complete = true;
};

#endif // QZDECLARATIVEENUMERATIONLISTMODEL_H
