<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FeatureInfo</name>
    <message>
        <source>Screenshot</source>
        <translation>Bildschirmfoto</translation>
    </message>
    <message>
        <source>On a screenshot, press the shortcut</source>
        <translation>Auf einem Bildschirmfoto das Tastenkürzel drücken</translation>
    </message>
</context>
</TS>
