import QtQuick 2.15
import Simulator 1.0
import "components"

// The configuration window: pick, run and stop a GUI application, choose the
// front panel and its scale, keep saved configurations, read the message log.
Rectangle {
    id: root
    width: 800
    height: 600
    color: "#eef1f4"

    readonly property var running: configurationView.runningApplication
    readonly property var selected: configurationView.selectedApplication

    Column {
        id: left
        x: 16; y: 16
        width: 370
        spacing: 10

        Text { text: "Application"; font.pixelSize: 16; font.bold: true }
        Text {
            objectName: "selectedLabel"
            width: parent.width
            elide: Text.ElideMiddle
            text: root.selected ? root.selected.name + "  (" + root.selected.filePath + ")" : "No application selected"
        }
        Row {
            spacing: 8
            HostButton { objectName: "openButton"; text: "Open ZGUI..."; onClicked: configurationView.selectLocalApplication() }
            HostButton {
                objectName: "runButton"; text: "Run"
                enabled: root.selected !== null
                onClicked: configurationView.runApplication(root.selected)
            }
            HostButton {
                objectName: "stopButton"; text: "Stop"
                enabled: root.running !== null
                onClicked: configurationView.stopApplication()
            }
        }
        Text {
            objectName: "runningLabel"
            text: root.running ? "Running: " + root.running.name : "Nothing running"
            color: "#445"
        }

        Text { text: "Front panel"; font.pixelSize: 16; font.bold: true }
        Row {
            spacing: 6
            Repeater {
                model: applicationView.platforms
                delegate: HostButton {
                    text: modelData
                    color: applicationView.platform === modelData ? "#9cc3e6" : "#e8eef4"
                    onClicked: applicationView.platform = modelData
                }
            }
        }
        Row {
            spacing: 6
            Repeater {
                model: applicationView.panels
                delegate: HostButton {
                    text: modelData
                    color: applicationView.panel === modelData ? "#9cc3e6" : "#e8eef4"
                    onClicked: applicationView.panel = modelData
                }
            }
        }
        Row {
            spacing: 6
            Text { text: "Scale " + applicationView.scale.toFixed(2); anchors.verticalCenter: parent.verticalCenter; width: 80 }
            HostButton { text: "-"; implicitWidth: 36; onClicked: applicationView.scale = Math.max(0.5, applicationView.scale - 0.25) }
            HostButton {
                text: "+"; implicitWidth: 36
                onClicked: applicationView.scale = Math.min(applicationView.maxScale, applicationView.scale + 0.25)
            }
            HostButton { text: "Apply"; onClicked: applicationView.applyChanges() }
        }
        Image {
            source: applicationView.panelPreview
            height: 60
            fillMode: Image.PreserveAspectFit
        }
    }

    // Known controls and the applications stored on the one picked.
    Column {
        x: 410; y: 290
        width: root.width - 426
        spacing: 6
        property var control: null
        id: controls
        Text { text: "Controls"; font.pixelSize: 16; font.bold: true }
        Row {
            spacing: 6
            Rectangle {
                width: 160; height: 28; border.color: "#8a9aaa"
                TextInput {
                    id: controlAddress
                    objectName: "controlAddress"
                    anchors.fill: parent; anchors.margins: 5
                    font.pixelSize: 13
                    selectByMouse: true
                }
            }
            HostButton {
                objectName: "addControlButton"; text: "Add"
                onClicked: configurationView.controlManager.addControl(controlAddress.text)
            }
        }
        ListView {
            id: controlList
            objectName: "controlList"
            width: parent.width
            height: 28 * Math.min(count, 2)
            clip: true
            model: configurationView.controlManager
            delegate: Rectangle {
                width: controlList.width; height: 28
                property var control: configurationView.controlManager.control(index)
                color: controls.control === control ? "#cfe0f0" : (index % 2 ? "#e4e8ec" : "#f6f8fa")
                Text {
                    x: 6; anchors.verticalCenter: parent.verticalCenter
                    text: model.display + (control && control.connected ? "  (connected)" : "")
                }
                MouseArea { anchors.fill: parent; onClicked: controls.control = parent.control }
                HostButton {
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 70; implicitHeight: 24
                    text: "Connect"
                    onClicked: { controls.control = parent.control; parent.control.connect() }
                }
            }
        }
        ListView {
            id: applicationList
            objectName: "remoteApplicationList"
            width: parent.width
            height: 24 * Math.min(count, 3)
            clip: true
            model: controls.control
            delegate: Text {
                width: applicationList.width; height: 24
                text: "  " + model.display
                color: "#1a2530"
                MouseArea {
                    anchors.fill: parent
                    onClicked: configurationView.selectApplication(controls.control.application(index))
                }
            }
        }
    }

    Column {
        x: 410; y: 16
        width: root.width - 426
        spacing: 8
        Text { text: "Saved configurations"; font.pixelSize: 16; font.bold: true }
        Row {
            spacing: 6
            Rectangle {
                width: 160; height: 28; border.color: "#8a9aaa"
                TextInput {
                    id: configName
                    objectName: "configurationName"
                    anchors.fill: parent; anchors.margins: 5
                    font.pixelSize: 13
                    selectByMouse: true
                }
            }
            HostButton {
                objectName: "saveButton"; text: "Save"
                onClicked: configurationView.settingsManager.addSetting(configName.text)
            }
        }
        ListView {
            id: configurations
            objectName: "configurationList"
            width: parent.width
            height: 160
            clip: true
            model: configurationView.settingsManager
            delegate: Rectangle {
                width: configurations.width
                height: 40
                color: index % 2 ? "#e4e8ec" : "#f6f8fa"
                Column {
                    x: 6; y: 3
                    width: parent.width - 140
                    Text { text: model.display; font.bold: true; elide: Text.ElideRight; width: parent.width }
                    Text { text: model.whatsThis; font.pixelSize: 11; elide: Text.ElideMiddle; width: parent.width }
                }
                Row {
                    anchors.right: parent.right; anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    HostButton { text: "Load"; implicitWidth: 60; onClicked: configurationView.settingsManager.loadSetting(index) }
                    HostButton { text: "Delete"; implicitWidth: 60; onClicked: configurationView.settingsManager.removeSetting(index) }
                }
            }
        }
    }

    Rectangle {
        x: 16
        y: root.height - height - 16
        width: root.width - 32
        height: 200
        color: "white"
        border.color: "#8a9aaa"
        Text { x: 6; y: 4; text: "Messages"; font.bold: true }
        Rectangle {
            objectName: "progress"
            visible: configurationView.messageLog.progress >= 0
            x: parent.width - 206; y: 6; width: 200; height: 10
            color: "#dde"
            Rectangle {
                height: parent.height
                width: parent.width * Math.min(1, Math.max(0, configurationView.messageLog.progress / 1000))
                color: "#2f8fd8"
            }
        }
        ListView {
            id: log
            objectName: "messageLogView"
            x: 6; y: 24
            width: parent.width - 12
            height: parent.height - 30
            clip: true
            model: configurationView.messageLog
            delegate: Text { width: log.width; text: model.display; font.family: "monospace"; font.pixelSize: 11; elide: Text.ElideRight }
            onCountChanged: positionViewAtEnd()
        }
    }
}
