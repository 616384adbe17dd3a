#include "qzplugin.h"

#include "qzdeclarativestyle.h"
#include "qzdeclarativestyleinternal.h"
#include "qzqmllogging_p.h"

// Library types.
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

// Device, connections, enumerations and the key filter.
#include "qzdeclarativedevice.h"
#include "qzdeclarativepellextcpconnection.h"
#include "qzdeclarativeredundantconnection.h"
#include "qzdeclarativeenumerationelement.h"
#include "qzdeclarativeenumerationlistmodel.h"
#include "qzdeclarativekeyfilter.h"

// Pages, indicators and event views.
#include "qzdeclarativeaaeventmanager.h"
#include "qzdeclarativeaconfirmpage.h"
#include "qzdeclarativeapage.h"
#include "qzdeclarativeapagecontent.h"
#include "qzdeclarativeapplication.h"
#include "qzdeclarativeascreensaver.h"
#include "qzdeclarativedynamicpage.h"
#include "qzdeclarativeeventitem.h"
#include "qzdeclarativeeventlistmodel.h"
#include "qzdeclarativeeventlogmodel.h"
#include "qzdeclarativeeventmanagerbuttons.h"
#include "qzdeclarativeindicator.h"
#include "qzdeclarativepage.h"
#include "qzdeclarativepagestack.h"
#include "qzdeclarativesideventmodel.h"
#include "qzdeclarativesimulatorindicator.h"

// Panel controls.
#include "qzdeclarativeaadjustbutton.h"
#include "qzdeclarativeabargauge.h"
#include "qzdeclarativeabutton.h"
#include "qzdeclarativeamomentarybutton.h"
#include "qzdeclarativeapagenvbutton.h"
#include "qzdeclarativeapanel.h"
#include "qzdeclarativearoundgauge.h"
#include "qzdeclarativeasign.h"
#include "qzdeclarativeastatechangebutton.h"
#include "qzdeclarativeaswitchablepanel.h"
#include "qzdeclarativeatogglebutton.h"
#include "qzdeclarativecolorband.h"
#include "qzdeclarativedropdownlistbuttons.h"
#include "qzdeclarativelabel.h"
#include "qzdeclarativeprogressbar.h"

// Binding and value display, LED, check box and radio group.
#include "qzdeclarativeacheckbox.h"
#include "qzdeclarativeadisplay.h"
#include "qzdeclarativealed.h"
#include "qzdeclarativearadiobox.h"
#include "qzdeclarativeradiogroup.h"

// Trend and XY charts.
#include "qzdeclarativelinetrendseries.h"
#include "qzdeclarativelinexyseries.h"
#include "qzdeclarativepoint.h"
#include "qzdeclarativesplinetrendseries.h"
#include "qzdeclarativesplinexyseries.h"
#include "qzdeclarativetrendchart.h"
#include "qzdeclarativexychart.h"
#include "qzdeclarativexyworkpoint.h"

// Value editors.
#include "qzdeclarativeaanalogedit.h"
#include "qzdeclarativeaintegeredit.h"
#include "qzdeclarativeanalogeditattached.h"
#include "qzdeclarativeamaskededit.h"
#include "qzdeclarativeastringedit.h"
#include "qzdeclarativenumbereditbase.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml>

namespace {

constexpr const char *Module = "Zarvel";

const QString AbstractVariableMessage =
    QStringLiteral("SidVariable is an abstract class and an instance of it cannot be created.");

[[maybe_unused]] QString attachedOnlyMessage(const char *name)
{
    return QStringLiteral("%1 is an abstract class and an instance of it cannot be created, use it only "
                          "for attached properties.")
        .arg(QLatin1String(name));
}

} // namespace

QZPlugin::QZPlugin(QObject *parent)
    : QQmlExtensionPlugin(parent)
{
}

// The module's type table. Every row keeps its place: rows are registered in this
// order, each under the module "Zarvel" major version 1. A type registered at 1.0
// is visible to "import Zarvel 1.0" and "1.1"; one registered at 1.1 only to 1.1.
// A name registered at 1.0 with revision 0 and again at 1.1 with revision 1 shows
// its members marked REVISION 1 only under 1.1. Rows whose classes live in other
// folders are filled in when the class is added.
void QZPlugin::registerTypes(const char *uri)
{
    Q_UNUSED(uri)
    const char *m = Module;

    // 1-3: interface-definition documents.
    qmlRegisterType<QZSidDocument>(m, 1, 0, "SidDocument");
    qmlRegisterType<QZSidFile>(m, 1, 0, "SidFile");
    qmlRegisterType<QZSidRemote>(m, 1, 0, "SidRemote");
    // 4-5: error list model and device base, as types only.
    qmlRegisterAnonymousType<QZErrorListModel>(m, 1);
    qmlRegisterAnonymousType<QZDevice>(m, 1);
    // 6: Device.
    qmlRegisterType<QZDeclarativeDevice>(m, 1, 0, "Device");
    // 7: connection base, as a type only.
    qmlRegisterAnonymousType<QZDeviceConnection>(m, 1);
    // 8: PellexTcp.
    qmlRegisterType<QZDeclarativePellexTcpConnection>(m, 1, 0, "PellexTcp");
    // 9: RedundantConnection, only under 1.1.
    qmlRegisterType<QZDeclarativeRedundantConnection>(m, 1, 1, "RedundantConnection");
    // 10-22: variables, functions, events and enumerations of the definition.
    qmlRegisterUncreatableType<QZSidVariable>(m, 1, 0, "SidVariable", AbstractVariableMessage);
    qmlRegisterUncreatableType<QZSidNumber>(m, 1, 0, "SidNumber", AbstractVariableMessage);
    qmlRegisterType<QZSidBool>(m, 1, 0, "SidBool");
    qmlRegisterType<QZSidInteger>(m, 1, 0, "SidInteger");
    qmlRegisterType<QZSidUInteger>(m, 1, 0, "SidUInteger");
    qmlRegisterType<QZSidFloat>(m, 1, 0, "SidFloat");
    qmlRegisterType<QZSidString>(m, 1, 0, "SidString");
    qmlRegisterType<QZSidZgTime>(m, 1, 0, "SidZgTime");
    qmlRegisterType<QZSidBitVector>(m, 1, 0, "SidBitVector");
    qmlRegisterType<QZSidFunction>(m, 1, 0, "SidFunction");
    qmlRegisterType<QZSidMomentaryFunction>(m, 1, 0, "SidMomentaryFunction");
    qmlRegisterType<QZSidEnumeration>(m, 1, 0, "SidEnumeration");
    qmlRegisterType<QZSidEvent>(m, 1, 0, "SidEvent");
    // 23: page item, as a type only.
    qmlRegisterAnonymousType<QZDeclarativePage>(m, 1);
    // 24: PageStack.
    qmlRegisterType<QZDeclarativePageStack>(m, 1, 0, "PageStack");
    // 25: APage.
    qmlRegisterType<QZDeclarativeAPage>(m, 1, 0, "APage");
    // 26: APageContent.
    qmlRegisterType<QZDeclarativeAPageContent>(m, 1, 0, "APageContent");
    // 27: DynamicPage.
    qmlRegisterType<QZDeclarativeDynamicPage>(m, 1, 0, "DynamicPage");
    // 28: AScreenSaver.
    qmlRegisterType<QZDeclarativeAScreenSaver>(m, 1, 0, "AScreenSaver");
    // 29: AConfirmationPage.
    qmlRegisterType<QZDeclarativeAConfirmPage>(m, 1, 0, "AConfirmationPage");
    // 30: Application.
    qmlRegisterType<QZDeclarativeApplication>(m, 1, 0, "Application");
    // 31-32: Indicator at 1.0 revision 0 and 1.1 revision 1.
    qmlRegisterType<QZDeclarativeIndicator>(m, 1, 0, "Indicator");
    qmlRegisterType<QZDeclarativeIndicator, 1>(m, 1, 1, "Indicator");
    // 33-34: SimulatorIndicator at 1.0 revision 0 and 1.1 revision 1.
    qmlRegisterType<QZDeclarativeSimulatorIndicator>(m, 1, 0, "SimulatorIndicator");
    qmlRegisterType<QZDeclarativeSimulatorIndicator, 1>(m, 1, 1, "SimulatorIndicator");
    // 35-36: IndicatorReceiver at 1.0 revision 0 and 1.1 revision 1.
    qmlRegisterType<QZDeclarativeSimulatorIndicator>(m, 1, 0, "IndicatorReceiver");
    qmlRegisterType<QZDeclarativeSimulatorIndicator, 1>(m, 1, 1, "IndicatorReceiver");
    // 37: key event, as a type only.
    qmlRegisterAnonymousType<QZDeclarativeKeyEvent>(m, 1);
    // 38: KeyFilter, creatable and its own attached type.
    qmlRegisterType<QZDeclarativeKeyFilterAttached>(m, 1, 0, "KeyFilter");
    // 39: Label.
    qmlRegisterType<QZDeclarativeLabel>(m, 1, 0, "Label");
    // 40: AButton.
    qmlRegisterType<QZDeclarativeAButton>(m, 1, 0, "AButton");
    // 41: AAdjustButton.
    qmlRegisterType<QZDeclarativeAAdjustButton>(m, 1, 0, "AAdjustButton");
    // 42: AMomentaryButton.
    qmlRegisterType<QZDeclarativeAMomentaryButton>(m, 1, 0, "AMomentaryButton");
    // 43: AToggleButton.
    qmlRegisterType<QZDeclarativeAToggleButton>(m, 1, 0, "AToggleButton");
    // 44: APageNvButton.
    qmlRegisterType<QZDeclarativeAPageNvButton>(m, 1, 0, "APageNvButton");
    // 45: AStateChangeButton.
    qmlRegisterType<QZDeclarativeAStateChangeButton>(m, 1, 0, "AStateChangeButton");
    // 46: ProgressBar.
    qmlRegisterType<QZDeclarativeProgressBar>(m, 1, 0, "ProgressBar");
    // 47: LineTrendSeries.
    qmlRegisterType<QZDeclarativeLineTrendSeries>(m, 1, 0, "LineTrendSeries");
    // 48: SplineTrendSeries (shows the interface of LineTrendSeries).
    qmlRegisterType<QZDeclarativeSplineTrendSeries>(m, 1, 0, "SplineTrendSeries");
    // 49: ATrendChart.
    qmlRegisterType<QZDeclarativeTrendChart>(m, 1, 0, "ATrendChart");
    // 50: Point.
    qmlRegisterType<QZDeclarativePoint>(m, 1, 0, "Point");
    // 51: AXYChart.
    qmlRegisterType<QZDeclarativeXYChart>(m, 1, 0, "AXYChart");
    // 52: LineXYSeries.
    qmlRegisterType<QZDeclarativeLineXYSeries>(m, 1, 0, "LineXYSeries");
    // 53: SplineXYSeries.
    qmlRegisterType<QZDeclarativeSplineXYSeries>(m, 1, 0, "SplineXYSeries");
    // 54: WorkPoint.
    qmlRegisterType<QZDeclarativeXYWorkPoint>(m, 1, 0, "WorkPoint");
    // 55: drop-down list attached object, as a type only.
    qmlRegisterAnonymousType<QZDeclarativeDropDownListAttached>(m, 1);
    // 56: DropDownListButtons, attached only.
    qmlRegisterUncreatableType<QZDeclarativeDropDownListButtons>(m, 1, 0, "DropDownListButtons",
                                                               attachedOnlyMessage("DropDownListButtons"));
    // 57: EnumerationModel.
    qmlRegisterType<QZDeclarativeEnumerationListModel>(m, 1, 0, "EnumerationModel");
    // 58: Enumeration.
    qmlRegisterType<QZDeclarativeEnumerationElement>(m, 1, 0, "Enumeration");
    // 59: analog-edit attached object, as a type only.
    qmlRegisterAnonymousType<QZDeclarativeAnalogEditAttached>(m, 1);
    // 60: AnalogEditButtons, attached only.
    qmlRegisterUncreatableType<QZDeclarativeAnalogEditButtons>(m, 1, 0, "AnalogEditButtons",
                                                              attachedOnlyMessage("AnalogEditButtons"));
    // 61: the analog-edit buttons class, as a type only.
    qmlRegisterAnonymousType<QZDeclarativeAnalogEditButtons>(m, 1);
    // 62: IntegerEditButtons, attached only (the class of row 60).
    qmlRegisterUncreatableType<QZDeclarativeAnalogEditButtons>(m, 1, 0, "IntegerEditButtons",
                                                              attachedOnlyMessage("IntegerEditButtons"));
    // 63: ARoundGauge.
    qmlRegisterType<QZDeclarativeARoundGauge>(m, 1, 0, "ARoundGauge");
    // 64: ColorBand.
    qmlRegisterType<QZDeclarativeColorBand>(m, 1, 0, "ColorBand");
    // 65: ABarGauge.
    qmlRegisterType<QZDeclarativeABarGauge>(m, 1, 0, "ABarGauge");
    // 66: ALed.
    qmlRegisterType<QZDeclarativeALed>(m, 1, 0, "ALed");
    // 67: ADisplay.
    qmlRegisterType<QZDeclarativeADisplay>(m, 1, 0, "ADisplay");
    // 68: ACheckBox.
    qmlRegisterType<QZDeclarativeACheckBox>(m, 1, 0, "ACheckBox");
    // 69: Panel.
    qmlRegisterType<QZDeclarativeAPanel>(m, 1, 0, "Panel");
    // 70: SwitchablePanel.
    qmlRegisterType<QZDeclarativeASwitchablePanel>(m, 1, 0, "SwitchablePanel");
    // 71: ARadioBox.
    qmlRegisterType<QZDeclarativeARadioBox>(m, 1, 0, "ARadioBox");
    // 72: RadioGroup.
    qmlRegisterType<QZDeclarativeRadioGroup>(m, 1, 0, "RadioGroup");
    // 73: ASign.
    qmlRegisterType<QZDeclarativeASign>(m, 1, 0, "ASign");
    // 74: AAnalogEdit.
    qmlRegisterType<QZDeclarativeAAnalogEdit>(m, 1, 0, "AAnalogEdit");
    // 75: AIntegerEdit.
    qmlRegisterType<QZDeclarativeAIntegerEdit>(m, 1, 0, "AIntegerEdit");
    // 76: AStringEdit.
    qmlRegisterType<QZDeclarativeAStringEdit>(m, 1, 0, "AStringEdit");
    // 77: AMaskedEdit.
    qmlRegisterType<QZDeclarativeAMaskedEdit>(m, 1, 0, "AMaskedEdit");
    // 78: AAEventManager.
    qmlRegisterType<QZDeclarativeAAEventManager>(m, 1, 0, "AAEventManager");
    // 79: event list model, as a type only.
    qmlRegisterAnonymousType<QZDeclarativeEventListModel>(m, 1);
    // 80: EventModel.
    qmlRegisterType<QZDeclarativeSidEventModel>(m, 1, 0, "EventModel");
    // 81: EventLogModel.
    qmlRegisterType<QZDeclarativeEventLogModel>(m, 1, 0, "EventLogModel");
    // 82: Event.
    qmlRegisterType<QZDeclarativeEventItem>(m, 1, 0, "Event");
    // 83: event manager attached object, as a type only.
    qmlRegisterAnonymousType<QZDeclarativeEventManagerAttached>(m, 1);
    // 84: EventManagerButtons, attached only.
    qmlRegisterUncreatableType<QZDeclarativeEventManagerButtons>(m, 1, 0, "EventManagerButtons",
                                                               attachedOnlyMessage("EventManagerButtons"));

    // "import Zarvel 1.1" exists even where no type of its own is registered yet.
    qmlRegisterModule(m, 1, 1);
}

void QZPlugin::initializeEngine(QQmlEngine *engine, const char *uri)
{
    Q_UNUSED(uri)
    QQmlContext *root = engine->rootContext();
    const QVariant current = root->contextProperty(QStringLiteral("platformStyle"));
    const bool unset = !current.isValid() || current.isNull()
                       || (current.canConvert<QObject *>() && !current.value<QObject *>());
    if (!unset) {
        qCDebug(lcZarvelQml) << "platformStyle set by the host; the plug-in's styles stay unused";
        return;
    }
    root->setContextProperty(QStringLiteral("platformStyle"), QZDeclarativeStyle::instance());
    root->setContextProperty(QStringLiteral("privateStyle"), QZDeclarativeStyleInternal::instance());
}
