<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Velnor::Fennory::RequestHandler</name>
    <message>
        <source>Access forbidden. You could return to the &lt;a href=&apos;/&apos;&gt;root&lt;/a&gt; of this server.</source>
        <translation>Zugriff verweigert. Sie können zum &lt;a href=&apos;/&apos;&gt;Anfang&lt;/a&gt; dieses Servers zurückkehren.</translation>
    </message>
    <message>
        <source>%1 is not found on this server</source>
        <translation>%1 gibt es auf diesem Server nicht</translation>
    </message>
    <message>
        <source>Listing of %1</source>
        <translation>Inhalt von %1</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erstellt</translation>
    </message>
</context>
<context>
    <name>Velnor::Fennory::Plugin</name>
    <message>
        <source>Share your files over local network via HTTP.</source>
        <translation>Teilt Ihre Dateien über HTTP im lokalen Netz.</translation>
    </message>
</context>
<context>
    <name>Velnor::Fennory::ListenAddresses</name>
    <message>
        <source>Host</source>
        <translation>Rechner</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
</context>
</TS>
