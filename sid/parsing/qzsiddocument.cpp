#include "qzsiddocument.h"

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

QZSidDocument::QZSidDocument(QObject *parent)
    : QObject(parent)
{
}

QZSidDocument::~QZSidDocument()
{
    // The reader first, then the input it reads. A parse under way holds its
    // own references and finishes on them.
    m_parser.reset();
    m_input.reset();
}

int QZSidDocument::open()
{
    return -2;
}

bool QZSidDocument::refuseWhileParsing(const char *operation) const
{
    if (m_parsing == 0)
        return false;
    qCWarning(lcZarvelSid, "QZSidDocument::%s: refused while the definition is being read.", operation);
    return true;
}

void QZSidDocument::defer(Deferred what)
{
    // The last request made during the parse is the one carried out.
    m_deferred = what;
}

void QZSidDocument::runDeferred()
{
    if (m_deferred == Deferred::None)
        return;
    // Carried out from the event loop, not from inside the open that has just
    // ended, whose callers still expect the document as they left it.
    QMetaObject::invokeMethod(
        this,
        [this]() {
            const Deferred what = m_deferred;
            m_deferred = Deferred::None;
            if (m_parsing > 0) {
                m_deferred = what; // a new parse began meanwhile; wait for it
                return;
            }
            QPointer<QZSidDocument> guard(this);
            if (what == Deferred::Close) {
                close();
            } else if (what == Deferred::Reopen && m_open) {
                close();
                if (guard)
                    open();
            }
        },
        Qt::QueuedConnection);
}

void QZSidDocument::close()
{
    if (m_parsing > 0) {
        defer(Deferred::Close);
        return;
    }
    m_parser.reset();
    m_input.reset();
    if (!m_open)
        return;
    m_open = false;
    m_applicationId = QString();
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
    if (fileName == m_fileName)
        return;
    m_fileName = fileName;
    QPointer<QZSidDocument> guard(this);
    if (m_open) {
        if (m_parsing > 0) {
            defer(Deferred::Reopen);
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
    if (cached == m_cached)
        return;
    m_cached = cached;
    QPointer<QZSidDocument> guard(this);
    if (m_open) {
        if (m_parsing > 0) {
            defer(Deferred::Reopen);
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
    if (input == m_input.get())
        return;
    // The old reader reads the old input: it goes first.
    m_parser.reset();
    input->setParent(nullptr);
    m_input.reset(input);
}

int QZSidDocument::setInterfaceDefinition(QIODevice *input)
{
    if (!input)
        return -2;
    if (refuseWhileParsing("setInterfaceDefinition")) {
        if (input != m_input.get())
            delete input; // ownership was handed over
        return -2;
    }
    replaceInput(input);
    return finishOpen();
}

int QZSidDocument::setCompressedInterfaceDefinition(const QByteArray &data)
{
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
    m_parser.reset();
    if (m_cached)
        m_parser = std::make_shared<QZSidParserCached>(m_input.get());
    else
        m_parser = std::make_shared<QZSidParserUncached>(m_input.get());

    if (m_input) {
        if (m_input->isOpen())
            m_input->close();
    }
    if (!m_input || !m_input->open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (const auto *file = qobject_cast<const QFile *>(m_input.get())) {
            qCCritical(lcZarvelSid, "QZSidDocument::open(%s) - %s", qPrintable(file->fileName()),
                       qPrintable(file->errorString()));
        } else {
            qCCritical(lcZarvelSid, "QZSidDocument::open() - Error opening sid file");
        }
        m_parser.reset();
        m_input.reset();
        m_lastOpenResult = -2;
        return -2;
    }

    m_open = true;
    // Held here for the whole parse: handlers that run during it may drop the
    // document's own references.
    const std::shared_ptr<QIODevice> input = m_input;
    const std::shared_ptr<QZSidParser> parser = m_parser;
    QPointer<QZSidDocument> guard(this);
    ++m_parsing;
    const bool parsed = parser->parse();
    if (!guard)
        return -2; // deleted while parsing: nothing of ours is left to touch
    --m_parsing;
    if (!parsed) {
        m_lastOpenResult = -1;
        runDeferred();
        return -1;
    }

    m_applicationId = parser->readAppId();
    m_lastOpenResult = 0;
    Q_EMIT applicationIdChanged();
    if (!guard)
        return 0;
    Q_EMIT fileNameChanged();
    if (!guard)
        return 0;
    Q_EMIT opened();
    if (!guard)
        return 0;
    m_sidReady = true;
    runDeferred();
    return 0;
}

namespace {

// The object a record made, if it is of exactly the asked class.
template<typename Object, typename Made>
Object *exactly(Made *made)
{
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
    QPointer<QZSidDocument> guard(this);
    if (!m_open)
        open();
    if (guard && m_parser) {
        const std::shared_ptr<QZSidParser> parser = m_parser;
        const Record record = (parser.get()->*find)(name);
        if (record) {
            if (Object *object = exactly<Object>(record->createObject()))
                return object;
        }
    }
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
    return lookup<QZSidEnumeration>(name + QLatin1StringView("_Enum"), &QZSidParser::getEnumeration);
}

QZSidEvent *QZSidDocument::getEvent(const QString &name)
{
    return lookup<QZSidEvent>(name, &QZSidParser::getEvent);
}

template<typename Kind>
QList<QString> QZSidDocument::names(Kind kind, const QString &access)
{
    QPointer<QZSidDocument> guard(this);
    if (!m_open)
        open();
    if (!guard || !m_open || !m_parser)
        return QList<QString>();
    const std::shared_ptr<QZSidParser> parser = m_parser;
    return parser->getNames(kind, access);
}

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

QList<QString> QZSidDocument::getEnumerations()
{
    return names(QZSidParser::ItemKind::Enumeration, QString());
}
