/*
 * Turns an interface definition into variable objects and lists of names. An input device is
 * handed in, finishOpen() has a cached or uncached reader parse it, and lookup() and names() then
 * query that reader, opening the document first if needed. While a parse runs, new input is
 * refused, and closing or reopening is put off until the event loop runs again. Handlers of the
 * signals may delete the document, so code that goes on after a signal or a nested open checks a
 * QPointer before it touches a member.
 */
#include "qzsiddocument.h"
#include "qzsiddocument_p.h"

#include "qzsidbitvector.h"
#include "qzsidbool.h"
#include "qzsidenumeration.h"
#include "qzsidenumerationconstdata.h"
#include "qzsidevent.h"
#include "qzsideventconstdata.h"
#include "qzsidfloat.h"
#include "qzsidfunction.h"
#include "qzsidfunctiontypeconstdata.h"
#include "qzsidinteger.h"
#include "qzsidlogging_p.h"
#include "qzsidmomentaryfunction.h"
#include "qzsidparser.h"
#include "qzsidparsercached.h"
#include "qzsidparseruncached.h"
#include "qzsidstring.h"
#include "qzsiduinteger.h"
#include "qzsidvariableconstdata.h"
#include "qzsidzgtime.h"
#include "qzsidzip.h"

#include <QBuffer>
#include <QFile>
#include <QPointer>

QZSidDocumentPrivate::~QZSidDocumentPrivate()
{
    // The reader first, then the input it reads. A parse under way holds its
    // own references and finishes on them.
    parser.reset();
    input.reset();
}

QZSidDocument::QZSidDocument(QObject *parent)
    : QZSidDocument(*new QZSidDocumentPrivate, parent)
{
}

QZSidDocument::QZSidDocument(QZSidDocumentPrivate &dd, QObject *parent)
    : QObject(parent)
    , d_ptr(&dd)
{
}

QZSidDocument::~QZSidDocument() = default;

// Gives the code finishOpen() uses for an input that cannot be opened; in this class the input
// comes through setInterfaceDefinition() or setCompressedInterfaceDefinition().
int QZSidDocument::open()
{
    return -2;
}

bool QZSidDocument::refuseWhileParsing(const char *operation) const
{
    Q_D(const QZSidDocument);
    if (d->parsing == 0)
        return false;
    qCWarning(lcZarvelSid, "QZSidDocument::%s: refused while the definition is being read.", operation);
    return true;
}

void QZSidDocument::runDeferred()
{
    Q_D(QZSidDocument);
    if (d->deferred == QZSidDocumentPrivate::Deferred::None)
        return;
    // Carried out from the event loop, not from inside the open that has just
    // ended, whose callers still expect the document as they left it.
    QMetaObject::invokeMethod(
        this,
        [this, d]() {
            // The document is the context object of the queued call, so the call is dropped if the
            // document is deleted first and d is valid here.
            const QZSidDocumentPrivate::Deferred what = d->deferred;
            // Cleared before acting, so that a request made by handlers during close() or open()
            // below is kept and not wiped.
            d->deferred = QZSidDocumentPrivate::Deferred::None;
            if (d->parsing > 0) {
                d->deferred = what; // a new parse began meanwhile; wait for it
                return;
            }
            QPointer<QZSidDocument> guard(this);
            // A reopen is dropped when the document has been closed in the meantime; the next
            // lookup opens it anyway.
            if (what == QZSidDocumentPrivate::Deferred::Close) {
                close();
            } else if (what == QZSidDocumentPrivate::Deferred::Reopen && d->open) {
                close();
                if (guard)
                    open();
            }
        },
        Qt::QueuedConnection);
}

void QZSidDocument::close()
{
    Q_D(QZSidDocument);
    if (d->parsing > 0) {
        // There is one slot for a request and the last one made wins: this replaces a pending
        // Reopen, and a later setFileName() may replace it in turn.
        d->deferred = QZSidDocumentPrivate::Deferred::Close;
        return;
    }
    // The reader works on the input, so it is released first.
    d->parser.reset();
    d->input.reset();
    if (!d->open)
        return;
    // The state changes before the signals, so that handlers find a closed document without an
    // application id.
    d->open = false;
    d->applicationId = QString();
    QPointer<QZSidDocument> guard(this);
    Q_EMIT fileNameChanged();
    if (!guard)
        return;
    Q_EMIT applicationIdChanged();
    if (!guard)
        return;
    Q_EMIT closed();
}

void QZSidDocument::setFileName(const QUrl &fileName)
{
    Q_D(QZSidDocument);
    if (fileName == d->fileName)
        return;
    // Stored before anything is closed, so that handlers called by close() and a reopen put off
    // until later both find the new name.
    d->fileName = fileName;
    QPointer<QZSidDocument> guard(this);
    if (d->open) {
        if (d->parsing > 0) {
            d->deferred = QZSidDocumentPrivate::Deferred::Reopen;
        } else {
            close();
            if (!guard)
                return;
            open();
            if (!guard)
                return;
        }
    }
    Q_EMIT fileNameChanged();
}

void QZSidDocument::setCached(bool cached)
{
    Q_D(QZSidDocument);
    if (cached == d->cached)
        return;
    d->cached = cached;
    QPointer<QZSidDocument> guard(this);
    // The kind of reader is chosen in finishOpen(), so an open document has to be closed and
    // opened again for the new setting to take effect.
    if (d->open) {
        if (d->parsing > 0) {
            d->deferred = QZSidDocumentPrivate::Deferred::Reopen;
        } else {
            close();
            if (!guard)
                return;
            open();
            if (!guard)
                return;
        }
    }
    Q_EMIT cachedChanged();
}

void QZSidDocument::replaceInput(QIODevice *input)
{
    Q_D(QZSidDocument);
    // Passing the device already held to the shared pointer again would give it a second owner and
    // end in deleting it twice.
    if (input == d->input.get())
        return;
    // The old reader reads the old input: it goes first.
    d->parser.reset();
    // A QObject parent would delete the device as well, so the document has to be its only owner.
    input->setParent(nullptr);
    d->input.reset(input);
}

int QZSidDocument::setInterfaceDefinition(QIODevice *input)
{
    Q_D(QZSidDocument);
    // A null input leaves the document as it was.
    if (!input)
        return -2;
    if (refuseWhileParsing("setInterfaceDefinition")) {
        // The device already held is spared, since the parse under way reads it.
        if (input != d->input.get())
            delete input; // ownership was handed over
        return -2;
    }
    replaceInput(input);
    return finishOpen();
}

int QZSidDocument::setCompressedInterfaceDefinition(const QByteArray &data)
{
    // Checked before inflating, so that a refused call costs no work and leaves no buffer behind.
    if (refuseWhileParsing("setCompressedInterfaceDefinition"))
        return -2;
    // The buffer keeps its own (shared) copy of the inflated bytes for as long
    // as it lives, which the uncached reader needs.
    auto *buffer = new QBuffer;
    buffer->setData(QZSidZip::uncompress(data));
    replaceInput(buffer);
    return finishOpen();
}

int QZSidDocument::finishOpen()
{
    Q_D(QZSidDocument);
    d->parser.reset();
    if (d->cached)
        d->parser = std::make_shared<QZSidParserCached>(d->input.get());
    else
        d->parser = std::make_shared<QZSidParserUncached>(d->input.get());

    if (d->input) {
        // A device handed over already open is closed and opened anew, so that it is read in text
        // mode and a file or buffer starts from its beginning.
        if (d->input->isOpen())
            d->input->close();
    }
    if (!d->input || !d->input->open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (const auto *file = qobject_cast<const QFile *>(d->input.get())) {
            qCCritical(lcZarvelSid, "QZSidDocument::open(%s) - %s", qPrintable(file->fileName()),
                       qPrintable(file->errorString()));
        } else {
            qCCritical(lcZarvelSid, "QZSidDocument::open() - Error opening sid file");
        }
        d->parser.reset();
        d->input.reset();
        d->lastOpenResult = -2;
        return -2;
    }

    // Set before the parse, so that a lookup made by a handler during it does not try to open the
    // document a second time.
    d->open = true;
    // Held here for the whole parse: handlers that run during it may drop the
    // document's own references.
    const std::shared_ptr<QIODevice> input = d->input;
    const std::shared_ptr<QZSidParser> parser = d->parser;
    QPointer<QZSidDocument> guard(this);
    ++d->parsing;
    const bool parsed = parser->parse();
    if (!guard)
        return -2; // deleted while parsing: nothing of ours is left to touch
    --d->parsing;
    if (!parsed) {
        // The document stays open and keeps its reader after a failed parse, so later lookups do
        // not parse the same input again.
        d->lastOpenResult = -1;
        runDeferred();
        return -1;
    }

    d->applicationId = parser->readAppId();
    d->lastOpenResult = 0;
    // From here on the result is 0 even if a handler deletes the document, because the definition
    // has been read.
    Q_EMIT applicationIdChanged();
    if (!guard)
        return 0;
    Q_EMIT fileNameChanged();
    if (!guard)
        return 0;
    Q_EMIT opened();
    if (!guard)
        return 0;
    // Set after the handlers of opened() have run; within them getSidReady() still gives its
    // earlier value.
    d->sidReady = true;
    runDeferred();
    return 0;
}

namespace {

// The object a record made, if it is of exactly the asked class.
template<typename Object, typename Made>
Object *exactly(Made *made)
{
    // Compares the class itself, not the ancestry: an object of a class derived from Object fails
    // too and is deleted, so that the caller gets exactly the kind asked for.
    if (made && made->metaObject() == &Object::staticMetaObject)
        return static_cast<Object *>(made);
    delete made;
    return nullptr;
}

} // namespace

// Every typed lookup: open on first use, then a new object sharing the
// record found under the name, else an invalid object made from the name.
template<typename Object, typename Record>
Object *QZSidDocument::lookup(const QString &name, Record (QZSidParser::*find)(const QString &))
{
    Q_D(QZSidDocument);
    QPointer<QZSidDocument> guard(this);
    if (!d->open)
        open();
    if (guard && d->parser) {
        // Keeps the reader alive during the search, even if the document drops its own reference.
        const std::shared_ptr<QZSidParser> parser = d->parser;
        const Record record = (parser.get()->*find)(name);
        if (record) {
            if (Object *object = exactly<Object>(record->createObject()))
                return object;
        }
    }
    // Reached when the name is unknown, the record is of another kind, the open gave no reader or
    // the document was deleted during it. It touches no member, so it works in the last case too.
    // The object has no parent and belongs to the caller.
    return new Object(name, nullptr);
}

QZSidInteger *QZSidDocument::getInteger(const QString &name)
{
    return lookup<QZSidInteger>(name, &QZSidParser::getInteger);
}

QZSidUInteger *QZSidDocument::getUInteger(const QString &name)
{
    return lookup<QZSidUInteger>(name, &QZSidParser::getUInteger);
}

QZSidBool *QZSidDocument::getBool(const QString &name)
{
    return lookup<QZSidBool>(name, &QZSidParser::getBool);
}

QZSidFloat *QZSidDocument::getFloat(const QString &name)
{
    return lookup<QZSidFloat>(name, &QZSidParser::getFloat);
}

QZSidString *QZSidDocument::getString(const QString &name)
{
    return lookup<QZSidString>(name, &QZSidParser::getString);
}

QZSidZgTime *QZSidDocument::getZgTime(const QString &name)
{
    return lookup<QZSidZgTime>(name, &QZSidParser::getZgTime);
}

QZSidBitVector *QZSidDocument::getBitVector(const QString &name)
{
    return lookup<QZSidBitVector>(name, &QZSidParser::getBitVector);
}

QZSidFunction *QZSidDocument::getFunction(const QString &name)
{
    return lookup<QZSidFunction>(name, &QZSidParser::getFunction);
}

QZSidMomentaryFunction *QZSidDocument::getMomentaryFunction(const QString &name)
{
    return lookup<QZSidMomentaryFunction>(name, &QZSidParser::getMomentaryFunction);
}

QZSidEnumeration *QZSidDocument::getEnumeration(const QString &name)
{
    // Asking for "Color" searches for "Color_Enum", and an object made for an unknown name carries
    // the suffix as well.
    return lookup<QZSidEnumeration>(name + QLatin1StringView("_Enum"), &QZSidParser::getEnumeration);
}

QZSidEvent *QZSidDocument::getEvent(const QString &name)
{
    return lookup<QZSidEvent>(name, &QZSidParser::getEvent);
}

template<typename Kind>
QList<QString> QZSidDocument::names(Kind kind, const QString &access)
{
    Q_D(QZSidDocument);
    QPointer<QZSidDocument> guard(this);
    if (!d->open)
        open();
    // An open that failed or deleted the document gives an empty list, which looks the same as a
    // definition without such items.
    if (!guard || !d->open || !d->parser)
        return QList<QString>();
    const std::shared_ptr<QZSidParser> parser = d->parser;
    return parser->getNames(kind, access);
}

QUrl QZSidDocument::getFileName() const
{
    Q_D(const QZSidDocument);
    return d->fileName;
}

QString QZSidDocument::getApplicationId() const
{
    Q_D(const QZSidDocument);
    return d->applicationId;
}

bool QZSidDocument::getCached() const
{
    Q_D(const QZSidDocument);
    return d->cached;
}

bool QZSidDocument::getSidReady() const
{
    Q_D(const QZSidDocument);
    return d->sidReady;
}

bool QZSidDocument::getSidFailed() const
{
    Q_D(const QZSidDocument);
    return d->sidFailed;
}

// Only stores the flag: finishOpen() does not touch it and reports its own outcome through
// getLastOpenResult().
void QZSidDocument::setSidFailed(bool failed)
{
    Q_D(QZSidDocument);
    d->sidFailed = failed;
}

// True already while the parse runs and still true after a failed one, so success has to be read
// from getLastOpenResult().
bool QZSidDocument::isOpen() const
{
    Q_D(const QZSidDocument);
    return d->open;
}

bool QZSidDocument::isParsing() const
{
    Q_D(const QZSidDocument);
    return d->parsing > 0;
}

int QZSidDocument::getLastOpenResult() const
{
    Q_D(const QZSidDocument);
    return d->lastOpenResult;
}

void QZSidDocument::resetLastOpenResult()
{
    Q_D(QZSidDocument);
    // finishOpen() stores 0, -1 or -2, so 1 can be told apart from the result of an open that ends
    // after this reset.
    d->lastOpenResult = 1;
}

// Like the lists below, this may open the document first and so send its signals before it
// returns. The access type is passed to the reader as text.
QList<QString> QZSidDocument::getIntegers(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::Integer, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getUIntegers(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::UInteger, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getBools(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::Boolean, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getFloats(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::Float, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getStrings(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::String, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getZgTimes(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::ZGTime, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getBitVectors(QZSidVariable::AccessType access)
{
    return names(QZSidParser::ItemKind::BitVector, QZSidVariable::accessTypeToString(access));
}

QList<QString> QZSidDocument::getFunctions()
{
    return names(QZSidParser::ItemKind::Function, QString());
}

QList<QString> QZSidDocument::getMomentaryFunctions()
{
    return names(QZSidParser::ItemKind::MomentaryFunction, QString());
}

QList<QString> QZSidDocument::getEvents()
{
    return names(QZSidParser::ItemKind::EventStatus, QString());
}

// The names are passed on as the reader gives them; the "_Enum" that getEnumeration() appends is
// neither added nor removed here.
QList<QString> QZSidDocument::getEnumerations()
{
    return names(QZSidParser::ItemKind::Enumeration, QString());
}
