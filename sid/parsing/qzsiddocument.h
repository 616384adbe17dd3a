#ifndef QZSIDDOCUMENT_H
#define QZSIDDOCUMENT_H

#include "qtzarvelsid_export.h"
#include "qzsidvariable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class QIODevice;
class QZSidDocumentPrivate;
class QZSidParser;
class QZSidInteger;
class QZSidUInteger;
class QZSidBool;
class QZSidFloat;
class QZSidString;
class QZSidZgTime;
class QZSidBitVector;
class QZSidEnumeration;
class QZSidEvent;
class QZSidFunction;
class QZSidMomentaryFunction;

// The interface definition of one device. It owns an input device with the
// definition's XML and one reader over it, opens itself on the first lookup,
// and answers every lookup by dotted name with a new object, without parent
// and owned by the caller, that shares the reader's record for that name. It
// never returns null: a name it cannot resolve gives an object made from the
// name alone, which reports itself not valid.
//
// The base class has no source of its own; QZSidFile and QZSidRemote supply
// the input. Results of the open operations: 0 opened, -1 the definition did
// not parse, -2 no input or the input could not be opened, -3 (file
// documents) no file name or an earlier failure.
//
// The cached reader lets the application handle events while it parses. A
// handler that closes or re-points the document then (close(), setFileName(),
// setCached()) is carried out once the parse has ended; one that tries to open
// it again (open(), setInterfaceDefinition(),
// setCompressedInterfaceDefinition()) is refused with -2; one that deletes it
// leaves the running parse to finish on its own and the open reports -2.
class QTZARVELSID_EXPORT QZSidDocument : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl fileName READ getFileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(QString appId READ getApplicationId NOTIFY applicationIdChanged)
    Q_PROPERTY(bool cached READ getCached WRITE setCached NOTIFY cachedChanged)

public:
    explicit QZSidDocument(QObject *parent = nullptr);
    ~QZSidDocument() override;

    virtual int open();
    void close();

    QUrl getFileName() const;
    void setFileName(const QUrl &fileName);
    QString getApplicationId() const;
    bool getCached() const;
    virtual void setCached(bool cached);
    bool getSidReady() const;
    bool getSidFailed() const;
    void setSidFailed(bool failed);

    // True once opened (also when the definition did not parse) until closed.
    bool isOpen() const;
    // True while the reader's parse runs.
    bool isParsing() const;

    // Opens from a device holding plain XML; the document takes ownership of
    // the device (it is released from any parent).
    int setInterfaceDefinition(QIODevice *input);
    // Opens from a zlib or gzip stream.
    int setCompressedInterfaceDefinition(const QByteArray &data);

    QZSidInteger *getInteger(const QString &name);
    QZSidUInteger *getUInteger(const QString &name);
    QZSidBool *getBool(const QString &name);
    QZSidFloat *getFloat(const QString &name);
    QZSidString *getString(const QString &name);
    QZSidZgTime *getZgTime(const QString &name);
    QZSidBitVector *getBitVector(const QString &name);
    // Looked up as the name followed by "_Enum".
    QZSidEnumeration *getEnumeration(const QString &name);
    QZSidEvent *getEvent(const QString &name);
    QZSidFunction *getFunction(const QString &name);
    QZSidMomentaryFunction *getMomentaryFunction(const QString &name);

    QList<QString> getIntegers(QZSidVariable::AccessType access);
    QList<QString> getUIntegers(QZSidVariable::AccessType access);
    QList<QString> getBools(QZSidVariable::AccessType access);
    QList<QString> getFloats(QZSidVariable::AccessType access);
    QList<QString> getStrings(QZSidVariable::AccessType access);
    QList<QString> getZgTimes(QZSidVariable::AccessType access);
    QList<QString> getBitVectors(QZSidVariable::AccessType access);
    QList<QString> getFunctions();
    QList<QString> getMomentaryFunctions();
    QList<QString> getEvents();
    QList<QString> getEnumerations();

Q_SIGNALS:
    void opened();
    void closed();
    void fileNameChanged();
    void applicationIdChanged();
    void cachedChanged();
    void requestInterfaceDefinition();
    void openFailed();

protected:
    QZSidDocument(QZSidDocumentPrivate &dd, QObject *parent);

    // Result of the last open from input (finishOpen), 1 when none since the
    // last reset. Lets a source that waits for its input see a failed parse.
    int getLastOpenResult() const;
    void resetLastOpenResult();
    // True, with a warning, while the reader's parse runs: opening again then
    // would destroy the reader in use.
    bool refuseWhileParsing(const char *operation) const;

    const std::unique_ptr<QZSidDocumentPrivate> d_ptr;

private:
    int finishOpen();
    void replaceInput(QIODevice *input);
    void runDeferred();
    template<typename Kind>
    QList<QString> names(Kind kind, const QString &access);
    template<typename Object, typename Record>
    Object *lookup(const QString &name, Record (QZSidParser::*find)(const QString &));

    Q_DECLARE_PRIVATE(QZSidDocument)
};

#endif // QZSIDDOCUMENT_H
