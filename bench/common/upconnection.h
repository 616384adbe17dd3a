#ifndef UPCONNECTION_H
#define UPCONNECTION_H

#include <qzdeviceconnection.h>

// A connection that is up at level 0 from the start, sends nothing and only
// counts what the variables bound to it tell it.
class UpConnection : public QZDeviceConnection
{
public:
    UpConnection() { setState(Connected); }
    bool open() override { return true; }
    void close() override {}
    void login(quint8, const QString &) override {}
    void login(const QString &, const QString &) override {}
    void requestEventsUpdate(QZSidEvent *) override {}
    void requestInterfaceDefinition(QByteArray *) override {}
    QString getReadableName() const override { return QStringLiteral("bench"); }
    void valueChanged(QZSidVariable *) override { ++stored; }
    void activeChanged(QZSidVariable *) override { ++activityChanges; }

    long long stored = 0;
    long long activityChanges = 0;
};

#endif // UPCONNECTION_H
