<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation>Über Velotta Sync</translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation>Velotta Sync %1</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation>Sendet die Fahrten, die Zwift aufzeichnet, an dein Velotta-Konto – jede genau einmal.</translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation>Über die Pakete deines Systems installiert, die es auch aktualisieren.</translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation>Für dich installiert; eine signierte Version hält sich selbst aktuell.</translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation>Wenn etwas schiefgeht: „velotta-sync --status“ in einem Terminal listet jede Fahrt auf und was aus ihr geworden ist. Warnungen landen im Journal („journalctl --user -b | grep -i velotta“); „velotta-sync --verbose“ zeigt jeden Schritt.</translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation>Um ein Problem zu melden, eröffne ein Ticket im Tracker des Projekts und gib diese Version, deine Desktop-Umgebung und Distribution, die Ausgabe von „velotta-sync --status“ und die Protokollzeilen rund um das Problem an. Das Protokoll enthält nie deine Anmeldedaten.</translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation>Deine Velotta-E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation>Code an %1 gesendet</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail-Adresse</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Code senden</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation>Code</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation>Stattdessen mit dem iPhone scannen</translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation>Andere E-Mail-Adresse verwenden</translation>
    </message>
</context>
<context>
    <name>FolderChooser</name>
    <message>
        <source>Velotta Sync</source>
        <translation>Velotta Sync</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Velotta Sync is already running; it now uses %1 as the Zwift folder.</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync läuft bereits und verwendet jetzt %1 als Zwift-Ordner.</translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>das laufende Velotta Sync hat %1 nicht als Zwift-Ordner angenommen</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync läuft bereits, hat aber nicht geantwortet; %1 wurde nicht übernommen (beende es und starte dann erneut mit --folder)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n Fahrt ist wieder fällig; das laufende Velotta Sync sendet sie, sobald es eingerichtet ist (angemeldet, mit Zwift-Ordner)</numerusform>
            <numerusform>%n Fahrten sind wieder fällig; das laufende Velotta Sync sendet sie, sobald es eingerichtet ist (angemeldet, mit Zwift-Ordner)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n Fahrt ist wieder fällig; das laufende Velotta Sync sendet sie jetzt</numerusform>
            <numerusform>%n Fahrten sind wieder fällig; das laufende Velotta Sync sendet sie jetzt</numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>das laufende Velotta Sync hat %1 nicht als Namen einer Fahrt angenommen</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation>Velotta Sync führt gerade einen einmaligen Auftrag aus; starte --retry erneut, wenn er beendet ist</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation>Velotta Sync läuft bereits, hat aber nicht geantwortet; keine Fahrt wurde wieder fällig gemacht (beende es und starte dann --retry erneut)</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation>Velotta Sync führt gerade einen einmaligen Auftrag aus; starte --status erneut, wenn er beendet ist</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation>Velotta Sync läuft bereits, hat aber nicht geantwortet (beende es und starte dann --status erneut)</translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation>Warte, bis das laufende Velotta Sync beendet ist …</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation>Velotta Sync läuft bereits; es wurde gebeten, sich anzuzeigen.</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation>Velotta Sync läuft bereits; beende es zuerst</translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation>kein Ordner für die Daten der App (setze HOME oder XDG_DATA_HOME); die Liste der gesendeten Fahrten braucht einen</translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Velotta Sync %1, läuft ohne Fenster (Strg+C beendet es)</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation>Neue Fahrten jetzt senden</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Zwift-Ordner ändern …</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Einstellungen …</translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation>Einrichten …</translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation>Deine Fahrten …</translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation>Über Velotta Sync …</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Velotta Sync beenden</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <extracomment>%1 is the version, %2 the build number.</extracomment>
        <translation>Version %1 (%2)</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Version %1</translation>
    </message>
</context>
<context>
    <name>NotificationPolicy</name>
    <message>
        <source>%1. %2</source>
        <extracomment>%1 says how many rides need attention, %2 where to look.</extracomment>
        <translation>%1. %2</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) sent to Velotta</source>
        <translation>
            <numerusform>%n Zwift-Fahrt an Velotta gesendet</numerusform>
            <numerusform>%n Zwift-Fahrten an Velotta gesendet</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation>Gesendet: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n Zwift-Fahrt braucht deine Aufmerksamkeit</numerusform>
            <numerusform>%n Zwift-Fahrten brauchen deine Aufmerksamkeit</numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation>Im Fenster „Deine Fahrten“ siehst du, warum, und kannst es erneut versuchen.</translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation>Scanne mit der Kamera deines iPhones, um dich anzumelden</translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation>Stattdessen E-Mail verwenden</translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n Fahrt braucht Aufmerksamkeit</numerusform>
            <numerusform>%n Fahrten brauchen Aufmerksamkeit</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideReason</name>
    <message>
        <source>Too small to be a ride</source>
        <translation>Zu klein für eine Fahrt</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Keine Verbindung</translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation>Unerwartete Antwort</translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation>Velotta konnte die Datei nicht lesen</translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation>Der Eintrag der Fahrt wurde in einem Format gespeichert, das diese Version nicht lesen kann; sie wird nur auf deinen Wunsch erneut gesendet</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation>Die Datei konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation>Zu groß für eine Fahrt</translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation>Wurde beim Lesen verändert; wird beim nächsten Mal erneut versucht</translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation>Angehalten, bevor sie gesendet wurde</translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation>Der Zwift-Ordner war weg, bevor die Fahrt gelesen wurde</translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation>Die Liste der gesendeten Fahrten kann nicht gespeichert werden</translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation>kein Grund angegeben</translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation>gesendet</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>übersprungen: %1</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <extracomment>%1 is the attempt, %2 the reason, %3 a date and time.</extracomment>
        <translation>fehlgeschlagen (Versuch %1): %2; nächster Versuch %3</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation>fehlgeschlagen (Versuch %1): %2; aufgegeben, führe velotta-sync --retry aus, um sie zu senden</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>wartet: %1</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <extracomment>%1 is the ride&apos;s file name, %2 its date, %3 what became of it.</extracomment>
        <translation>%1 (%2): %3</translation>
    </message>
</context>
<context>
    <name>RidesView</name>
    <message>
        <source>Your rides</source>
        <translation>Deine Fahrten</translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>%1. Bei jeder steht, warum sie nicht gesendet wurde.</translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation>Alles, was Velotta Sync in deinem Zwift-Ordner gefunden hat.</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation>Der Zwift-Ordner kann gerade nicht gelesen werden, daher zeigt diese Liste nur die Fahrten, die sich Velotta Sync gemerkt hat.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation>Noch keine Fahrten. Fahrten erscheinen hier, sobald Zwift sie in deinem Zwift-Ordner speichert.</translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation>Alle erneut versuchen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation>Deine Zwift-Fahrten in Velotta</translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation>Jede Zwift-Fahrt landet von selbst in Velotta</translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation>Auch deine bisherigen Zwift-Fahrten kommen mit</translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation>Nichts geht verloren: Leistung, Herzfrequenz und Trittfrequenz</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation>Neue Fahrten jetzt senden</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Zwift-Ordner ändern …</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Velotta Sync beenden</translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Noch etwa eine Minute.</numerusform>
            <numerusform>Noch etwa %n Minuten.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation>Zu dieser E-Mail-Adresse gibt es kein Velotta-Konto. Registriere dich zuerst in Velotta auf deinem iPhone.</translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation>Dieser Code hat nicht funktioniert. Prüfe ihn oder lass dir einen neuen senden.</translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation>Zu viele Codes angefordert. Warte eine Minute und versuche es dann erneut.</translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation>Dieses Passwort hat nicht funktioniert. Prüfe es und versuche es erneut.</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation>Velotta ist nicht erreichbar. Prüfe deine Verbindung und versuche es erneut.</translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Deine Zwift-Fahrten werden gesendet: %1 von %2</translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation>%1 Du kannst dieses Fenster schließen. Velotta Sync sendet im Hintergrund weiter.</translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>Deine Fahrten: %1</translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation>Deine Fahrten</translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation>Benachrichtigen, wenn Fahrten gesendet wurden oder Aufmerksamkeit brauchen</translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation>Beim Anmelden am Computer öffnen</translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation>Fahrten gelangen nur zu Velotta, solange diese App geöffnet ist.</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation>Die Liste der gesendeten Fahrten (%1) konnte nicht ausgewertet werden. Sie wurde als %2 aufbewahrt, und eine neue Liste wurde begonnen.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>Die unlesbare Liste der gesendeten Fahrten (%1) kann nicht beiseitegelegt werden: %2.</translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation>Die Liste der gesendeten Fahrten (%1) kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation>Die Liste der gesendeten Fahrten (%1) kann nicht gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation>%1 war keine Datei; es wurde als %2 aufbewahrt.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation>%1 ist keine Datei und kann nicht beiseitegelegt werden: %2.</translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Die Aufzeichnung der zuletzt gesendeten Fahrten (%1) enthält Einträge, die diese Version nicht lesen kann. Sie wurde als %2 aufbewahrt. Die darin genannte Fahrt wird nur auf deinen Wunsch erneut gesendet.</numerusform>
            <numerusform>Die Aufzeichnung der zuletzt gesendeten Fahrten (%1) enthält Einträge, die diese Version nicht lesen kann. Sie wurde als %2 aufbewahrt. Die %n darin genannten Fahrten werden nur auf deinen Wunsch erneut gesendet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Die Aufzeichnung der zuletzt gesendeten Fahrten (%1) enthält Einträge, die diese Version nicht lesen kann. Die darin genannte Fahrt wird nur auf deinen Wunsch erneut gesendet.</numerusform>
            <numerusform>Die Aufzeichnung der zuletzt gesendeten Fahrten (%1) enthält Einträge, die diese Version nicht lesen kann. Die %n darin genannten Fahrten werden nur auf deinen Wunsch erneut gesendet.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation>Der Code konnte nicht gesendet werden. Versuche es erneut.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation>Die Anmeldung ist fehlgeschlagen. Versuche es erneut.</translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation>Es kann kein Code angezeigt werden. Prüfe deine Verbindung und versuche es erneut.</translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation>Wähle den Ordner, in dem Zwift deine Fahrten speichert.</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Diesen Ordner verwenden</translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation>%1 (siehe --help)</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>Diesen Text anzeigen.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Die Version anzeigen.</translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation>Ohne Fenster laufen: den Status bei jeder Änderung ausgeben und, wenn du dich anmelden musst, einen QR-Code zum Scannen mit der Velotta-App. Strg+C beendet es.</translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation>Alles Fällige in einem Durchgang senden, die Zahlen ausgeben und beenden (für Skripte).</translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation>Jede Fahrt mit ihrem Datum und ihrem Verbleib ausgeben (gesendet, übersprungen, fehlschlagend, aufgegeben), dann den Zwift-Ordner und die Anmeldung, und beenden.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation>Die fehlgeschlagene oder aufgegebene Fahrt &lt;Name&gt; (ein Dateiname, wie --status ihn zeigt, oder mit „all“ jede) wieder fällig machen und dann alles Fällige in einem Durchgang senden wie --once; ein laufendes Velotta Sync wird gebeten, das stattdessen zu tun.</translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation>Die gespeicherte Anmeldung vergessen; die Liste der gesendeten Fahrten bleibt erhalten.</translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation>Mit --headless: den QR-Code zum Anmelden auch zeigen, wenn die Ausgabe kein Terminal ist (ohne diese Option wird der Code nur in einem Terminal gezeigt).</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation>&lt;Ordner&gt; ab jetzt als Zwift-Ordner verwenden (er wird gespeichert wie bei der Auswahl in der App; ein laufendes Velotta Sync übernimmt ihn).</translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation>Auf der Standardfehlerausgabe auch protokollieren, was die App tut, nicht nur ihre Warnungen (nie ein Token oder einen Code).</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>unerwartetes Argument %1</translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation>--headless, --once, --status, --retry und --sign-out lassen sich nicht kombinieren</translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation>--sign-in geht nur zusammen mit --headless</translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>--retry erwartet den Dateinamen einer Fahrt, wie --status ihn zeigt, oder „all“; %1 ist keiner</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation>%1 ist kein Ordner</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account.

Without options it shows its tray icon and setup window when a display is present, and runs
like --headless otherwise.

--retry while Velotta Sync is running hands the ride to the running copy, which sends it.

Exit status: 0 done; 1 could not start, a bad option, or --retry found no such ride; 4 --once
or --sign-out while Velotta Sync is running, --status or --retry while it runs --once or the
like, or --folder, --status or --retry when the running copy does not answer; 128 + the
signal&apos;s number when --once is stopped by a signal. With --once, and --retry when no copy is
running: 2 sign-in needed; 3 the Zwift folder cannot be read; 5 the keyring cannot be
reached; 6 the record of sent rides cannot be kept; 7 a ride failed or Velotta could not be
reached (those rides are tried again later).</source>
        <translation>Sendet die Fahrten, die Zwift aufzeichnet, an dein Velotta-Konto.

Ohne Optionen zeigt es sein Symbol in der Kontrollleiste und das Einrichtungsfenster, wenn
eine Anzeige vorhanden ist, und läuft sonst wie --headless.

--retry, während Velotta Sync läuft, übergibt die Fahrt der laufenden Instanz zum Senden.

Exit-Status: 0 erledigt; 1 Start nicht möglich, ungültige Option oder --retry fand keine solche
Fahrt; 4 --once oder --sign-out, während Velotta Sync läuft, --status oder --retry, während es
--once o. Ä. ausführt, oder --folder, --status bzw. --retry, wenn die laufende Instanz nicht
antwortet; 128 + die Nummer des Signals, wenn --once durch ein Signal beendet wird. Mit --once,
und mit --retry, wenn keine Instanz läuft: 2 Anmeldung nötig; 3 der Zwift-Ordner kann nicht
gelesen werden; 5 der Schlüsselbund ist nicht erreichbar; 6 die Liste der gesendeten Fahrten
kann nicht geführt werden; 7 eine Fahrt ist fehlgeschlagen oder Velotta war nicht erreichbar
(diese Fahrten werden später erneut versucht).</translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation>Fahrten anzeigen</translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation>Velotta Sync läuft hier bereits, ohne Fenster.</translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation>Wird nach der gerade gesendeten Fahrt beendet (drücke erneut Strg+C, um sofort zu beenden)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Wird beendet</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Angemeldet als %1</translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation>Nicht angemeldet: führe velotta-sync --headless --sign-in in einem Terminal aus, um dich anzumelden</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Zwift-Ordner: %1</translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation>Melde dich mit der Velotta-App auf deinem Handy an: Scanne diesen Code oder öffne den Link auf dem Handy.</translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the link the phone opens.</extracomment>
        <translation>Kopplungslink: %1</translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation>Kopplungscode: %1 (gültig bis %2)</translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation>Durchgang beendet: %1</translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation>, Anmeldung nötig</translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation>, Ordner nicht lesbar</translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation>der Schlüsselbund ist nicht erreichbar, daher kann die gespeicherte Anmeldung nicht gelesen werden; entsperre oder starte den Schlüsselbund deiner Desktop-Umgebung</translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation>nicht angemeldet; führe velotta-sync --headless --sign-in aus, um dich anzumelden</translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation>es konnte kein Durchgang gestartet werden (kein Zwift-Ordner)</translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation>Velotta verlangt eine neue Anmeldung; führe velotta-sync --headless --sign-in aus, um dich anzumelden</translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation>der Zwift-Ordner %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation>Velotta ist nicht erreichbar; die wartenden Fahrten werden beim nächsten Lauf gesendet</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n Fahrt ist fehlgeschlagen; sie wird bei einem späteren Lauf erneut versucht</numerusform>
            <numerusform>%n Fahrten sind fehlgeschlagen; sie werden bei einem späteren Lauf erneut versucht</numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation>die gespeicherte Anmeldung konnte nicht entfernt werden (der Schlüsselbund hat nicht geantwortet)</translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation>Abgemeldet; die Liste der gesendeten Fahrten bleibt erhalten</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Nicht angemeldet</translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation>keine Fahrt muss erneut gesendet werden</translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation>%1 ist keine fehlgeschlagene oder aufgegebene Fahrt</translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation>Zwift-Ordner: keiner gewählt</translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation>Zwift-Ordner: %1 (nicht lesbar)</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Zwift-Ordner: %1</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Angemeldet</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Angemeldet als %1</translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation>Anmeldung: unbekannt, der Schlüsselbund ist nicht erreichbar</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n Fahrt ist wieder fällig</numerusform>
            <numerusform>%n Fahrten sind wieder fällig</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation>Velotta ist nicht erreichbar. Prüfe deine Verbindung.</translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation>Es wurde kein Grund angegeben.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation>%1 um %2</translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation>d. MMM yyyy</translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation>Datum unbekannt</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was ridden.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>ddd d MMM yyyy</source>
        <comment>QLocale date format: Wed 1 May 2024</comment>
        <translation>ddd, d. MMM yyyy</translation>
    </message>
    <message>
        <source>Sent</source>
        <comment>state of a ride</comment>
        <translation>Gesendet</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation>Neuer Versuch</translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation>Aufgegeben</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>%1 km</source>
        <extracomment>A distance in kilometres.</extracomment>
        <translation>%1&#xa0;km</translation>
    </message>
    <message>
        <source>%1 mi</source>
        <extracomment>A distance in miles.</extracomment>
        <translation>%1&#xa0;mi</translation>
    </message>
    <message>
        <source>%1:%2</source>
        <extracomment>A ride&apos;s duration: %1 hours, %2 minutes (two digits).</extracomment>
        <translation>%1:%2</translation>
    </message>
    <message>
        <source>%1 W</source>
        <extracomment>Average power in watts.</extracomment>
        <translation>%1&#xa0;W</translation>
    </message>
    <message>
        <source>Sent to Velotta on %1</source>
        <extracomment>%1 is a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Am %1 an Velotta gesendet</translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation>An Velotta gesendet</translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation>Wird bei der nächsten Prüfung gesendet</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Versuch %1 von %2 fehlgeschlagen: %3 Neuer Versuch am %4.</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation>Versuch %1 von %2 fehlgeschlagen: %3</translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>Nach %n Versuch aufgegeben: %2</numerusform>
            <numerusform>Nach %n Versuchen aufgegeben: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation>Wird nicht gesendet: %1</translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation>Die Datei ist nicht mehr im Zwift-Ordner.</translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation>Noch keine Fahrten</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation>Der Zwift-Ordner kann nicht gelesen werden; angezeigt werden die Fahrten, die sich Velotta gemerkt hat</translation>
    </message>
    <message>
        <source>%1.</source>
        <extracomment>A reason given without a full stop, made a sentence; %1 is the reason.</extracomment>
        <translation>%1.</translation>
    </message>
</context>
<context>
    <name>velotta::SetupWindow</name>
    <message>
        <source>Velotta Sync keeps your sign-in in your desktop&apos;s keyring, and this desktop has none running. Install one, such as GNOME Keyring (the gnome-keyring package) or KeePassXC with its Secret Service turned on, then log out and back in. Until then you can sign in, but you will be asked again next time.</source>
        <translation>Velotta Sync bewahrt deine Anmeldung im Schlüsselbund deiner Desktop-Umgebung auf, aber auf diesem Desktop läuft keiner. Installiere einen, etwa GNOME Keyring (das Paket gnome-keyring) oder KeePassXC mit eingeschaltetem Secret Service, und melde dich dann vom Desktop ab und wieder an. Bis dahin kannst du dich anmelden, wirst aber beim nächsten Mal erneut gefragt.</translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation>Velotta erreicht deinen Schlüsselbund nicht, um deine Anmeldung aufzubewahren. Entsperre ihn oder starte den Schlüsselbund deiner Desktop-Umgebung; Velotta macht von selbst weiter, sobald er antwortet.</translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation>Deine gespeicherte Anmeldung wird geöffnet</translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation>Melde dich an, um deine Zwift-Fahrten zu senden</translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Wähle deinen Zwift-Ordner</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Deine Zwift-Fahrten werden gesendet: %1 von %2</translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation>Velotta kann den Zwift-Ordner nicht öffnen. Erlaube deinem Benutzer in den Berechtigungen des Ordners, ihn zu lesen.</translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation>Warte auf die erste Zwift-Fahrt auf diesem Computer</translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation>Velotta ist gerade nicht erreichbar; deine Fahrten warten und werden gesendet, sobald es antwortet</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n Fahrt wird erneut gesendet, sobald Velotta erreichbar ist</numerusform>
            <numerusform>%n Fahrten werden erneut gesendet, sobald Velotta erreichbar ist</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta kann den Zwift-Ordner nicht überwachen; es sucht jede Minute nach neuen Fahrten</numerusform>
            <numerusform>Velotta kann den Zwift-Ordner nicht überwachen; es sucht alle %n Minuten nach neuen Fahrten</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation>Bereit für deine nächste Zwift-Fahrt</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>%n Zwift-Fahrt in Velotta</numerusform>
            <numerusform>%n Zwift-Fahrten in Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation>Zuletzt geprüft um %1</translation>
    </message>
</context>
</TS>
