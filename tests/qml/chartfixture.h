#ifndef CHARTFIXTURE_H
#define CHARTFIXTURE_H

// What the chart tests share: a device over the test connection with the
// chart control's definition, readings delivered as the connection would, and
// the chart clock pinned by the test.

#include "qmltestview.h"
#include "qzchartsupport.h"
#include "qzdeclarativedevice.h"
#include "testconnection.h"

#include <qzsidfile.h>
#include <qzsidvariable.h>

#include <QColor>
#include <QDataStream>
#include <QQmlContext>
#include <QQmlEngine>

#include <memory>

struct ChartFixture
{
    ChartFixture()
    {
        sid = std::make_unique<QZSidFile>();
        sid->setFileName(QmlTestView::dataUrl(QStringLiteral("charts.xml")));
        connection = std::make_unique<TestConnection>();
        connection->simulateState(QZDeviceConnection::Connected);
        connection->simulateSecurityLevel(0);
        device = std::make_unique<QZDeclarativeDevice>();
        device->setSid(sid.get());
        device->setConnection(connection.get());
        view = std::make_unique<QmlTestView>();
        view->engine()->rootContext()->setContextProperty(QStringLiteral("dev"), device.get());
        setElapsed(0);
    }
    ~ChartFixture()
    {
        view->saveGrabIfFailed();
        view.reset();
        device.reset();
        connection.reset();
        sid.reset();
        QZChartSupport::setTestClock(-1);
    }

    bool load(const QByteArray &body)
    {
        return view->loadText("import QtQuick 2.0\nimport Zarvel 1.0\nItem { width: 500; height: 400\n" + body
                              + "\n}\n");
    }

    // Pins the chart clock to `msecs` after the plug-in was loaded.
    static void setElapsed(qint64 msecs)
    {
        QZChartSupport::setTestClock(QZChartSupport::loadTime().toMSecsSinceEpoch() + msecs);
    }

    // A reading of the control, as the connection hands it to the variable.
    static bool deliver(QZSidVariable *variable, double value)
    {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            if (variable->getWireLayout().getSize() == 4) {
                out.setFloatingPointPrecision(QDataStream::SinglePrecision);
                out << float(value);
            } else {
                out.setFloatingPointPrecision(QDataStream::DoublePrecision);
                out << value;
            }
        }
        QDataStream in(bytes);
        return variable->setValueFromDataStream(in);
    }

    static bool isReddish(const QColor &c) { return c.red() > 180 && c.green() < 110 && c.blue() < 110; }

    std::unique_ptr<QZSidFile> sid;
    std::unique_ptr<TestConnection> connection;
    std::unique_ptr<QZDeclarativeDevice> device;
    std::unique_ptr<QmlTestView> view;
};

#endif // CHARTFIXTURE_H
