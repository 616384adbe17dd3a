#ifndef QZDECLARATIVEAMOMENTARYBUTTON_H
#define QZDECLARATIVEAMOMENTARYBUTTON_H

#include "qtzarvelqml_export.h"

#include "qzdeclarativeboolbuttonbase.h"

#include <QtQml/qqmlregistration.h>

/*
 * Holds a boolean control variable true while the button is pressed and
 * false otherwise: on release, on a cancelled press, on focus loss and
 * whenever the button is hidden. A press or release made while a write is
 * under way is sent once that write has ended.
 */
class QTZARVELQML_TEST_EXPORT QZDeclarativeAMomentaryButton : public QZDeclarativeBoolButtonBase
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AMomentaryButton)

public:
    explicit QZDeclarativeAMomentaryButton(QQuickItem *parent = nullptr);
    ~QZDeclarativeAMomentaryButton() override;

protected:
    void variableReplacing() override;
    void writeInProgressUpdated() override;
    void visibilityFollowing() override;

private Q_SLOTS:
    void onPressChanged();

private:
    void writePress();

    // This button wrote true and has not taken it back yet.
    bool m_holding = false;
};

#endif // QZDECLARATIVEAMOMENTARYBUTTON_H
