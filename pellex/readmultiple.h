#ifndef READMULTIPLE_H
#define READMULTIPLE_H

// Internal to the protocol library, in its own namespace: not installed.

#include "request.h"

#include "qzsidvariablewatcher_p.h"
#include "qzsidwirelayout.h"

#include <QList>

#include "qzsidvariable.h"

namespace QZPellexInternal {

/*
 * Reads a batch of variables in one exchange.
 *
 * Request: the handle of each variable, in list order. Reply: per variable, a
 * status byte, then its value only when the status is 0. The reply carries no
 * count and no lengths, so each entry's handle and value layout are taken when
 * the request is built: a variable destroyed while the request is in flight
 * still has its value read past, and a reply that ends early fails the
 * entries it does not cover. The connection tells the request of a variable
 * that goes (forgetVariable) when its read list watches the variable; a
 * variable nothing watches is watched by the request itself.
 */
class QTZARVELPELLEX_TESTS_EXPORT ReadMultiple : public Request, private QZSidVariableWatcher
{
    Q_OBJECT

public:
    ReadMultiple(const QList<QZSidVariable *> *variables, int timeout);
    ~ReadMultiple() override;
    void forgetVariable(QZSidVariable *variable) override;
    // Makes an answered request ready to read another batch, so a polling
    // engine keeps one object (and its timer) instead of one per batch.
    void reuse(const QList<QZSidVariable *> *variables, int timeout);
    quint8 getIdentifier() const override { return ReadMultipleId; }
    int getCount() const { return m_entries.size(); }
    // The variable of an entry; null once it is gone.
    QZSidVariable *variableAt(int index) const { return m_entries.at(index).variable; }

protected Q_SLOTS:
    void handleTimeout() override;

protected:
    bool interpretResultCode() override;
    void ReadReplyArguments(QDataStream &stream) override;
    bool judgesReplyLength() const override;
    bool argumentsFit(const char *data, qsizetype size) const override;
    void WriteRequestArguments(QDataStream &stream) override;

private:
    void takeVariables(const QList<QZSidVariable *> *variables);
    void unwatchEntries();
    void variableGone(QZSidVariable *variable) override;

    struct Entry {
        // Null once the variable is gone.
        QZSidVariable *variable = nullptr;
        quint32 handle = 0;
        QZSidWireLayout layout;
        // The request itself watches the variable (nothing else did).
        bool watched = false;
    };
    QList<Entry> m_entries;
};

} // namespace QZPellexInternal

#endif // READMULTIPLE_H
