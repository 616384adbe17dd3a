#ifndef PANELDEVICEFIXTURE_H
#define PANELDEVICEFIXTURE_H

#include "qmltestview.h"
#include "qzdeclarativedevice.h"
#include "testconnection.h"

#include <qzsidfile.h>

#include <QString>

#include <memory>

/*
 * A QML device reading the definition tests/qml/data/panel.xml over a test
 * connection that is Connected at level 0 (variables without a read level are
 * not locked), and the test's window, which the test makes when it needs one.
 * A test makes the fixture in init() and drops it in cleanup(): the window
 * keeps a grab of a failed function, then goes before the device.
 */
struct PanelDeviceFixture
{
    PanelDeviceFixture()
    {
        sid.setFileName(QmlTestView::dataUrl(QStringLiteral("panel.xml")));
        device.setSid(&sid);
        device.setConnection(&connection);
        connection.simulateState(QZDeviceConnection::Connected);
        connection.simulateSecurityLevel(0);
    }
    ~PanelDeviceFixture()
    {
        if (view)
            view->saveGrabIfFailed();
        view.reset();
    }
    PanelDeviceFixture(const PanelDeviceFixture &) = delete;
    PanelDeviceFixture &operator=(const PanelDeviceFixture &) = delete;

    QZSidFile sid;
    TestConnection connection;
    QZDeclarativeDevice device;
    std::unique_ptr<QmlTestView> view;
};

#endif // PANELDEVICEFIXTURE_H
