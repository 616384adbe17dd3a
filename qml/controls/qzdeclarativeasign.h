#ifndef QZDECLARATIVEASIGN_H
#define QZDECLARATIVEASIGN_H

#include "qtzarvelqml_export.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A plain item that stacks above its siblings; the QML fills it.
class QTZARVELQML_TEST_EXPORT QZDeclarativeASign : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ASign)

public:
    explicit QZDeclarativeASign(QQuickItem *parent = nullptr);
    ~QZDeclarativeASign() override;

protected Q_SLOTS:
    void onParentChanged();

private:
    QPointer<QObject> m_watched;
};

#endif // QZDECLARATIVEASIGN_H
