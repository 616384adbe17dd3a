Application { devices: [ Device { name: "Pump" ; ;
 connection: PellexTcp { ip: '127.0.0.1' ; ; } } ] }
