#include "qzsidfunctiontype.h"

#include "qzsidfunctiontypeconstdata.h"
#include "qzsidvariable.h"
#include "qzsidvariableconstdata.h"

QZSidFunctionType::QZSidFunctionType(QObject *parent)
    : QZSidFunctionType(QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(new QZSidFunctionTypeConstData()),
                        parent)
{
}

QZSidFunctionType::QZSidFunctionType(const QString &name, QObject *parent)
    : QZSidFunctionType(
          QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(new QZSidFunctionTypeConstData(name)), parent)
{
}

QZSidFunctionType::QZSidFunctionType(const QExplicitlySharedDataPointer<QZSidFunctionTypeConstData> &data,
                                     QObject *parent)
    : QObject(parent)
    , m_data(data ? data : QExplicitlySharedDataPointer<QZSidFunctionTypeConstData>(new QZSidFunctionTypeConstData()))
    , m_active(false)
    , m_isRunning(false)
{
    if (m_data->m_invokeDataItemData)
        m_invokeDataItem.reset(m_data->m_invokeDataItemData->createObject());
    if (QZSidVariable *item = m_invokeDataItem.get()) {
        connect(item, &QZSidVariable::valueChanged, this, [this, item] { onInvokeDataItemValueChanged(item); });
        connect(item, &QZSidVariable::readSecurityLockChanged, this,
                &QZSidFunctionType::functionReadSecurityLockChanged);
        connect(item, &QZSidVariable::writeSecurityLockChanged, this,
                &QZSidFunctionType::functionWriteSecurityLockChanged);
    }
}

QZSidFunctionType::~QZSidFunctionType()
{
    // The item goes first (it may announce that it leaves polling), then the
    // record.
    m_invokeDataItem.reset();
}

QString QZSidFunctionType::getName() const { return m_data->m_name; }
QVariant QZSidFunctionType::getInvokeValue() const { return m_data->m_invokeValue; }

int QZSidFunctionType::getReadSecurityLevel() const
{
    return m_invokeDataItem ? m_invokeDataItem->getReadSecurityLevel() : 0;
}

int QZSidFunctionType::getWriteSecurityLevel() const
{
    return m_invokeDataItem ? m_invokeDataItem->getWriteSecurityLevel() : 0;
}

uint QZSidFunctionType::getPellexHandle() const
{
    return m_invokeDataItem ? m_invokeDataItem->getPellexHandle() : 0;
}

bool QZSidFunctionType::getValid() const
{
    return m_invokeDataItem && m_data->m_valid && m_invokeDataItem->getValid();
}

bool QZSidFunctionType::getActive() const
{
    return m_invokeDataItem && m_active && m_data->m_valid && m_invokeDataItem->getActive();
}

void QZSidFunctionType::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (m_invokeDataItem)
        m_invokeDataItem->setActive(active);
    Q_EMIT activeChanged(this);
}

bool QZSidFunctionType::getReadSecurityLock() const
{
    return m_invokeDataItem ? m_invokeDataItem->getReadSecurityLock() : true;
}

bool QZSidFunctionType::getWriteSecurityLock() const
{
    return m_invokeDataItem ? m_invokeDataItem->getWriteSecurityLock() : true;
}

bool QZSidFunctionType::startFunction()
{
    if (!m_invokeDataItem || m_isRunning)
        return false;
    const bool locked = m_invokeDataItem->getWriteSecurityLock();
    // A locked item refuses the value itself and carries error 10.
    m_invokeDataItem->setValueFromQVariant(m_data->m_invokeValue);
    return !locked;
}

QString QZSidFunctionType::toString() const
{
    return QStringLiteral("QZSidFunctionType (name: %1)").arg(m_data->m_name);
}

void QZSidFunctionType::onInvokeDataItemValueChanged(QZSidVariable *item)
{
    if (!item)
        return;
    const bool running = item->getValueAsQVariant().toBool();
    if (running != m_isRunning) {
        m_isRunning = running;
        Q_EMIT isRunningChanged();
    }
}

quint16 QZSidFunctionType::getErrorCode() const { return quint16(m_error.getCode()); }
QString QZSidFunctionType::getErrorMessage() const { return m_error.getMessage(); }
QString QZSidFunctionType::getErrorSource() const { return m_error.getSource(); }
