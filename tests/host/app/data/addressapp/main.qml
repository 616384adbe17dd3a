Application { devices: [ Device { name: "Pump"; connection: PellexTcp { ip: "10.0.0.1" } } ] }
