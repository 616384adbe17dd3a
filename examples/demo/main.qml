// Demo GUI application: a pump station on the simulated control.
//
// Page "Overview": live values, the alarm LED, the pump switch (a write) and
// the temperature setpoint (an editor); page "Gauge": the pressure on a round
// gauge with colour bands and the relief valve's locked setting; page
// "Events": the control's active events. The soft keys on the left of the
// display press the page keys; the arrow keys move the focus (drawn as a
// yellow frame), Enter does what the focused control's label says. The pump
// is switched on once when the first values arrive.
//
// The widgets of module Zarvel bind to the control and draw nothing
// themselves: every rectangle and text here is plain QML reading the widgets'
// properties. A value the control did not deliver (not yet answered, no
// control, a name the definition lacks, a read error) shows as "---" with a
// red "!" marker, a security lock as "---" with "LOCK"; the line at the
// bottom of every page says why. The gauge page's relief setting needs a
// higher security level than the demo has (it does not log in), so it always
// shows the lock. Without a connection every variable reads as locked (there
// is no security level at all) and holds no value: the demo tells that apart
// through the device's `connected` and shows "---" with the red "!", "No
// connection" (or the device's error) at the bottom of every page and a red
// live dot, never "LOCK" (a login would not help), and the event list shows
// "---" instead of "No active events". When the control cannot be reached at
// the start the definition cannot be downloaded, and a `SidRemote` device does
// not try again: the bottom line then says "Failed to get interface
// definition. Restart GUI application", in full.
//
// The inline components get the layout and the palette from the root through
// their `ui` property (`ui: demo`).
import QtQuick 2.15
import Zarvel 1.1

Rectangle {
    id: demo
    // The panel window sizes the root to its display; this size serves tools
    // that show the file on its own.
    width: 320
    height: 240
    color: "#0d1b2a"

    // True once live values have arrived and changed: used by the demo's
    // automated checks.
    property bool liveReady: temperatureChanges >= 2
    // Values flow now: the live dot is green only while this holds.
    readonly property bool live: liveReady && dev.connected && !noValue(temperature)
    property int temperatureChanges: 0
    // Live values and the pump switched on by the demo's own write, which the
    // control has answered.
    property bool demoSettled: liveReady && pump.checked && !pump.error && !pump.writeInProgress
    // No control, and the device's error says why: used by the demo's
    // automated checks as well.
    readonly property bool noControlShown: !dev.connected && dev.errorCode !== 0 && status.text !== ""

    // The layout follows the display. The soft keys split the display's height
    // into rows (five on the portrait Quillon, four on the Tamber panels) and
    // press a point 12 pixels inside its left or right edge: the page keys
    // fill the rows of the left column, and nothing that takes a press lies
    // under the right-hand soft keys.
    readonly property int softKeyRows: height > width ? 5 : 4
    readonly property real keyRowHeight: height / softKeyRows
    readonly property int keyColumnWidth: 56
    readonly property int contentLeft: keyColumnWidth + 6
    readonly property int contentRight: width - 24
    readonly property int contentWidth: contentRight - contentLeft
    // Narrow displays put each label above its value.
    readonly property bool narrow: contentWidth < 200
    readonly property int titleHeight: 30
    // Two lines of the status text: a device error is a sentence.
    readonly property int statusHeight: 28
    readonly property real rowHeight: (height - titleHeight - statusHeight) / 5

    readonly property color focusColor: "#ffcc00"
    readonly property color labelColor: "#9fb4c8"
    readonly property color errorColor: "#e5484d"
    readonly property color lockColor: "#d08700"

    // A widget shows its value only once the control has sent one: until the
    // first answer the variable holds its initial value, which must not pass
    // for a reading.
    function received(widget) {
        return widget.sidVariable !== null && widget.sidVariable.valueReceived
    }
    // As wide as any value of an integer variable's type: its digits as
    // zeros (digits are equally wide), after a sign where it can have one.
    function widestInteger(variable) {
        if (!variable)
            return ""
        const bits = 8 * variable.size
        const largest = variable.isSigned ? Math.pow(2, bits - 1) : Math.pow(2, bits) - 1
        return (variable.isSigned ? "-" : "") + "0".repeat(String(largest).length)
    }
    // "---" in place of the value: an error, a security lock or no value yet.
    function noValue(widget) {
        return widget.error || widget.securityLock || !received(widget)
    }
    // The red marker: an error, or no value where no lock explains it.
    function failed(widget) {
        return widget.error || (!locked(widget) && !received(widget))
    }
    // The amber LOCK: a lock a login lifts, which needs a connection.
    function locked(widget) {
        return dev.connected && widget.securityLock
    }
    // The line at the bottom of a page: the device's error, no connection,
    // else the first of the page's widgets ([label, widget] pairs) that has an
    // error message (an unknown name, a refused write, ...).
    function statusText(widgets) {
        if (dev.errorMessage !== "")
            return dev.errorMessage
        if (!dev.connected)
            return "No connection"
        for (const [label, widget] of widgets) {
            if (widget.error && widget.errorMessage !== "")
                return label + ": " + widget.errorMessage
        }
        return ""
    }

    Device {
        id: dev
        name: "Pump station"
        connection: PellexTcp {
            ip: "127.0.0.1"
            port: 20611
            updateRate: 100
            requestTimeout: 3000
        }
        sid: SidRemote {}
    }

    // A row of the overview: the label on the left (above the value on narrow
    // displays); the row's widget places itself at valueY on the right.
    component ValueRow: Item {
        id: row
        required property var ui
        property string label
        property int index
        readonly property real valueHeight: 24
        readonly property real valueY: ui.narrow ? height - valueHeight - 2 : (height - valueHeight) / 2
        x: ui.contentLeft
        y: ui.titleHeight + index * ui.rowHeight
        width: ui.contentWidth
        height: ui.rowHeight
        Text {
            y: row.ui.narrow ? 2 : (row.height - height) / 2
            text: row.label
            color: row.ui.labelColor
            font.pixelSize: 13
        }
    }

    // What a widget shows instead of a value: "LOCK" for a security lock, else
    // "!" for an error (no control, unknown name, read or write error) or a
    // value not received yet.
    component Marker: Rectangle {
        id: marker
        required property var ui
        property bool failed
        property bool locked
        visible: failed || locked
        width: markerText.implicitWidth + 8
        height: 16
        radius: 3
        color: failed ? ui.errorColor : ui.lockColor
        Text {
            id: markerText
            anchors.centerIn: parent
            text: marker.failed ? "!" : "LOCK"
            color: "white"
            font.pixelSize: 10
            font.bold: true
        }
    }

    // A page key in row `row` of the left column, where soft key `row` presses.
    component PageKey: APageNvButton {
        id: key
        required property var ui
        property string label
        property int row
        x: 0
        y: row * ui.keyRowHeight
        width: ui.keyColumnWidth
        height: ui.keyRowHeight
        Rectangle {
            anchors.fill: parent
            anchors.margins: 6
            radius: 4
            color: key.press ? "#2f8fd8" : "#1f3a5a"
            border.width: key.activeFocus ? 2 : 0
            border.color: key.ui.focusColor
            Text {
                anchors.centerIn: parent
                text: key.label
                color: "white"
                font.pixelSize: 11
            }
        }
    }

    // Why values are missing, at the bottom of each page. A long message takes
    // two lines in a smaller font rather than losing its end.
    component StatusLine: Text {
        required property var ui
        x: ui.contentLeft
        y: ui.height - ui.statusHeight + 2
        width: ui.contentWidth
        height: ui.statusHeight - 4
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        fontSizeMode: Text.Fit
        font.pixelSize: 11
        minimumPixelSize: 7
        elide: Text.ElideRight
        color: ui.errorColor
    }

    component PageTitle: Text {
        required property var ui
        x: ui.contentLeft
        y: 6
        color: "#e0e8f0"
        font.pixelSize: 18
        font.bold: true
    }

    PageStack {
        id: stack
        anchors.fill: parent
        pushOnInit: overview

        APage {
            id: overview
            objectName: "overview"
            anchors.fill: parent
            resetFocusItem: pump

            PageTitle { ui: demo; text: "Pump station" }

            PageKey {

                ui: demo
                id: gaugeKey
                objectName: "gaugeKey"
                row: 0
                label: "Gauge"
                page: gaugePage
                KeyNavigation.down: eventsKey
                KeyNavigation.right: eventsKey
            }
            PageKey {
                ui: demo
                id: eventsKey
                objectName: "eventsKey"
                row: 1
                label: "Events"
                page: eventPage
                KeyNavigation.up: gaugeKey
                KeyNavigation.left: gaugeKey
                KeyNavigation.down: pump
                KeyNavigation.right: pump
            }

            ValueRow {

                ui: demo
                id: temperatureRow
                index: 0
                label: "Temperature"
                ADisplay {
                    id: temperature
                    objectName: "temperature"
                    anchors.right: parent.right
                    y: temperatureRow.valueY
                    width: temperatureValue.implicitWidth
                    height: temperatureRow.valueHeight
                    format: "%.1f"
                    sidVariable: dev.getFloat("Demo.Temperature")
                    onTextChanged: if (!error && text !== "") demo.temperatureChanges++
                    Text {
                        id: temperatureValue
                        objectName: "temperatureValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: demo.noValue(temperature) ? "---" : temperature.text + " \u00b0C"
                        color: "white"
                        font.pixelSize: 18
                    }
                }
                Marker {
                    ui: demo
                    objectName: "temperatureMarker"
                    anchors.right: temperature.left
                    anchors.rightMargin: 6
                    y: temperatureRow.valueY + 4
                    failed: demo.failed(temperature)
                    locked: demo.locked(temperature)
                }
            }

            ValueRow {

                ui: demo
                id: runsRow
                index: 1
                label: "Runs"
                ADisplay {
                    id: runs
                    objectName: "runs"
                    anchors.right: parent.right
                    y: runsRow.valueY
                    width: runsValue.implicitWidth
                    height: runsRow.valueHeight
                    sidVariable: dev.getInteger("Demo.Runs")
                    Text {
                        id: runsValue
                        objectName: "runsValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: demo.noValue(runs) ? "---" : runs.text
                        color: "white"
                        font.pixelSize: 18
                    }
                }
                Marker {
                    ui: demo
                    anchors.right: runs.left
                    anchors.rightMargin: 6
                    y: runsRow.valueY + 4
                    failed: demo.failed(runs)
                    locked: demo.locked(runs)
                }
            }

            ValueRow {

                ui: demo
                id: alarmRow
                index: 2
                label: "Alarm"
                ALed {
                    id: alarm
                    objectName: "alarm"
                    anchors.right: parent.right
                    y: alarmRow.valueY
                    width: 24
                    height: 24
                    sidVariable: dev.getBoolean("Demo.Alarm")
                    // An unknown state is a grey ring, neither on nor off.
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        color: demo.noValue(alarm) ? "transparent" : (alarm.on ? "#ff3030" : "#401010")
                        border.color: demo.noValue(alarm) ? "#606a75" : "#aaa"
                        border.width: 2
                    }
                }
                Marker {
                    ui: demo
                    anchors.right: alarm.left
                    anchors.rightMargin: 6
                    y: alarmRow.valueY + 4
                    failed: demo.failed(alarm)
                    locked: demo.locked(alarm)
                }
            }

            ValueRow {

                ui: demo
                id: pumpRow
                index: 3
                label: "Pump"
                ACheckBox {
                    id: pump
                    objectName: "pump"
                    anchors.right: parent.right
                    y: pumpRow.valueY
                    width: 50
                    height: 24
                    sidVariable: dev.getBoolean("Demo.Pump")
                    KeyNavigation.up: eventsKey
                    KeyNavigation.left: eventsKey
                    KeyNavigation.down: setpoint
                    KeyNavigation.right: setpoint
                    // Focus frame.
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: -4
                        radius: 16
                        color: "transparent"
                        border.width: 2
                        border.color: demo.focusColor
                        visible: pump.activeFocus
                    }
                    // The switch: its knob shows the control's state; without
                    // one (error, lock, not received yet) the knob is hidden.
                    Rectangle {
                        anchors.fill: parent
                        radius: 12
                        opacity: pump.writeInProgress ? 0.6 : 1
                        color: demo.noValue(pump) ? "#2a333d" : (pump.checked ? "#2f9e44" : "#444c56")
                        Rectangle {
                            visible: !demo.noValue(pump)
                            width: 20
                            height: 20
                            radius: 10
                            y: 2
                            x: pump.checked ? parent.width - 22 : 2
                            color: "white"
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: pump.clicked()
                    }
                }
                Marker {
                    ui: demo
                    anchors.right: pump.left
                    anchors.rightMargin: 8
                    y: pumpRow.valueY + 4
                    failed: demo.failed(pump)
                    locked: demo.locked(pump)
                }
            }

            ValueRow {

                ui: demo
                id: setpointRow
                index: 4
                label: "Setpoint"
                // The editor's field, its focus frame and, while the control
                // gives no value, "---" in place of the editor's text.
                Rectangle {
                    x: setpoint.x - 4
                    y: setpoint.y
                    width: setpoint.width + 4
                    height: setpoint.height
                    radius: 3
                    color: setpoint.editMode ? "#1f3a5a" : "#13263a"
                    border.width: setpoint.activeFocus || setpoint.editMode ? 2 : 1
                    border.color: setpoint.activeFocus || setpoint.editMode ? demo.focusColor : "#2c4660"
                }
                // The editor is as wide as the widest value the setpoint's
                // type holds, with its sign and unit ("-2147483648 degC" for
                // a signed 32-bit one: the control's values are not held to
                // the limits), so no value is ever cut. It has the rows' 16 px
                // where the row has room for that beside the label and a LOCK
                // marker, else a font just small enough.
                TextMetrics {
                    id: setpointWidest
                    font.pixelSize: 16
                    text: demo.widestInteger(setpoint.sidVariable) + " "
                          + (setpoint.sidVariable ? setpoint.sidVariable.unit : "")
                }
                TextMetrics {
                    id: setpointLabel
                    font.pixelSize: 13
                    text: setpointRow.label
                }
                TextMetrics {
                    id: setpointLock
                    font.pixelSize: 10
                    font.bold: true
                    text: "LOCK"
                }
                // Beside the label (on wide displays) and the marker with its
                // gap; the editor's own 12 px and its frame's 4 px aside.
                readonly property real setpointTextRoom: width - (ui.narrow ? 0 : setpointLabel.advanceWidth + 8)
                                                         - (setpointLock.advanceWidth + 8) - 8 - 16
                TextMetrics {
                    id: setpointRoom
                    font: setpoint.font
                    text: setpointWidest.text
                }
                AIntegerEdit {
                    id: setpoint
                    objectName: "setpoint"
                    anchors.right: parent.right
                    y: setpointRow.valueY
                    width: Math.ceil(setpointRoom.advanceWidth) + 12
                    height: setpointRow.valueHeight
                    rightMargin: 4
                    horizontalAlignment: Text.AlignRight
                    fontColor: demo.noValue(setpoint) && !setpoint.editMode ? "transparent" : "white"
                    font.pixelSize: setpointWidest.advanceWidth > setpointRow.setpointTextRoom
                                    ? Math.max(8, Math.floor(16 * setpointRow.setpointTextRoom / setpointWidest.advanceWidth))
                                    : 16
                    sidVariable: dev.getInteger("Demo.Setpoint")
                    KeyNavigation.up: pump
                    KeyNavigation.left: pump
                }
                Text {
                    objectName: "setpointNoValue"
                    anchors.right: setpoint.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: setpoint.verticalCenter
                    visible: demo.noValue(setpoint) && !setpoint.editMode
                    text: "---"
                    color: "white"
                    font.pixelSize: 16
                }
                Marker {
                    ui: demo
                    objectName: "setpointMarker"
                    anchors.right: setpoint.left
                    anchors.rightMargin: 8
                    y: setpointRow.valueY + 4
                    failed: demo.failed(setpoint)
                    locked: demo.locked(setpoint)
                }
            }

            StatusLine {
                ui: demo
                id: status
                objectName: "status"
                text: demo.statusText([["Temperature", temperature], ["Runs", runs], ["Alarm", alarm],
                                       ["Pump", pump], ["Setpoint", setpoint]])
            }
        }

        APage {
            id: gaugePage
            objectName: "gaugePage"
            anchors.fill: parent
            resetFocusItem: gaugeBack

            PageTitle { ui: demo; text: "Pressure" }
            PageKey {
                ui: demo
                id: gaugeBack
                row: 0
                label: "Back"
                page: overview
                clearPageStack: true
            }

            // The gauge paints its bands, ticks and scale numbers; the needle
            // and the value are QML. The half circle lies in the upper half of
            // the gauge's band square.
            ARoundGauge {
                id: gauge
                objectName: "gauge"
                // Nothing on this page takes a press, so the gauge may reach
                // under the right-hand soft keys.
                readonly property real areaWidth: demo.width - demo.contentLeft - 8
                readonly property real areaHeight: demo.height - demo.titleHeight - demo.statusHeight + 2
                                                   - relief.height
                // The drawn part: the scale numbers from 0.08 of the side down
                // to the centre, then the value below it.
                readonly property real side: Math.min(areaWidth, (areaHeight - 40) / 0.42)
                x: demo.contentLeft + (areaWidth - side) / 2
                y: demo.titleHeight + (areaHeight - side * 0.42 - 40) / 2 - side * 0.08
                width: side
                height: side
                bandRadius: 0.6
                bandWidth: 0.18
                scaleFontColor: "white"
                units: "bar"
                sidVariable: dev.getFloat("Demo.Pressure")
                sidMinVariable: dev.getFloat("Demo.PressureMin")
                sidMaxVariable: dev.getFloat("Demo.PressureMax")
                // Each band's variable is its lower limit; the first band
                // reaches up to the maximum.
                ColorBand { color: "#e5484d"; sidVariable: dev.getFloat("Demo.PressureHigh") }
                ColorBand { color: "#f5a524"; sidVariable: dev.getFloat("Demo.PressureWarn") }
                ColorBand { color: "#2f9e44"; sidVariable: dev.getFloat("Demo.PressureMin") }
            }
            Rectangle {
                id: needle
                objectName: "needle"
                // The band square is centred in the gauge, bandRadius times its
                // shorter side wide.
                readonly property real centreX: gauge.x + gauge.width / 2
                readonly property real centreY: gauge.y + gauge.height / 2
                readonly property real scaleRadius: Math.min(gauge.width, gauge.height) * gauge.bandRadius / 2
                visible: !demo.noValue(gauge)
                x: centreX
                y: centreY - height / 2
                width: scaleRadius * (1 - gauge.bandWidth) - 2
                height: 3
                radius: 1
                color: "#ffcc00"
                antialiasing: true
                // angle is 0 at the minimum (pointing left), 180 at the maximum.
                transformOrigin: Item.Left
                rotation: gauge.angle - 180
            }
            Rectangle {
                x: needle.centreX - 5
                y: needle.centreY - 5
                width: 10
                height: 10
                radius: 5
                color: needle.visible ? "#ffcc00" : "#606a75"
            }
            ADisplay {
                id: pressure
                objectName: "pressure"
                anchors.horizontalCenter: gauge.horizontalCenter
                y: needle.centreY + 10
                width: pressureValue.implicitWidth
                height: 24
                format: "%.1f"
                sidVariable: dev.getFloat("Demo.Pressure")
                Text {
                    id: pressureValue
                    objectName: "pressureValue"
                    anchors.centerIn: parent
                    text: demo.noValue(pressure) ? "---" : pressure.text + " " + gauge.units
                    color: "white"
                    font.pixelSize: 18
                }
            }
            Marker {
                ui: demo
                anchors.right: pressure.left
                anchors.rightMargin: 6
                anchors.verticalCenter: pressure.verticalCenter
                failed: demo.failed(gauge) || demo.failed(pressure) || gauge.gaugeErrorActive
                locked: demo.locked(gauge)
            }

            // A setting that needs more rights than the demo has: it shows
            // the security lock, never a value.
            Item {
                id: relief
                x: demo.contentLeft
                y: demo.height - demo.statusHeight - height
                width: demo.contentWidth
                height: 24
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Relief valve"
                    color: demo.labelColor
                    font.pixelSize: 13
                }
                ADisplay {
                    id: reliefSetting
                    objectName: "reliefSetting"
                    anchors.right: parent.right
                    width: reliefValue.implicitWidth
                    height: parent.height
                    format: "%.1f"
                    sidVariable: dev.getFloat("Demo.ReliefSetting")
                    Text {
                        id: reliefValue
                        objectName: "reliefValue"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: demo.noValue(reliefSetting) ? "---" : reliefSetting.text + " bar"
                        color: "white"
                        font.pixelSize: 16
                    }
                }
                Marker {
                    ui: demo
                    objectName: "reliefMarker"
                    anchors.right: reliefSetting.left
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    failed: demo.failed(reliefSetting)
                    locked: demo.locked(reliefSetting)
                }
            }

            StatusLine {
                ui: demo
                objectName: "gaugeStatus"
                text: demo.statusText([["Pressure", gauge], ["Pressure", pressure], ["Relief valve", reliefSetting]])
            }
        }

        APage {
            id: eventPage
            objectName: "eventPage"
            anchors.fill: parent
            resetFocusItem: eventsBack

            PageTitle { ui: demo; text: "Events" }
            PageKey {
                ui: demo
                id: eventsBack
                row: 0
                label: "Back"
                page: overview
                clearPageStack: true
            }
            // The manager makes its model active while it is shown: the list
            // follows the control's event list only while this page is up.
            AAEventManager {
                id: eventManager
                x: demo.contentLeft
                y: demo.titleHeight + 4
                width: demo.width - demo.contentLeft - 8
                height: demo.height - demo.titleHeight - demo.statusHeight - 8
                EventModel {
                    objectName: "events"
                    sidVariable: dev.getEvent("Demo.Events")
                }
                ListView {
                    id: eventList
                    objectName: "eventList"
                    anchors.fill: parent
                    clip: true
                    model: eventManager.model
                    // For the rows, which see the list through their
                    // ListView.view and nothing outside it.
                    readonly property color labelColor: demo.labelColor
                    delegate: Rectangle {
                        id: eventRow
                        required property int index
                        required property string description
                        required property var eventId
                        required property var eventTime
                        // The list, untyped: its own labelColor is not part
                        // of ListView's type.
                        readonly property var list: ListView.view
                        width: eventRow.ListView.view.width
                        height: 34
                        color: index % 2 ? "#13263a" : "#1a3048"
                        Rectangle {
                            x: 6
                            width: 4
                            height: parent.height - 8
                            anchors.verticalCenter: parent.verticalCenter
                            color: "#ffcc00"
                        }
                        Text {
                            x: 16
                            y: 2
                            width: eventRow.width - 20
                            elide: Text.ElideRight
                            text: eventRow.description
                            color: "white"
                            font.pixelSize: 13
                        }
                        Text {
                            x: 16
                            y: 19
                            width: eventRow.width - 20
                            elide: Text.ElideRight
                            text: "#" + eventRow.eventId + "  " + eventRow.eventTime
                            color: eventRow.list.labelColor
                            font.pixelSize: 10
                        }
                    }
                }
                // "No active events" only from a control that sent its list;
                // without one (no connection, an error, a lock) the list is
                // simply unknown.
                Text {
                    objectName: "eventsEmpty"
                    anchors.centerIn: parent
                    visible: eventList.count === 0
                    text: eventManager.model && dev.connected && !eventManager.error
                          && !eventManager.securityLock ? "No active events" : "---"
                    color: demo.labelColor
                    font.pixelSize: 13
                }
            }

            StatusLine {
                ui: demo
                objectName: "eventsStatus"
                text: demo.statusText([["Events", eventManager]])
            }
        }
    }

    // Live indicator in the corner: grey until values flow, green while they
    // do, red without a connection once values had flowed or once the device
    // has an error (the definition could not be downloaded, the link broke).
    Rectangle {
        objectName: "liveIndicator"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4
        width: 14
        height: 14
        radius: 7
        color: demo.live ? "#30d050"
                         : (!dev.connected && (demo.liveReady || dev.errorCode !== 0) ? demo.errorColor : "#606060")
    }

    // The demo switches the pump on once, as soon as values flow.
    property bool pumpStarted: false
    onLiveReadyChanged: {
        if (liveReady && !pumpStarted && !pump.checked) {
            pumpStarted = true
            pump.clicked()
        }
    }
}
