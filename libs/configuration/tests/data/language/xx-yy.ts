<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>QObject</name>
    <message>
        <source>Pin</source>
        <translation>Xx-Pin</translation>
    </message>
</context>
</TS>
