import QtQuick 2.0
import Zarvel 1.1

Application {
    devices: [
        Device {
            name: " Line A ";
            connection: RedundantConnection {
                connections: [
                    PellexTcp { ip: '10.0.0.1'; port: 6000 },
                    RedundantConnection {
                        connections: [ PellexTcp { ip: "10.0.0.2" } ]
                        PellexTcp { ip: ' 10.0.0.3 ' }
                    }
                ]
                PellexTcp { ip: "10.0.0.1"; }
            }
        },
        Device { name: "Line A"; connection: PellexTcp { ip: "192.168.1.5" } },
        Device { name: "Shared"; connection: sharedConnection },
        Device { connection: PellexTcp { ip: "" } }
    ]
}
Application { devices: [ Device { name: "Second"; connection: PellexTcp { ip: "1..2" } } ] }
