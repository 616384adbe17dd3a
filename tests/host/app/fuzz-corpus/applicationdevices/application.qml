import QtQuick 2.0
import Zarvel 1.1

Application {
    id: app
    /* Two devices: the local control and a second one. */
    devices: [
        Device {
            name: 'Pump'; // the pump control
            connection: PellexTcp { ip: '127.0.0.1'; port: 6000 }
            document: SidRemote { }
        },
        Device {
            name: "Valve"
            connection: RedundantConnection {
                connections: [ PellexTcp { ip: "10.0.0.2" }, PellexTcp { ip: "10.0.0.3" } ]
            }
        }
    ]
    indicators: [ Indicator { id: lamp; text: "Run" } ]
    PageStack { id: stack; Rectangle { width: 10; property int x: 5 } }
}
