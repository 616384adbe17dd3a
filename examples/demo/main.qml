// Demo GUI application: a pump station on the simulated control.
// Page "Overview": live values, the alarm LED, the pump switch (a write) and
// the temperature setpoint (an editor: focus it, Enter, type digits, Enter);
// page "Pressure": a round gauge; page "Events": the control's active events.
// The soft keys beside the display change pages; the pump is switched on once
// when the first values arrive.
import QtQuick 2.15
import Zarvel 1.0

Rectangle {
    id: demo
    color: "#0d1b2a"

    // True once live values have arrived and changed: used by the demo's
    // automated checks (the display's indicator turns green as well).
    property bool liveReady: temperatureChanges >= 2
    property int temperatureChanges: 0
    // Live values and the pump switched on by the demo's own write.
    property bool demoSettled: liveReady && pump.checked && !pump.error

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

    PageStack {
        id: stack
        anchors.fill: parent
        pushOnInit: overview

        APage {
            id: overview
            anchors.fill: parent

            Text { x: 70; y: 8; text: "Pump station"; color: "#e0e8f0"; font.pixelSize: 18; font.bold: true }

            Text { x: 70; y: 46; text: "Temperature"; color: "#9fb4c8"; font.pixelSize: 13 }
            ADisplay {
                id: temperature
                objectName: "temperature"
                x: demo.width - 110; y: 40; width: 90; height: 26
                format: "%.1f"
                sidVariable: dev.getFloat("Demo.Temperature")
                onTextChanged: if (!error && text !== "") demo.temperatureChanges++
                Text { anchors.right: parent.right; text: temperature.text + " \u00b0C"; color: "white"; font.pixelSize: 18 }
            }

            Text { x: 70; y: 80; text: "Runs"; color: "#9fb4c8"; font.pixelSize: 13 }
            ADisplay {
                id: runs
                x: demo.width - 110; y: 74; width: 90; height: 26
                sidVariable: dev.getInteger("Demo.Runs")
                Text { anchors.right: parent.right; text: runs.text; color: "white"; font.pixelSize: 18 }
            }

            Text { x: 70; y: 118; text: "Alarm"; color: "#9fb4c8"; font.pixelSize: 13 }
            ALed {
                id: alarm
                x: demo.width - 44; y: 112; width: 24; height: 24
                sidVariable: dev.getBoolean("Demo.Alarm")
                Rectangle { anchors.fill: parent; radius: width / 2; color: alarm.error ? "#555" : (alarm.on ? "#ff3030" : "#401010"); border.color: "#aaa" }
            }

            Text { x: 70; y: 156; text: "Pump"; color: "#9fb4c8"; font.pixelSize: 13 }
            ACheckBox {
                id: pump
                objectName: "pump"
                x: demo.width - 74; y: 148; width: 54; height: 28
                sidVariable: dev.getBoolean("Demo.Pump")
                Rectangle {
                    anchors.fill: parent; radius: 14
                    color: pump.checked ? "#2f9e44" : "#444c56"
                    Rectangle { width: 24; height: 24; radius: 12; y: 2; x: pump.checked ? parent.width - 26 : 2; color: "white" }
                }
                MouseArea { anchors.fill: parent; onClicked: pump.clicked() }
            }

            Text { x: 70; y: 194; text: "Setpoint"; color: "#9fb4c8"; font.pixelSize: 13 }
            Rectangle {
                x: setpoint.x - 4; y: setpoint.y; width: setpoint.width + 4; height: setpoint.height
                radius: 3
                color: setpoint.editMode ? "#1f3a5a" : "#13263a"
                border.color: setpoint.error ? "#ff3030" : (setpoint.activeFocus ? "#2f8fd8" : "#2c4660")
            }
            AIntegerEdit {
                id: setpoint
                objectName: "setpoint"
                x: demo.width - 110; y: 188; width: 90; height: 26
                rightMargin: 4
                horizontalAlignment: Text.AlignRight
                fontColor: "white"
                font.pixelSize: 16
                sidVariable: dev.getInteger("Demo.Setpoint")
            }

            // Soft key 0 (top left) shows the pressure page.
            APageNvButton {
                x: 0; y: 0; width: 60; height: 60
                page: pressure
                Rectangle { anchors.fill: parent; anchors.margins: 6; radius: 4; color: "#1f3a5a"
                    Text { anchors.centerIn: parent; text: "Press."; color: "white"; font.pixelSize: 11 } }
            }
            // Soft key 1 shows the event page.
            APageNvButton {
                x: 0; y: 60; width: 60; height: 60
                page: eventPage
                Rectangle { anchors.fill: parent; anchors.margins: 6; radius: 4; color: "#1f3a5a"
                    Text { anchors.centerIn: parent; text: "Events"; color: "white"; font.pixelSize: 11 } }
            }
        }

        APage {
            id: eventPage
            anchors.fill: parent

            Text { x: 70; y: 8; text: "Events"; color: "#e0e8f0"; font.pixelSize: 18; font.bold: true }
            // The manager makes its model active while it is shown: the list
            // follows the control's event list only while this page is up.
            AAEventManager {
                id: eventManager
                x: 70; y: 38; width: demo.width - 80; height: demo.height - 66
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
                    delegate: Rectangle {
                        id: row
                        // The row's index and the event model's roles it shows.
                        required property int index
                        required property string description
                        required property var eventId
                        required property var eventTime
                        width: ListView.view.width; height: 34
                        color: index % 2 ? "#13263a" : "#1a3048"
                        Rectangle { x: 6; width: 4; height: parent.height - 8; anchors.verticalCenter: parent.verticalCenter; color: "#ffcc00" }
                        Text { x: 16; y: 2; text: row.description; color: "white"; font.pixelSize: 13 }
                        Text { x: 16; y: 18; text: "#" + row.eventId + "  " + row.eventTime; color: "#9fb4c8"; font.pixelSize: 10 }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    visible: eventList.count === 0
                    text: "No active events"; color: "#9fb4c8"; font.pixelSize: 13
                }
            }

            // Soft key 0 goes back.
            APageNvButton {
                x: 0; y: 0; width: 60; height: 60
                page: overview
                clearPageStack: true
                Rectangle { anchors.fill: parent; anchors.margins: 6; radius: 4; color: "#1f3a5a"
                    Text { anchors.centerIn: parent; text: "Back"; color: "white"; font.pixelSize: 11 } }
            }
        }

        APage {
            id: pressure
            anchors.fill: parent

            Text { x: 70; y: 8; text: "Pressure"; color: "#e0e8f0"; font.pixelSize: 18; font.bold: true }
            ARoundGauge {
                id: gauge
                objectName: "gauge"
                x: (demo.width - 180) / 2 + 20; y: 36; width: 180; height: 180
                bandRadius: 0.6
                scaleFontColor: "white"
                units: "bar"
                sidVariable: dev.getFloat("Demo.Pressure")
                sidMinVariable: dev.getFloat("Demo.PressureMin")
                sidMaxVariable: dev.getFloat("Demo.PressureMax")
            }
            Rectangle {
                x: gauge.x + gauge.width / 2; y: gauge.y + gauge.height / 2 - 1
                width: 60; height: 3; color: "#ffcc00"
                transformOrigin: Item.Left; rotation: gauge.angle - 180
            }

            // Soft key 0 goes back.
            APageNvButton {
                x: 0; y: 0; width: 60; height: 60
                page: overview
                clearPageStack: true
                Rectangle { anchors.fill: parent; anchors.margins: 6; radius: 4; color: "#1f3a5a"
                    Text { anchors.centerIn: parent; text: "Back"; color: "white"; font.pixelSize: 11 } }
            }
        }
    }

    // Live indicator in the corner: grey until values flow, then green.
    Rectangle {
        objectName: "liveIndicator"
        anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 6
        width: 16; height: 16; radius: 8
        color: demo.liveReady ? "#30d050" : "#606060"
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
