#ifndef SIGNALRECORDER_H
#define SIGNALRECORDER_H

#include <QObject>
#include <QStringList>

// Records the names of watched signals in the order their receivers ran.
class SignalRecorder
{
public:
    template<typename Sender, typename Signal>
    SignalRecorder &watch(Sender *sender, Signal signal, const QString &name)
    {
        QObject::connect(sender, signal, &m_context, [this, name](auto &&...) { m_names.append(name); });
        return *this;
    }

    QStringList names() const { return m_names; }
    void clear() { m_names.clear(); }

private:
    QObject m_context;
    QStringList m_names;
};

#endif // SIGNALRECORDER_H
