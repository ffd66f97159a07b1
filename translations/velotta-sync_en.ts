<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Main</name>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n ride is due again; the running Velotta Sync sends it once it is set up (signed in, with a Zwift folder)</numerusform>
            <numerusform>%n rides are due again; the running Velotta Sync sends them once it is set up (signed in, with a Zwift folder)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n ride is due again; the running Velotta Sync sends it now</numerusform>
            <numerusform>%n rides are due again; the running Velotta Sync sends them now</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>NotificationPolicy</name>
    <message numerus="yes">
        <source>%n Zwift ride(s) sent to Velotta</source>
        <translation>
            <numerusform>%n Zwift ride sent to Velotta</numerusform>
            <numerusform>%n Zwift rides sent to Velotta</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n Zwift ride needs your attention</numerusform>
            <numerusform>%n Zwift rides need your attention</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n ride needs attention</numerusform>
            <numerusform>%n rides need attention</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>About a minute left.</numerusform>
            <numerusform>About %n minutes left.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The ride it names is not sent again unless you ask.</numerusform>
            <numerusform>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n rides it names are not sent again unless you ask.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>The record of the last rides sent (%1) holds entries this version can&apos;t read. The ride it names is not sent again unless you ask.</numerusform>
            <numerusform>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n rides it names are not sent again unless you ask.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n ride failed; it is tried again on a later run</numerusform>
            <numerusform>%n rides failed; it is tried again on a later run</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n ride is due again</numerusform>
            <numerusform>%n rides are due again</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>Gave up after %n attempt: %2</numerusform>
            <numerusform>Gave up after %n attempts: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n ride will be sent again when Velotta can be reached</numerusform>
            <numerusform>%n rides will be sent again when Velotta can be reached</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta can&apos;t watch the Zwift folder; it checks for new rides every minute</numerusform>
            <numerusform>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>%n Zwift ride in Velotta</numerusform>
            <numerusform>%n Zwift rides in Velotta</numerusform>
        </translation>
    </message>
</context>
</TS>
