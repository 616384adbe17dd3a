/*
 * Makes library classes known to QML without changing them. Each struct is an empty carrier:
 * QML_FOREIGN picks the library class, and the macro after it decides whether QML sees a name it
 * can create, a name that refuses instances, or no name. The build turns these declarations into
 * the module's registration, so nothing here is called by hand.
 */
#ifndef QZLIBRARYTYPES_H
#define QZLIBRARYTYPES_H

#include <qzdevice.h>
#include <qzdeviceconnection.h>
#include <qzerrorlistmodel.h>
#include <qzsidbitvector.h>
#include <qzsidbool.h>
#include <qzsiddocument.h>
#include <qzsidenumeration.h>
#include <qzsidevent.h>
#include <qzsidfile.h>
#include <qzsidfloat.h>
#include <qzsidfunction.h>
#include <qzsidinteger.h>
#include <qzsidmomentaryfunction.h>
#include <qzsidnumber.h>
#include <qzsidremote.h>
#include <qzsidstring.h>
#include <qzsiduinteger.h>
#include <qzsidvariable.h>
#include <qzsidzgtime.h>

#include <QtQml/qqml.h>

/*
 * The module's names for classes of the libraries: interface-definition
 * documents, variables, functions, enumerations and events, and, without a
 * name, the device, connection and error-list bases that properties, method
 * results and signal arguments of the module's own types hand out.
 */

struct QZSidDocumentForeign
{
    // Q_GADGET makes moc record the QML macros below it; without it the struct would register
    // nothing.
    Q_GADGET
    QML_FOREIGN(QZSidDocument)
    QML_NAMED_ELEMENT(SidDocument)
};

// QML files depend on the name in QML_NAMED_ELEMENT, not on the struct's name.
struct QZSidFileForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidFile)
    QML_NAMED_ELEMENT(SidFile)
};

struct QZSidRemoteForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidRemote)
    QML_NAMED_ELEMENT(SidRemote)
};

// Anonymous: QML can use the properties and signals of an object it is handed, but cannot name or
// create the type.
struct QZErrorListModelForeign
{
    Q_GADGET
    QML_FOREIGN(QZErrorListModel)
    QML_ANONYMOUS
};

struct QZDeviceForeign
{
    Q_GADGET
    QML_FOREIGN(QZDevice)
    QML_ANONYMOUS
};

struct QZDeviceConnectionForeign
{
    Q_GADGET
    QML_FOREIGN(QZDeviceConnection)
    QML_ANONYMOUS
};

// Both abstract variable names refuse instances with the same message.
struct QZSidVariableForeign
{
    // The name still works as the type of a QML property; only creating an instance fails, with
    // this message.
    Q_GADGET
    QML_FOREIGN(QZSidVariable)
    QML_NAMED_ELEMENT(SidVariable)
    QML_UNCREATABLE("SidVariable is an abstract class and an instance of it cannot be created.")
};

struct QZSidNumberForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidNumber)
    QML_NAMED_ELEMENT(SidNumber)
    QML_UNCREATABLE("SidVariable is an abstract class and an instance of it cannot be created.")
};

// Creating one from QML needs a public default constructor in the library class.
struct QZSidBoolForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidBool)
    QML_NAMED_ELEMENT(SidBool)
};

struct QZSidIntegerForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidInteger)
    QML_NAMED_ELEMENT(SidInteger)
};

struct QZSidUIntegerForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidUInteger)
    QML_NAMED_ELEMENT(SidUInteger)
};

struct QZSidFloatForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidFloat)
    QML_NAMED_ELEMENT(SidFloat)
};

struct QZSidStringForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidString)
    QML_NAMED_ELEMENT(SidString)
};

struct QZSidZgTimeForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidZgTime)
    QML_NAMED_ELEMENT(SidZgTime)
};

struct QZSidBitVectorForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidBitVector)
    QML_NAMED_ELEMENT(SidBitVector)
};

// A struct carries one QML_FOREIGN, so the momentary function needs a struct of its own.
struct QZSidFunctionForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidFunction)
    QML_NAMED_ELEMENT(SidFunction)
};

struct QZSidMomentaryFunctionForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidMomentaryFunction)
    QML_NAMED_ELEMENT(SidMomentaryFunction)
};

struct QZSidEnumerationForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidEnumeration)
    QML_NAMED_ELEMENT(SidEnumeration)
};

// Lets QML resolve the type of EventModel's sidVariable property.
struct QZSidEventForeign
{
    Q_GADGET
    QML_FOREIGN(QZSidEvent)
    QML_NAMED_ELEMENT(SidEvent)
};

#endif // QZLIBRARYTYPES_H
