<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>QObject</name>
    <message numerus="yes">
        <source>Loaded %n application(s)</source>
        <translation>
            <numerusform>Loaded %n application</numerusform>
            <numerusform>Loaded %n applications</numerusform>
        </translation>
    </message>
</context>
</TS>
