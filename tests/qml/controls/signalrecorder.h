#ifndef SIGNALRECORDER_H
#define SIGNALRECORDER_H

#include <QMetaMethod>
#include <QObject>
#include <QStringList>

// Records the names of an object's own signals (those of its class and its
// bases down to, not including, `stopAt`), in the order they come.
class SignalRecorder : public QObject
{
public:
    SignalRecorder(QObject *target, const QMetaObject *stopAt)
    {
        const QMetaObject *meta = target->metaObject();
        for (int i = stopAt->methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            const int slot = m_names.size();
            m_names.append(QString::fromLatin1(method.name()));
            QMetaObject::connect(target, i, this, metaObject()->methodCount() + slot);
        }
    }

    QStringList names;

    void clear() { names.clear(); }
    int count(const QString &name) const { return names.count(name); }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_names.size())
            names.append(m_names.at(id));
        return -1;
    }

private:
    QStringList m_names;
};

#endif // SIGNALRECORDER_H
