#ifndef QZDECLARATIVEARADIOBOX_H
#define QZDECLARATIVEARADIOBOX_H

#include "qtzarvelqml_export.h"
#include "qzdeclarativeacheckbox.h"
#include <QtQml/qqmlregistration.h>

/*
 * QZDeclarativeARadioBox (QML ARadioBox): a check box that only ever sets
 * itself (writes true exclusive-or inverted). A RadioGroup around it clears
 * the other boxes.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeARadioBox : public QZDeclarativeACheckBox
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ARadioBox)

public:
    explicit QZDeclarativeARadioBox(QQuickItem *parent = nullptr);
    ~QZDeclarativeARadioBox() override;

    Q_INVOKABLE void clicked() override;

protected:
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

#endif // QZDECLARATIVEARADIOBOX_H
