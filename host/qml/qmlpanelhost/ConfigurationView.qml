import QtQuick 2.15
import Simulator 1.0
import "components"

// The configuration window. Left: where the GUI application comes from, a
// local GUI definition file (mode Local) or a known control (mode Remote),
// with the controls, their connection and their applications. Right: the
// application picked and the one running, the front panel's settings and the
// saved configurations. Below: the message log with the progress of the work
// under way. Everything fits the window's smallest size, 800 x 600; the lists
// scroll.
Rectangle {
    id: root
    width: 800
    height: 600
    color: "#eef1f4"

    // The window this file shows in, set when the window loads it.
    required property ConfigurationView configurationView
    // The front panel's view settings (platform, panel, scale, grid, sound).
    readonly property ViewProperties applicationView: root.configurationView.viewManager
    readonly property int margin: 12
    readonly property var running: root.configurationView.runningApplication
    readonly property var selected: root.configurationView.selectedApplication
    readonly property bool remoteMode: root.configurationView.mode === ConfigurationView.Remote
    // The control whose details and applications are shown.
    property var currentControl: null

    function stateText(control) {
        if (!control)
            return ""
        if (control.connecting)
            return qsTr("Connecting\u2026")
        return control.connected ? qsTr("Connected") : qsTr("Not connected")
    }

    function connectCurrent() {
        var control = root.currentControl
        if (!control || control.connected || control.connecting)
            return
        // An empty password field means: the stored password of that user.
        // Connecting goes on while the window does; the field is cleared
        // once the control has accepted the password.
        if (passwordField.text === "" && userField.text === control.user)
            control.connect()
        else
            control.connect(userField.text, passwordField.text)
    }

    Connections {
        target: root.currentControl
        function onConnectFinished(ok) { if (ok) passwordField.text = "" }
    }

    onCurrentControlChanged: {
        userField.text = currentControl ? currentControl.user : ""
        passwordField.text = ""
    }

    Component.onCompleted: {
        if (root.configurationView.controlManager.rowCount() > 0)
            root.currentControl = root.configurationView.controlManager.control(0)
    }

    // ---- Where the application comes from -------------------------------
    Item {
        id: source
        objectName: "sourcePane"
        x: root.margin
        y: root.margin
        width: Math.floor((root.width - 3 * root.margin) / 2)
        height: messages.y - 2 * root.margin

        Row {
            id: modeRow
            spacing: 6
            Text {
                text: qsTr("Application from")
                font.pixelSize: 16; font.bold: true
                anchors.verticalCenter: parent.verticalCenter
                width: 150
            }
            HostButton {
                objectName: "modeLocal"; text: qsTr("Local file")
                checkable: true
                checked: !root.remoteMode
                Accessible.description: qsTr("Run a GUI definition file of this computer")
                onClicked: root.configurationView.mode = ConfigurationView.Local
            }
            HostButton {
                objectName: "modeRemote"; text: qsTr("Control")
                checkable: true
                checked: root.remoteMode
                Accessible.description: qsTr("Run an application stored on a control")
                onClicked: root.configurationView.mode = ConfigurationView.Remote
            }
        }

        // Mode Local: a GUI definition file of this computer.
        Column {
            objectName: "localPane"
            visible: !root.remoteMode
            anchors.top: modeRow.bottom; anchors.topMargin: 12
            width: parent.width
            spacing: 8
            HostButton {
                objectName: "openButton"; text: qsTr("Open ZGUI file\u2026")
                onClicked: root.configurationView.selectLocalApplication()
            }
            Text {
                width: parent.width
                wrapMode: Text.WrapAnywhere
                maximumLineCount: 3
                color: "#445"
                textFormat: Text.PlainText
                text: root.selected && !root.selected.control
                      ? root.selected.filePath : qsTr("No local file picked")
            }
        }

        // Mode Remote: the known controls and the applications of one.
        Item {
            objectName: "remotePane"
            visible: root.remoteMode
            anchors.top: modeRow.bottom; anchors.topMargin: 10
            anchors.bottom: parent.bottom
            width: parent.width

            Row {
                id: addRow
                spacing: 6
                HostTextField {
                    id: controlAddress
                    objectName: "controlAddress"
                    width: source.width - addControl.width - 6
                    hint: qsTr("Address of a control, e.g. 10.0.0.1")
                    accessibleName: qsTr("Address of a control")
                    onAccepted: addControl.clicked()
                }
                HostButton {
                    id: addControl
                    objectName: "addControlButton"; text: qsTr("Add")
                    Accessible.description: qsTr("Add the control at the address typed to the list")
                    onClicked: {
                        var added = root.configurationView.addControl(controlAddress.text)
                        if (added) {
                            controlAddress.text = ""
                            root.currentControl = added
                        }
                    }
                }
            }

            HostList {
                id: controlList
                objectName: "controlListFrame"
                view.objectName: "controlList"
                anchors.top: addRow.bottom; anchors.topMargin: 6
                width: parent.width
                height: 3 * 26 + 2
                emptyText: qsTr("No controls yet: add one by its address")
                accessibleName: qsTr("Known controls")
                owner: root
                model: root.configurationView.controlManager
                delegate: Rectangle {
                    id: controlRow
                    required property int index
                    required property string display
                    readonly property var page: (controlRow.ListView.view.parent as HostList).owner
                    objectName: "control_" + (control ? control.ip : index)
                    width: controlRow.ListView.view.width
                    height: 26
                    readonly property var control: page.configurationView.controlManager.control(controlRow.index)
                    color: page.currentControl === control ? "#cfe0f0" : (controlRow.index % 2 ? "#eef1f4" : "white")
                    Accessible.role: Accessible.ListItem
                    Accessible.name: controlRow.display
                    Accessible.description: controlRow.page.stateText(controlRow.control)
                    Accessible.selected: page.currentControl === control
                    Text {
                        objectName: "controlText"
                        x: 6; width: parent.width - 110
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        textFormat: Text.PlainText
                        text: controlRow.display
                    }
                    Text {
                        anchors.right: parent.right; anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        font.pixelSize: 11
                        color: controlRow.control && controlRow.control.connected ? "#1d7a34"
                               : controlRow.control && controlRow.control.lastError !== "" ? "#b02020" : "#667"
                        text: controlRow.page.stateText(controlRow.control)
                    }
                    MouseArea { anchors.fill: parent; onClicked: controlRow.page.currentControl = controlRow.control }
                }
            }

            // The control picked: its state, its last error and its login.
            Column {
                id: details
                objectName: "controlDetails"
                anchors.top: controlList.bottom; anchors.topMargin: 6
                width: parent.width
                spacing: 4
                enabled: root.currentControl !== null
                // The address and name, then the state. A long name is
                // elided, never the state after it.
                Item {
                    id: controlStateLine
                    objectName: "controlState"
                    readonly property string who: root.currentControl
                        ? root.currentControl.ip + (root.currentControl.name !== "" ? " (" + root.currentControl.name + ")" : "")
                        : qsTr("No control picked")
                    readonly property string what: root.currentControl ? ": " + root.stateText(root.currentControl) : ""
                    // The whole line, as one text.
                    readonly property string text: who + what
                    width: parent.width
                    height: controlStateWho.implicitHeight
                    Text {
                        id: controlStateWho
                        objectName: "controlStateWho"
                        width: Math.min(implicitWidth, controlStateLine.width - controlStateText.implicitWidth)
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        textFormat: Text.PlainText
                        text: controlStateLine.who
                    }
                    Text {
                        id: controlStateText
                        objectName: "controlStateText"
                        anchors.left: controlStateWho.right
                        font.pixelSize: 13
                        textFormat: Text.PlainText
                        text: controlStateLine.what
                    }
                }
                Text {
                    objectName: "controlError"
                    width: parent.width
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: "#b02020"
                    textFormat: Text.PlainText
                    text: root.currentControl ? root.currentControl.lastError : ""
                }
                Row {
                    spacing: 6
                    HostTextField {
                        id: userField
                        objectName: "controlUser"
                        width: 110
                        hint: qsTr("User")
                        onAccepted: root.connectCurrent()
                    }
                    HostTextField {
                        id: passwordField
                        objectName: "controlPassword"
                        width: 140
                        echoMode: TextInput.Password
                        hint: root.currentControl && root.currentControl.user !== "" ? qsTr("Stored password") : qsTr("Password")
                        onAccepted: root.connectCurrent()
                    }
                    HostButton {
                        objectName: "connectButton"
                        text: qsTr("Connect")
                        Accessible.description: qsTr("Connect to the control picked with the user and password given")
                        implicitWidth: source.width - 262
                        enabled: root.currentControl !== null && !root.currentControl.connected
                                 && !root.currentControl.connecting
                        onClicked: root.connectCurrent()
                    }
                }
                Row {
                    spacing: 6
                    HostButton {
                        objectName: "disconnectButton"
                        // While connecting, the same button cancels.
                        text: root.currentControl && root.currentControl.connecting ? qsTr("Cancel") : qsTr("Disconnect")
                        enabled: root.currentControl !== null
                                 && (root.currentControl.connected || root.currentControl.connecting)
                        onClicked: root.configurationView.disconnectControl(root.currentControl)
                    }
                    HostButton {
                        objectName: "removeControlButton"; text: qsTr("Remove")
                        enabled: root.currentControl !== null
                        onClicked: {
                            if (root.configurationView.removeControl(root.currentControl))
                                root.currentControl = null
                        }
                    }
                }
            }

            Text {
                id: applicationsTitle
                anchors.top: details.bottom; anchors.topMargin: 6
                text: qsTr("Applications on the control")
                font.pixelSize: 13; font.bold: true
            }
            HostList {
                id: applicationList
                objectName: "remoteApplicationFrame"
                view.objectName: "remoteApplicationList"
                anchors.top: applicationsTitle.bottom; anchors.topMargin: 4
                anchors.bottom: parent.bottom
                width: parent.width
                emptyText: root.currentControl && root.currentControl.connected
                           ? qsTr("The control has no applications") : qsTr("Connect to list the applications")
                accessibleName: qsTr("Applications on the control")
                model: root.currentControl
                owner: root
                // Once the list has the focus, the arrow keys pick too. Only
                // the user picks: a new model (another control clicked, a
                // list reloaded) moves the list's current row, not the
                // selection.
                onMovedByKey: function(row) {
                    if (root.currentControl)
                        root.configurationView.selectApplication(root.currentControl.application(row))
                }
                delegate: Rectangle {
                    id: applicationRow
                    required property int index
                    required property string display
                    readonly property var page: (applicationRow.ListView.view.parent as HostList).owner
                    objectName: "application_" + display
                    width: applicationRow.ListView.view.width
                    height: 24
                    readonly property var application: page.currentControl ? page.currentControl.application(applicationRow.index) : null
                    readonly property bool isSelected: application !== null && application === page.selected
                    readonly property bool isRunning: application !== null && application === page.running
                    color: isSelected ? "#cfe0f0" : (applicationRow.index % 2 ? "#eef1f4" : "white")
                    Accessible.role: Accessible.ListItem
                    Accessible.name: applicationRow.display
                    Accessible.description: applicationRow.isRunning ? qsTr("running") : ""
                    Accessible.selected: applicationRow.isSelected
                    Text {
                        objectName: "applicationText"
                        x: 8; width: parent.width - 80
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.bold: applicationRow.isSelected
                        textFormat: Text.PlainText
                        text: applicationRow.display
                    }
                    Text {
                        objectName: "runningMark"
                        anchors.right: parent.right; anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        visible: applicationRow.isRunning
                        text: qsTr("running")
                        color: "#1d7a34"
                        font.pixelSize: 11
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            applicationRow.ListView.view.forceActiveFocus()
                            applicationRow.ListView.view.currentIndex = applicationRow.index
                            applicationRow.page.configurationView.selectApplication(applicationRow.application)
                        }
                        onDoubleClicked: applicationRow.page.configurationView.runApplication(applicationRow.application)
                    }
                }
            }
        }
    }

    // ---- The application, the front panel, saved configurations ---------
    Item {
        id: settingsPane
        objectName: "settingsPane"
        x: source.x + source.width + root.margin
        y: root.margin
        width: root.width - x - root.margin
        height: messages.y - 2 * root.margin

        Column {
            id: applicationBox
            width: parent.width
            spacing: 4
            Text { text: qsTr("Application"); font.pixelSize: 16; font.bold: true }
            Text {
                objectName: "selectedLabel"
                width: parent.width
                elide: Text.ElideMiddle
                font.pixelSize: 13
                textFormat: Text.PlainText
                text: root.selected ? root.selected.name + "  (" + root.selected.filePath + ")" : qsTr("No application selected")
            }
            Text {
                objectName: "runningLabel"
                width: parent.width
                elide: Text.ElideMiddle
                font.pixelSize: 13
                color: root.running ? "#1d7a34" : "#445"
                textFormat: Text.PlainText
                text: root.running ? qsTr("Running: %1").arg(root.running.name) : qsTr("Nothing running")
            }
            Row {
                spacing: 6
                HostButton {
                    objectName: "runButton"; text: qsTr("Run")
                    Accessible.description: qsTr("Run the selected application in the panel window")
                    // An application's start under way, or its device addresses
                    // being asked for, is waited for (or cancelled).
                    enabled: root.selected !== null && !root.configurationView.starting
                             && !root.configurationView.awaitingAddresses
                    onClicked: root.configurationView.runApplication(root.selected)
                }
                HostButton {
                    objectName: "cancelStartButton"; text: qsTr("Cancel")
                    Accessible.description: qsTr("Stop downloading the application that is starting")
                    enabled: root.configurationView.starting
                    onClicked: root.configurationView.cancelStart()
                }
                HostButton {
                    objectName: "stopButton"; text: qsTr("Stop")
                    Accessible.description: qsTr("Stop the running application")
                    enabled: root.running !== null
                    onClicked: root.configurationView.stopApplication()
                }
            }
        }

        Column {
            id: panelBox
            anchors.top: applicationBox.bottom; anchors.topMargin: 10
            width: parent.width
            spacing: 6
            Text { text: qsTr("Front panel"); font.pixelSize: 16; font.bold: true }
            Row {
                spacing: 6
                Text { text: qsTr("Platform"); width: 64; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                Repeater {
                    model: root.applicationView.platforms
                    delegate: HostButton {
                        id: platformButton
                        required property string modelData
                        readonly property ConfigurationView window: platformButton.Window.window as ConfigurationView
                        objectName: "platform_" + modelData
                        text: modelData
                        implicitWidth: 70
                        checkable: true
                        checked: window !== null && window.viewManager.platform === modelData
                        onClicked: platformButton.window.viewManager.platform = modelData
                    }
                }
            }
            Row {
                spacing: 6
                Text { text: qsTr("Panel"); width: 64; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                Repeater {
                    model: root.applicationView.panels
                    delegate: HostButton {
                        id: panelButton
                        required property string modelData
                        readonly property ConfigurationView window: panelButton.Window.window as ConfigurationView
                        objectName: "panel_" + modelData
                        text: modelData
                        implicitWidth: 70
                        checkable: true
                        checked: window !== null && window.viewManager.panel === modelData
                        onClicked: panelButton.window.viewManager.panel = modelData
                    }
                }
            }
            Row {
                spacing: 4
                Text {
                    objectName: "scaleText"
                    text: qsTr("Scale %1").arg(root.applicationView.scale.toFixed(2))
                    width: 76; font.pixelSize: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
                HostButton {
                    objectName: "scaleDown"; text: "\u2212"; implicitWidth: 30
                    Accessible.name: qsTr("Smaller scale")
                    enabled: root.applicationView.scale > 0.25
                    onClicked: root.applicationView.scale = Math.max(0.25, root.applicationView.scale - 0.25)
                }
                HostButton {
                    objectName: "scaleUp"; text: "+"; implicitWidth: 30
                    Accessible.name: qsTr("Larger scale")
                    enabled: root.applicationView.scale < root.applicationView.maxScale
                    onClicked: root.applicationView.scale = Math.min(root.applicationView.maxScale, root.applicationView.scale + 0.25)
                }
                Item { width: 14; height: 1 }
                Text {
                    objectName: "maxScaleText"
                    text: qsTr("Max. %1").arg(root.applicationView.maxScale.toFixed(2))
                    width: 76; font.pixelSize: 13
                    anchors.verticalCenter: parent.verticalCenter
                }
                HostButton {
                    objectName: "maxScaleDown"; text: "\u2212"; implicitWidth: 30
                    Accessible.name: qsTr("Smaller maximum scale")
                    enabled: root.applicationView.maxScale > 0.25
                    onClicked: root.applicationView.maxScale = Math.max(0.25, root.applicationView.maxScale - 0.25)
                }
                HostButton {
                    objectName: "maxScaleUp"; text: "+"; implicitWidth: 30
                    Accessible.name: qsTr("Larger maximum scale")
                    enabled: root.applicationView.maxScale + 0.25 <= root.applicationView.largestScale
                    onClicked: root.applicationView.maxScale = root.applicationView.maxScale + 0.25
                }
            }
            Row {
                spacing: 16
                HostCheckBox {
                    objectName: "gridCheck"; text: qsTr("Grid")
                    checked: root.applicationView.grid
                    onToggled: function(on) { root.applicationView.grid = on }
                }
                HostCheckBox {
                    objectName: "soundCheck"; text: qsTr("Sound")
                    checked: root.applicationView.soundManager.soundEnable
                    onToggled: function(on) { root.applicationView.soundManager.soundEnable = on }
                }
                HostButton {
                    objectName: "applyButton"; text: qsTr("Apply to panel")
                    Accessible.description: qsTr("Reload the front panel with these settings")
                    onClicked: root.applicationView.applyChanges()
                }
            }
        }

        Text {
            id: savedTitle
            anchors.top: panelBox.bottom; anchors.topMargin: 10
            text: qsTr("Saved configurations")
            font.pixelSize: 16; font.bold: true
        }
        Row {
            id: saveRow
            anchors.top: savedTitle.bottom; anchors.topMargin: 6
            spacing: 6
            HostTextField {
                id: configName
                objectName: "configurationName"
                width: settingsPane.width - saveButton.width - 6
                hint: qsTr("Name to save the current choice under")
                accessibleName: qsTr("Configuration name")
                onAccepted: saveButton.clicked()
            }
            HostButton {
                id: saveButton
                objectName: "saveButton"; text: qsTr("Save")
                Accessible.description: qsTr("Save the current choice under the name typed")
                enabled: root.selected !== null
                onClicked: {
                    root.configurationView.settingsManager.addSetting(configName.text)
                    configName.text = ""
                }
            }
        }
        HostList {
            id: configurations
            objectName: "configurationListFrame"
            view.objectName: "configurationList"
            anchors.top: saveRow.bottom; anchors.topMargin: 6
            anchors.bottom: parent.bottom
            width: parent.width
            emptyText: qsTr("No saved configurations")
            accessibleName: qsTr("Saved configurations")
            owner: root
            model: root.configurationView.settingsManager
            delegate: Rectangle {
                id: configurationRow
                required property int index
                required property string display
                required property string whatsThis
                readonly property var page: (configurationRow.ListView.view.parent as HostList).owner
                width: configurationRow.ListView.view.width
                height: 34
                color: configurationRow.index % 2 ? "#eef1f4" : "white"
                Column {
                    x: 6; anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 136
                    Text {
                        objectName: "configurationText"
                        text: configurationRow.display; textFormat: Text.PlainText
                        font.bold: true; font.pixelSize: 12; elide: Text.ElideRight; width: parent.width
                    }
                    Text {
                        objectName: "configurationDescription"
                        text: configurationRow.whatsThis; textFormat: Text.PlainText
                        font.pixelSize: 10; elide: Text.ElideMiddle; width: parent.width
                    }
                }
                Row {
                    anchors.right: parent.right; anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    HostButton {
                        objectName: "loadConfiguration"
                        text: qsTr("Load"); implicitWidth: 60; implicitHeight: 26
                        Accessible.description: qsTr("Load the configuration %1").arg(configurationRow.display)
                        enabled: !configurationRow.page.configurationView.starting
                                 && !configurationRow.page.configurationView.awaitingAddresses
                        onClicked: configurationRow.page.configurationView.settingsManager.loadSetting(configurationRow.index)
                    }
                    HostButton {
                        objectName: "deleteConfiguration"
                        text: qsTr("Delete"); implicitWidth: 60; implicitHeight: 26
                        Accessible.description: qsTr("Delete the configuration %1").arg(configurationRow.display)
                        onClicked: configurationRow.page.configurationView.settingsManager.removeSetting(configurationRow.index)
                    }
                }
            }
        }
    }

    // ---- Messages and progress --------------------------------------------
    Rectangle {
        id: messages
        objectName: "messagePanel"
        x: root.margin
        y: root.height - height - root.margin
        width: root.width - 2 * root.margin
        height: 140
        color: "white"
        border.color: "#8a9aaa"

        readonly property real progress: root.configurationView.messageLog.progress
        // A transfer reports the fraction done (0 to 1); other work only
        // that it is busy (MessageLog.Busy, 1000).
        readonly property bool busy: progress >= MessageLog.Busy

        Text { x: 6; y: 4; text: qsTr("Messages"); font.bold: true; font.pixelSize: 13 }
        Text {
            objectName: "progressText"
            visible: progressBar.visible
            anchors.right: progressBar.left; anchors.rightMargin: 8
            y: 4
            width: parent.width - progressBar.width - 110
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideLeft
            font.pixelSize: 12
            textFormat: Text.PlainText
            text: root.configurationView.messageLog.progressMessage
        }
        Rectangle {
            id: progressBar
            objectName: "progress"
            visible: messages.progress >= 0
            x: parent.width - width - 6; y: 6
            width: 200; height: 10
            color: "#dde"
            clip: true
            Rectangle {
                id: progressFill
                objectName: "progressFill"
                height: parent.height
                width: messages.busy ? parent.width / 4
                                     : parent.width * Math.min(1, Math.max(0, messages.progress))
                color: "#2f8fd8"
                // Busy without a fraction: a block runs along the bar.
                SequentialAnimation on x {
                    running: messages.busy && progressBar.visible
                    loops: Animation.Infinite
                    NumberAnimation { from: 0; to: progressBar.width * 3 / 4; duration: 700 }
                    NumberAnimation { from: progressBar.width * 3 / 4; to: 0; duration: 700 }
                    onRunningChanged: if (!running) progressFill.x = 0
                }
            }
        }
        // The newest row stays in view, also for rows logged while the
        // window was hidden; long rows wrap, so every row reads whole.
        ListView {
            id: log
            objectName: "messageLogView"
            x: 6; y: 24
            width: parent.width - 12
            height: parent.height - 30
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.configurationView.messageLog
            delegate: Text {
                id: messageRow
                required property string display
                objectName: "messageRow"
                width: messageRow.ListView.view.width
                text: display
                textFormat: Text.PlainText
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                font.family: "monospace"; font.pixelSize: 11
            }
            // The log resets its model for every row: follow the end once the
            // rows are laid out.
            function followEnd() { followTimer.restart() }
            onCountChanged: followEnd()
            onContentHeightChanged: if (!moving) followEnd()
            onHeightChanged: followEnd()
            Component.onCompleted: followEnd()
            // Once, after the events that are waiting, so that a burst of
            // rows moves the view once.
            Timer {
                id: followTimer
                interval: 0
                onTriggered: log.positionViewAtEnd()
            }
        }
        // Rows logged while the window was hidden are laid out when it shows.
        Connections {
            target: root.configurationView
            function onVisibleChanged() { log.followEnd() }
        }
    }
}
