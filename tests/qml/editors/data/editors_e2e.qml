// Value editors against a simulated control. The test replaces @IP@ and
// @PORT@ before loading.
import QtQuick 2.0
import Zarvel 1.0

Rectangle {
    width: 900
    height: 260
    color: "black"

    Device {
        id: dev
        name: "editorsDevice"
        connection: PellexTcp {
            objectName: "tcp"
            ip: "@IP@"
            port: @PORT@
            updateRate: 20
            requestTimeout: 2000
        }
        sid: SidRemote {}
    }

    AAnalogEdit { objectName: "level"; x: 10; y: 10; width: 200; height: 40; sidVariable: dev.getFloat("Edit.Level") }
    AIntegerEdit { objectName: "count"; x: 10; y: 60; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Count") }
    AStringEdit { objectName: "label"; x: 10; y: 110; width: 200; height: 40; sidVariable: dev.getString("Edit.Label") }
    // A variable of each other kind of limit: none, a range, a one-byte type,
    // a single-precision float, a short string.
    AIntegerEdit { objectName: "steps"; x: 230; y: 10; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Steps") }
    AIntegerEdit { objectName: "positive"; x: 230; y: 60; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Positive") }
    AIntegerEdit { objectName: "small"; x: 230; y: 110; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Small") }
    AAnalogEdit { objectName: "span"; x: 230; y: 160; width: 200; height: 40; sidVariable: dev.getFloat("Edit.Span") }
    AStringEdit { objectName: "short"; x: 10; y: 160; width: 200; height: 40; sidVariable: dev.getString("Edit.Short") }
    // Exclusive limits (10 and 20 left out) on each number kind, limits that
    // leave no value at all, and unsigned variables in the integer editor.
    AIntegerEdit { id: open; objectName: "open"; x: 450; y: 10; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Open") }
    AAnalogEdit { id: openReal; objectName: "openReal"; x: 450; y: 60; width: 200; height: 40; sidVariable: dev.getFloat("Edit.OpenReal") }
    AAnalogEdit { id: openSingle; objectName: "openSingle"; x: 450; y: 110; width: 200; height: 40; sidVariable: dev.getFloat("Edit.OpenSingle") }
    AIntegerEdit { objectName: "u16"; x: 450; y: 160; width: 200; height: 40; sidVariable: dev.getUInteger("Edit.U16") }
    AIntegerEdit { objectName: "u32"; x: 450; y: 210; width: 200; height: 40; sidVariable: dev.getUInteger("Edit.U32") }
    AIntegerEdit { objectName: "shut"; x: 670; y: 210; width: 200; height: 40; sidVariable: dev.getInteger("Edit.Shut") }
    // Step buttons as a panel makes them: a click steps the editor's value.
    AButton { objectName: "openUp"; x: 670; y: 10; width: 40; height: 40; onClicked: open.incrementValue() }
    AButton { objectName: "openDown"; x: 720; y: 10; width: 40; height: 40; onClicked: open.decrementValue() }
    AButton { objectName: "openRealUp"; x: 670; y: 60; width: 40; height: 40; onClicked: openReal.incrementValue() }
    AButton { objectName: "openRealDown"; x: 720; y: 60; width: 40; height: 40; onClicked: openReal.decrementValue() }
    AButton { objectName: "openSingleUp"; x: 670; y: 110; width: 40; height: 40; onClicked: openSingle.incrementValue() }
    AButton { objectName: "openSingleDown"; x: 720; y: 110; width: 40; height: 40; onClicked: openSingle.decrementValue() }
    // The masked editor is bound to nothing: the application writes what was
    // typed once the edit is finished.
    AMaskedEdit {
        objectName: "secret"
        property QtObject sidVariable: dev.getString("Edit.Secret")
        x: 10; y: 210; width: 200; height: 40
        onEditFinished: sidVariable.value = maskedText
    }
}
