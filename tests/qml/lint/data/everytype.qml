// Uses every type the module exports, each attached type through its
// attachment, and the members where type descriptions have gone wrong
// before (second names of one class, number types), so that qmllint checks
// the whole type description against a real use. Linted, not run.
import QtQuick 2.15
import Zarvel 1.1

Application {
    id: root
    width: 320
    height: 240

    property SidVariable anyVariable: station.getFloat("Demo.Temperature")
    property SidNumber anyNumber: station.getInteger("Demo.Runs")
    property SidDocument anyDocument: definition

    SidFile { id: definition; fileName: "demo.xml"; cached: true }

    devices: [
        Device {
            id: station
            name: "Pump station"
            connection: PellexTcp { ip: "127.0.0.1"; port: 20611; updateRate: 200 }
            sid: SidRemote {}
        },
        Device {
            id: pair
            name: "Pair"
            connection: RedundantConnection {}
            sid: definition
        }
    ]

    SidBool { id: aBool }
    SidInteger { id: anInteger }
    SidUInteger { id: anUnsigned }
    SidFloat { id: aFloat }
    SidString { id: aString }
    SidZgTime { id: aTime }
    SidBitVector { id: aBitVector }
    SidFunction { id: aFunction }
    SidMomentaryFunction { id: aMomentaryFunction }
    SidEnumeration { id: anEnumeration }
    SidEvent { id: anEvent }

    Indicator { key: 1; state: aBool.valueReceived; text: "Pump" }
    SimulatorIndicator { key: 1; text: "Pump" }
    IndicatorReceiver { key: 2; state: true; text: "Alarm" }

    KeyFilter { onF2Pressed: stack.clear() }
    KeyFilter.onF1Pressed: helpPage.push()

    PageStack {
        id: stack
        anchors.fill: parent
        pushOnInit: overview

        APage {
            id: overview
            anchors.fill: parent
            resetFocusItem: display

            ADisplay { id: display; format: "%.1f"; sidVariable: station.getFloat("Demo.Temperature") }
            ALed { sidVariable: station.getBoolean("Demo.Alarm"); inverted: true }
            ACheckBox { sidVariable: station.getBoolean("Demo.Pump") }
            RadioGroup {
                ARadioBox { sidVariable: station.getBoolean("Demo.Pump") }
            }
            AButton { id: speedButton; onClicked: helpPage.push() }
            AAdjustButton { sidUpVariable: aBool; sidDownVariable: aBool }
            AMomentaryButton { sidVariable: aBool }
            AToggleButton { sidVariable: aBool }
            APageNvButton { page: helpPage; clearPageStack: true }
            AStateChangeButton { targetItem: root; targetState: "" }
            AAnalogEdit {
                sidVariable: station.getFloat("Demo.Temperature")
                decimalPlaces: 1
                AnalogEditButtons.toggleSpeedAdjustment: speedButton
            }
            AIntegerEdit {
                sidVariable: station.getInteger("Demo.Setpoint")
                IntegerEditButtons.toggleSpeedAdjustment: speedButton
            }
            AStringEdit { sidVariable: aString }
            AMaskedEdit {}
            Label { text: "Label"; scaleText: true }
            ASign {}
            ProgressBar { sidVariable: aFloat; decimalPlaces: 1 }
            ARoundGauge {
                sidVariable: station.getFloat("Demo.Pressure")
                bandRadius: 0.8
                ColorBand { color: "red"; sidVariable: aFloat }
            }
            ABarGauge { sidVariable: aFloat; bandRect: Qt.rect(0, 0, 60, 120) }
            ATrendChart {
                LineTrendSeries { sidVariable: aFloat }
                SplineTrendSeries { sidVariable: aFloat }
            }
            AXYChart {
                LineXYSeries { Point { sidXVariable: aFloat; sidYVariable: aFloat } }
                SplineXYSeries { Point { sidXVariable: aFloat; sidYVariable: aFloat } }
                WorkPoint { Point { sidXVariable: aFloat; sidYVariable: aFloat } }
            }
            SwitchablePanel {
                sidVariable: anInteger
                Panel { value: 1 }
            }
            ListView {
                model: EnumerationModel {
                    Enumeration { name: "Off"; value: 0 }
                }
                DropDownListButtons.moveSelectionUp: speedButton
                DropDownListButtons.moveSelectionDown: speedButton
            }
            AAEventManager {
                model: EventModel {
                    sidVariable: anEvent
                    Event { eventId: 1; description: "Pump failure" }
                }
                EventManagerButtons.acknowledgeEvent: speedButton
            }
            ListView { model: EventLogModel { logFile: "ae_eventlog.csv" } }
            APageContent { resetFocusItem: display }
        }
        APage { id: helpPage }
        DynamicPage { contentSource: "help.qml"; popup: true }
        AScreenSaver { timeout: 60 }
        AConfirmationPage { timeout: 10 }
    }
}
