// A GUI application on a redundant pair of simulated controls. The test
// replaces @PORT1@ and @PORT2@ before loading. A stopped control drops its
// links, so the switchover never waits on a request time-out; the long one
// keeps a slow, loaded machine from switching before the first value.
import QtQuick 2.0
import Zarvel 1.1

Item {
    width: 120
    height: 40

    Device {
        id: dev
        name: "pairDevice"
        connection: RedundantConnection {
            objectName: "group"
            PellexTcp {
                objectName: "first"
                ip: "127.000.000.001"
                port: @PORT1@
                updateRate: 20
                requestTimeout: 20000
            }
            PellexTcp {
                objectName: "second"
                ip: "127.0.0.1"
                port: @PORT2@
                updateRate: 20
                requestTimeout: 20000
            }
        }
        sid: SidRemote {}
    }

    ADisplay {
        objectName: "temperature"
        width: 120; height: 20
        sidVariable: dev.getFloat("Panel.Temperature")
    }
}
