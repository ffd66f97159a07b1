<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation>Over Velotta Sync</translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation>Velotta Sync %1</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation>Stuurt de ritten die Zwift opneemt naar je Velotta-account, elke rit één keer.</translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation>Geïnstalleerd via de pakketten van je systeem, die het ook bijwerken.</translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation>Alleen voor jou geïnstalleerd; een ondertekende versie werkt zichzelf bij.</translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation>Als er iets misgaat: &quot;velotta-sync --status&quot; in een terminal toont elke rit en wat ermee is gebeurd. Waarschuwingen gaan naar het journaal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; toont elke stap.</translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation>Meld een probleem door een issue te openen in de tracker van het project, met deze versie, je desktop en distributie, de uitvoer van &quot;velotta-sync --status&quot; en de logregels rond het probleem. Het logboek bevat nooit je inloggegevens.</translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation>Je Velotta-e-mailadres</translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation>Code verstuurd naar %1</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-mailadres</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Code versturen</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation>Code</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Inloggen</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Wachtwoord</translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation>Toch scannen met je iPhone</translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation>Ander e-mailadres gebruiken</translation>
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
        <translation>Velotta Sync draait al; het gebruikt nu %1 als Zwift-map.</translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>de actieve Velotta Sync accepteerde %1 niet als Zwift-map</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync draait al, maar antwoordde niet; %1 is niet overgenomen (stop het en start opnieuw met --folder)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n rit staat weer klaar; de actieve Velotta Sync verstuurt hem zodra het is ingesteld (ingelogd, met een Zwift-map)</numerusform>
            <numerusform>%n ritten staan weer klaar; de actieve Velotta Sync verstuurt ze zodra het is ingesteld (ingelogd, met een Zwift-map)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n rit staat weer klaar; de actieve Velotta Sync verstuurt hem nu</numerusform>
            <numerusform>%n ritten staan weer klaar; de actieve Velotta Sync verstuurt ze nu</numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>de actieve Velotta Sync accepteerde %1 niet als naam van een rit</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation>Velotta Sync voert een eenmalige taak uit; voer --retry opnieuw uit als die klaar is</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation>Velotta Sync draait al, maar antwoordde niet; er is niets klaargezet (stop het en voer --retry opnieuw uit)</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation>Velotta Sync voert een eenmalige taak uit; voer --status opnieuw uit als die klaar is</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation>Velotta Sync draait al, maar antwoordde niet (stop het en voer --status opnieuw uit)</translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation>Wachten tot de actieve Velotta Sync gestopt is…</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation>Velotta Sync draait al en is gevraagd zich te tonen.</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation>Velotta Sync draait al; stop het eerst</translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation>geen map voor de gegevens van de app (stel HOME of XDG_DATA_HOME in); de lijst van verstuurde ritten heeft er een nodig</translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Velotta Sync %1, draait zonder vensters (Ctrl-C stopt het)</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation>Nieuwe ritten nu versturen</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Zwift-map wijzigen…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Instellingen…</translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation>Instellen…</translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation>Je ritten…</translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation>Over Velotta Sync…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Velotta Sync afsluiten</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <extracomment>%1 is the version, %2 the build number.</extracomment>
        <translation>Versie %1 (%2)</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Versie %1</translation>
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
            <numerusform>%n Zwift-rit naar Velotta verstuurd</numerusform>
            <numerusform>%n Zwift-ritten naar Velotta verstuurd</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation>Verstuurd: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n Zwift-rit vraagt je aandacht</numerusform>
            <numerusform>%n Zwift-ritten vragen je aandacht</numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation>Het rittenvenster laat zien waarom, en je kunt het daar opnieuw proberen.</translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation>Scan met de camera van je iPhone om in te loggen</translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation>Toch e-mail gebruiken</translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n rit vraagt aandacht</numerusform>
            <numerusform>%n ritten vragen aandacht</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideReason</name>
    <message>
        <source>Too small to be a ride</source>
        <translation>Te klein voor een rit</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Geen verbinding</translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation>Onverwacht antwoord</translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation>Velotta kon het bestand niet lezen</translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation>De gegevens ervan zijn opgeslagen in een vorm die deze versie niet kan lezen; de rit wordt alleen opnieuw verstuurd als je erom vraagt</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation>Kon het bestand niet lezen</translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation>Te groot voor een rit</translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation>Gewijzigd tijdens het lezen; wordt de volgende keer opnieuw geprobeerd</translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation>Gestopt voordat de rit verstuurd was</translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation>De Zwift-map verdween voordat de rit gelezen was</translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation>De lijst van verstuurde ritten kan niet worden opgeslagen</translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation>er is geen reden opgegeven</translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation>verstuurd</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>overgeslagen: %1</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <extracomment>%1 is the attempt, %2 the reason, %3 a date and time.</extracomment>
        <translation>mislukt (poging %1): %2; volgende poging %3</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation>mislukt (poging %1): %2; opgegeven, voer velotta-sync --retry uit om de rit te versturen</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>wacht: %1</translation>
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
        <translation>Je ritten</translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>%1. Bij elke rit staat waarom hij niet is verstuurd.</translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation>Alles wat Velotta Sync in je Zwift-map heeft gevonden.</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation>De Zwift-map kan nu niet worden gelezen, dus deze lijst toont alleen de ritten die Velotta Sync heeft onthouden.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Opnieuw proberen</translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation>Nog geen ritten. Ritten verschijnen hier zodra Zwift ze in je Zwift-map opslaat.</translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation>Alles opnieuw proberen</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation>Je Zwift-ritten in Velotta</translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation>Elke Zwift-rit gaat vanzelf naar Velotta</translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation>Ook je eerdere Zwift-ritten gaan mee</translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation>Er gaat niets verloren: vermogen, hartslag en cadans</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Klaar</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Ingelogd</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Uitloggen</translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation>Nieuwe ritten nu versturen</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Zwift-map wijzigen…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Velotta Sync afsluiten</translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Nog ongeveer een minuut.</numerusform>
            <numerusform>Nog ongeveer %n minuten.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation>Er is geen Velotta-account met dat e-mailadres. Maak eerst een account aan in Velotta op je iPhone.</translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation>Die code werkte niet. Controleer hem of stuur een nieuwe.</translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation>Te veel codes aangevraagd. Wacht een minuut en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation>Dat wachtwoord werkte niet. Controleer het en probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation>Kon Velotta niet bereiken. Controleer je verbinding en probeer het opnieuw.</translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Je Zwift-ritten versturen: %1 van %2</translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation>%1 Je kunt dit venster sluiten. Velotta Sync blijft op de achtergrond versturen.</translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>Je ritten: %1</translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation>Je ritten</translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation>Laat het me weten als ritten verstuurd zijn of aandacht vragen</translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation>Openen bij aanmelden</translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation>Ritten gaan alleen naar Velotta zolang deze app open is.</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation>De lijst van verstuurde ritten (%1) was onleesbaar. Hij is bewaard als %2 en er is een nieuwe lijst begonnen.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>Kan de onleesbare lijst van verstuurde ritten (%1) niet opzijzetten: %2.</translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation>Kan de lijst van verstuurde ritten (%1) niet lezen: %2.</translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation>Kan de lijst van verstuurde ritten (%1) niet opslaan: %2.</translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation>%1 was geen bestand; het is bewaard als %2.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation>Kan %1, dat geen bestand is, niet opzijzetten: %2.</translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Het overzicht van de laatst verstuurde ritten (%1) bevat gegevens die deze versie niet kan lezen. Het is bewaard als %2. De rit die erin staat, wordt alleen opnieuw verstuurd als je erom vraagt.</numerusform>
            <numerusform>Het overzicht van de laatst verstuurde ritten (%1) bevat gegevens die deze versie niet kan lezen. Het is bewaard als %2. De %n ritten die erin staan, worden alleen opnieuw verstuurd als je erom vraagt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Het overzicht van de laatst verstuurde ritten (%1) bevat gegevens die deze versie niet kan lezen. De rit die erin staat, wordt alleen opnieuw verstuurd als je erom vraagt.</numerusform>
            <numerusform>Het overzicht van de laatst verstuurde ritten (%1) bevat gegevens die deze versie niet kan lezen. De %n ritten die erin staan, worden alleen opnieuw verstuurd als je erom vraagt.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation>Kon geen code versturen. Probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation>Kon niet inloggen. Probeer het opnieuw.</translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation>Kon geen code tonen. Controleer je verbinding en probeer het opnieuw.</translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation>Kies de map waarin Zwift je ritten opslaat.</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Deze map gebruiken</translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation>%1 (zie --help)</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>Deze tekst tonen.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>De versie tonen.</translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation>Zonder vensters draaien: de status tonen zodra die verandert en, als je moet inloggen, een QR-code om te scannen met de Velotta-app. Ctrl-C stopt het.</translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation>Alles wat klaarstaat in één ronde versturen, de aantallen tonen en afsluiten (voor scripts).</translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation>Elke rit tonen met de datum en wat ermee is gebeurd (verstuurd, overgeslagen, mislukt, opgegeven), daarna de Zwift-map en de inlogstatus, en afsluiten.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>naam</translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation>De mislukte of opgegeven rit &lt;naam&gt; (een bestandsnaam zoals --status die toont, of alle ritten, met &quot;all&quot;) weer klaarzetten en daarna alles wat klaarstaat in één ronde versturen, zoals --once; een actieve Velotta Sync wordt gevraagd dit in plaats daarvan te doen.</translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation>De opgeslagen inloggegevens vergeten; de lijst van verstuurde ritten blijft bewaard.</translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation>Met --headless: de QR-code om in te loggen ook tonen als de uitvoer geen terminal is (zonder deze optie krijgt alleen een terminal de code te zien).</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>map</translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation>&lt;map&gt; voortaan als Zwift-map gebruiken (dit wordt onthouden, net als een keuze in de app; een actieve Velotta Sync neemt hem over).</translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation>Ook vastleggen wat de app doet, niet alleen de waarschuwingen, op de standaardfoutuitvoer (nooit een token of code).</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>onverwacht argument %1</translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation>--headless, --once, --status, --retry en --sign-out kunnen niet worden gecombineerd</translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation>--sign-in gaat alleen samen met --headless</translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>--retry verwacht de bestandsnaam van een rit zoals --status die toont, of &quot;all&quot;; %1 is dat niet</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation>%1 is geen map</translation>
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
        <translation>Stuurt de ritten die Zwift opneemt naar je Velotta-account.

Zonder opties toont het een pictogram in het systeemvak en het instelvenster als er een
beeldscherm is, en werkt het anders als --headless.

--retry terwijl Velotta Sync draait, geeft de rit door aan de actieve kopie, die hem verstuurt.

Afsluitstatus: 0 klaar; 1 kon niet starten, een ongeldige optie, of --retry vond zo&apos;n rit niet;
4 --once of --sign-out terwijl Velotta Sync draait, --status of --retry terwijl het --once of
iets dergelijks uitvoert, of --folder, --status of --retry als de actieve kopie niet antwoordt;
128 + het nummer van het signaal als --once door een signaal wordt gestopt. Met --once, en met
--retry als er geen kopie draait: 2 inloggen nodig; 3 de Zwift-map kan niet worden gelezen; 5
de sleutelbos is niet bereikbaar; 6 de lijst van verstuurde ritten kan niet worden bijgehouden;
7 een rit is mislukt of Velotta was niet bereikbaar (die ritten worden later opnieuw
geprobeerd).</translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation>Ritten tonen</translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation>Velotta Sync draait hier al, zonder vensters.</translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation>Stopt na de rit die nu wordt verstuurd (druk nogmaals op Ctrl-C om meteen te stoppen)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Wordt gestopt</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Ingelogd</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Ingelogd als %1</translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation>Niet ingelogd: voer velotta-sync --headless --sign-in uit in een terminal om in te loggen</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Zwift-map: %1</translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation>Log in met de Velotta-app op je telefoon: scan deze code of open de link op de telefoon.</translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the link the phone opens.</extracomment>
        <translation>Koppellink: %1</translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation>Koppelcode: %1 (geldig tot %2)</translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation>Ronde klaar: %1</translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation>, inloggen nodig</translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation>, map onleesbaar</translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation>de sleutelbos is niet bereikbaar, dus de opgeslagen inloggegevens kunnen niet worden gelezen; ontgrendel of start de sleutelbos van je desktop</translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation>niet ingelogd; voer velotta-sync --headless --sign-in uit om in te loggen</translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation>er kon geen ronde worden gestart (geen Zwift-map)</translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation>Velotta vraagt je opnieuw in te loggen; voer velotta-sync --headless --sign-in uit om in te loggen</translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation>kan de Zwift-map %1 niet lezen</translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation>Velotta is niet bereikbaar; de wachtende ritten worden de volgende keer verstuurd</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n rit is mislukt; hij wordt een volgende keer opnieuw geprobeerd</numerusform>
            <numerusform>%n ritten zijn mislukt; ze worden een volgende keer opnieuw geprobeerd</numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation>de opgeslagen inloggegevens konden niet worden verwijderd (de sleutelbos antwoordde niet)</translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation>Uitgelogd; de lijst van verstuurde ritten blijft bewaard</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Niet ingelogd</translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation>er hoeft geen rit opnieuw te worden verstuurd</translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation>%1 is geen mislukte of opgegeven rit</translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation>Zwift-map: niet gekozen</translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation>Zwift-map: %1 (niet leesbaar)</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Zwift-map: %1</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Ingelogd</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Ingelogd als %1</translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation>Inlogstatus: onbekend, de sleutelbos is niet bereikbaar</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n rit staat weer klaar</numerusform>
            <numerusform>%n ritten staan weer klaar</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation>Kon Velotta niet bereiken. Controleer je verbinding.</translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation>Er is geen reden opgegeven.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation>%1 om %2</translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation>d MMM yyyy</translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation>Datum onbekend</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was ridden.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>ddd d MMM yyyy</source>
        <comment>QLocale date format: Wed 1 May 2024</comment>
        <translation>ddd d MMM yyyy</translation>
    </message>
    <message>
        <source>Sent</source>
        <comment>state of a ride</comment>
        <translation>Verstuurd</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation>Wachtend</translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation>Nieuwe poging</translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation>Opgegeven</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation>Overgeslagen</translation>
    </message>
    <message>
        <source>%1 km</source>
        <extracomment>A distance in kilometres.</extracomment>
        <translation>%1 km</translation>
    </message>
    <message>
        <source>%1 mi</source>
        <extracomment>A distance in miles.</extracomment>
        <translation>%1 mi</translation>
    </message>
    <message>
        <source>%1:%2</source>
        <extracomment>A ride&apos;s duration: %1 hours, %2 minutes (two digits).</extracomment>
        <translation>%1:%2</translation>
    </message>
    <message>
        <source>%1 W</source>
        <extracomment>Average power in watts.</extracomment>
        <translation>%1 W</translation>
    </message>
    <message>
        <source>Sent to Velotta on %1</source>
        <extracomment>%1 is a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Naar Velotta verstuurd op %1</translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation>Naar Velotta verstuurd</translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation>Wordt bij de volgende controle verstuurd</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Poging %1 van %2 mislukt: %3 Nieuwe poging op %4.</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation>Poging %1 van %2 mislukt: %3</translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>Opgegeven na %n poging: %2</numerusform>
            <numerusform>Opgegeven na %n pogingen: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation>Wordt niet verstuurd: %1</translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation>Het bestand staat niet meer in de Zwift-map.</translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation>Nog geen ritten</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation>De Zwift-map kan niet worden gelezen; de ritten die Velotta heeft onthouden, worden getoond</translation>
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
        <translation>Velotta Sync bewaart je inloggegevens in de sleutelbos van je desktop, maar op deze desktop draait er geen. Installeer er een, zoals GNOME Keyring (het pakket gnome-keyring) of KeePassXC met de Secret Service ingeschakeld, en meld je daarna af en weer aan. Tot die tijd kun je inloggen, maar moet je dat de volgende keer opnieuw doen.</translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation>Velotta kan je sleutelbos niet bereiken om je inloggegevens te bewaren. Ontgrendel hem, of start de sleutelbos van je desktop; Velotta gaat vanzelf verder zodra hij antwoordt.</translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation>Je opgeslagen inloggegevens worden geopend</translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation>Log in om je Zwift-ritten te versturen</translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Kies je Zwift-map</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Je Zwift-ritten versturen: %1 van %2</translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation>Velotta kan de Zwift-map niet openen. Geef je gebruiker leesrechten in de toegangsrechten van de map.</translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation>Wachten op de eerste Zwift-rit op deze computer</translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation>Velotta is nu niet bereikbaar; je ritten wachten en worden verstuurd zodra het weer antwoordt</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n rit wordt opnieuw verstuurd zodra Velotta bereikbaar is</numerusform>
            <numerusform>%n ritten worden opnieuw verstuurd zodra Velotta bereikbaar is</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta kan de Zwift-map niet volgen; het controleert elke minuut op nieuwe ritten</numerusform>
            <numerusform>Velotta kan de Zwift-map niet volgen; het controleert elke %n minuten op nieuwe ritten</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation>Klaar voor je volgende Zwift-rit</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>%n Zwift-rit in Velotta</numerusform>
            <numerusform>%n Zwift-ritten in Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation>Laatst gecontroleerd om %1</translation>
    </message>
</context>
</TS>
