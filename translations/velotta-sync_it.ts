<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation>Informazioni su Velotta Sync</translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation>Velotta Sync %1</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation>Invia al tuo account Velotta le uscite registrate da Zwift, ognuna una sola volta.</translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation>Installato tramite i pacchetti del tuo sistema, che si occupano anche di aggiornarlo.</translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation>Installato per te; una versione firmata si mantiene aggiornata da sola.</translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation>Se qualcosa va storto: &quot;velotta-sync --status&quot; in un terminale elenca ogni uscita e che fine ha fatto. Gli avvisi finiscono nel registro di sistema (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; mostra ogni passaggio.</translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation>Per segnalare un problema, apri una segnalazione nel tracker del progetto indicando questa versione, il tuo desktop e la distribuzione, l&apos;output di &quot;velotta-sync --status&quot; e le righe del registro attorno al problema. Il registro non contiene mai i tuoi dati di accesso.</translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation>La tua email Velotta</translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation>Codice inviato a %1</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Invia codice</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation>Codice</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Accedi</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation>Scansiona invece con l&apos;iPhone</translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation>Usa un&apos;altra email</translation>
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
        <translation>Velotta Sync è già in esecuzione; ora usa %1 come cartella di Zwift.</translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>il Velotta Sync in esecuzione non ha accettato %1 come cartella di Zwift</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync è già in esecuzione ma non ha risposto; %1 non è stata adottata (chiudilo, poi avvialo di nuovo con --folder)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n uscita è di nuovo da inviare; il Velotta Sync in esecuzione la invierà quando sarà configurato (accesso effettuato e una cartella di Zwift)</numerusform>
            <numerusform>%n uscite sono di nuovo da inviare; il Velotta Sync in esecuzione le invierà quando sarà configurato (accesso effettuato e una cartella di Zwift)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n uscita è di nuovo da inviare; il Velotta Sync in esecuzione la invia ora</numerusform>
            <numerusform>%n uscite sono di nuovo da inviare; il Velotta Sync in esecuzione le invia ora</numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>il Velotta Sync in esecuzione non ha accettato %1 come nome di un&apos;uscita</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation>Velotta Sync sta eseguendo un&apos;operazione singola; esegui di nuovo --retry quando sarà terminata</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation>Velotta Sync è già in esecuzione ma non ha risposto; nessuna uscita è stata rimessa in coda (chiudilo, poi esegui di nuovo --retry)</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation>Velotta Sync sta eseguendo un&apos;operazione singola; esegui di nuovo --status quando sarà terminata</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation>Velotta Sync è già in esecuzione ma non ha risposto (chiudilo, poi esegui di nuovo --status)</translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation>In attesa che il Velotta Sync in esecuzione termini…</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation>Velotta Sync è già in esecuzione; gli è stato chiesto di mostrarsi.</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation>Velotta Sync è già in esecuzione; prima chiudilo</translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation>nessuna cartella per i dati dell&apos;app (imposta HOME o XDG_DATA_HOME); serve per il registro delle uscite inviate</translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Velotta Sync %1, in esecuzione senza finestre (Ctrl-C lo arresta)</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation>Invia ora le nuove uscite</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Cambia cartella di Zwift…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Impostazioni…</translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation>Configura…</translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation>Le tue uscite…</translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation>Informazioni su Velotta Sync…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Esci da Velotta Sync</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <extracomment>%1 is the version, %2 the build number.</extracomment>
        <translation>Versione %1 (%2)</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Versione %1</translation>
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
            <numerusform>%n uscita di Zwift inviata a Velotta</numerusform>
            <numerusform>%n uscite di Zwift inviate a Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation>Inviata: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n uscita di Zwift richiede la tua attenzione</numerusform>
            <numerusform>%n uscite di Zwift richiedono la tua attenzione</numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation>La finestra delle uscite mostra il motivo e ti permette di riprovare.</translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation>Scansiona con la fotocamera dell&apos;iPhone per accedere</translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation>Usa invece l&apos;email</translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n uscita richiede attenzione</numerusform>
            <numerusform>%n uscite richiedono attenzione</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideReason</name>
    <message>
        <source>Too small to be a ride</source>
        <translation>File troppo piccolo per essere un&apos;uscita</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Nessuna connessione</translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation>Risposta inattesa</translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation>Velotta non è riuscita a leggere il file</translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation>La sua voce è stata scritta in un formato che questa versione non sa leggere; viene inviata di nuovo solo se lo chiedi</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation>Impossibile leggere il file</translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation>File troppo grande per un&apos;uscita</translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation>Modificato durante la lettura; si riproverà la prossima volta</translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation>Interrotto prima dell&apos;invio</translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation>La cartella di Zwift è sparita prima della lettura</translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation>Impossibile salvare l&apos;elenco delle uscite inviate</translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation>nessun motivo indicato</translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation>inviata</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>saltata: %1</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <extracomment>%1 is the attempt, %2 the reason, %3 a date and time.</extracomment>
        <translation>non riuscita (tentativo %1): %2; prossimo tentativo: %3</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation>non riuscita (tentativo %1): %2; abbandonata, esegui velotta-sync --retry per inviarla</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>in attesa: %1</translation>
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
        <translation>Le tue uscite</translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>%1. Per ognuna è indicato perché non è stata inviata.</translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation>Tutto ciò che Velotta Sync ha trovato nella tua cartella di Zwift.</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation>Al momento la cartella di Zwift non è leggibile, quindi questo elenco mostra solo le uscite che Velotta Sync ricorda.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Riprova</translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation>Ancora nessuna uscita. Le uscite compaiono qui non appena Zwift le salva nella tua cartella di Zwift.</translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation>Riprova tutte</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation>Le tue uscite di Zwift su Velotta</translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation>Ogni uscita di Zwift arriva da sola su Velotta</translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation>Arrivano anche le tue uscite passate di Zwift</translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation>Non si perde nulla: potenza, frequenza cardiaca e cadenza</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fatto</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Accesso effettuato</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Disconnetti</translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation>Invia ora le nuove uscite</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Cambia cartella di Zwift…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Esci da Velotta Sync</translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Manca circa un minuto.</numerusform>
            <numerusform>Mancano circa %n minuti.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation>Nessun account Velotta usa questa email. Prima registrati su Velotta dal tuo iPhone.</translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation>Il codice non ha funzionato. Controllalo o inviane uno nuovo.</translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation>Troppi codici richiesti. Attendi un minuto e riprova.</translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation>La password non ha funzionato. Controllala e riprova.</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation>Impossibile raggiungere Velotta. Controlla la connessione e riprova.</translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Invio delle tue uscite di Zwift: %1 di %2</translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation>%1 Puoi chiudere questa finestra. Velotta Sync continua l&apos;invio in background.</translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>Le tue uscite: %1</translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation>Le tue uscite</translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation>Avvisami quando le uscite vengono inviate o richiedono attenzione</translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation>Apri all&apos;accesso al computer</translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation>Le uscite arrivano su Velotta solo mentre questa app è aperta.</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation>Impossibile interpretare l&apos;elenco delle uscite inviate (%1). È stato conservato come %2 ed è stato iniziato un nuovo elenco.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>Impossibile mettere da parte l&apos;elenco illeggibile delle uscite inviate (%1): %2.</translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation>Impossibile leggere l&apos;elenco delle uscite inviate (%1): %2.</translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation>Impossibile salvare l&apos;elenco delle uscite inviate (%1): %2.</translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation>%1 non era un file; è stato conservato come %2.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation>Impossibile mettere da parte %1, che non è un file: %2.</translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Il registro delle ultime uscite inviate (%1) contiene voci che questa versione non sa leggere. È stato conservato come %2. L&apos;uscita che vi compare non verrà inviata di nuovo, a meno che tu non lo chieda.</numerusform>
            <numerusform>Il registro delle ultime uscite inviate (%1) contiene voci che questa versione non sa leggere. È stato conservato come %2. Le %n uscite che vi compaiono non verranno inviate di nuovo, a meno che tu non lo chieda.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Il registro delle ultime uscite inviate (%1) contiene voci che questa versione non sa leggere. L&apos;uscita che vi compare non verrà inviata di nuovo, a meno che tu non lo chieda.</numerusform>
            <numerusform>Il registro delle ultime uscite inviate (%1) contiene voci che questa versione non sa leggere. Le %n uscite che vi compaiono non verranno inviate di nuovo, a meno che tu non lo chieda.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation>Impossibile inviare un codice. Riprova.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation>Impossibile accedere. Riprova.</translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation>Impossibile mostrare un codice. Controlla la connessione e riprova.</translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation>Scegli la cartella in cui Zwift salva le tue uscite.</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Usa questa cartella</translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation>%1 (vedi --help)</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>Mostra questo testo.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Mostra la versione.</translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation>Funziona senza finestre: stampa lo stato man mano che cambia e, quando devi accedere, un codice QR da scansionare con l&apos;app Velotta. Ctrl-C lo arresta.</translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation>Invia ciò che è in attesa in un solo passaggio, stampa i conteggi ed esce (per gli script).</translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation>Stampa ogni uscita con la sua data e che fine ha fatto (inviata, saltata, in errore, abbandonata), poi la cartella di Zwift e l&apos;accesso, ed esce.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nome</translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation>Rimette in coda l&apos;uscita non riuscita o abbandonata &lt;nome&gt; (un nome di file come lo mostra --status, oppure tutte, con &quot;all&quot;), poi invia ciò che è in attesa in un solo passaggio come --once; se Velotta Sync è già in esecuzione, viene chiesto a lui di farlo.</translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation>Dimentica l&apos;accesso salvato; il registro delle uscite inviate rimane.</translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation>Con --headless: mostra il codice QR per accedere anche quando l&apos;output non è un terminale (senza questa opzione, il codice viene mostrato solo in un terminale).</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>cartella</translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation>Usa &lt;cartella&gt; come cartella di Zwift d&apos;ora in poi (viene ricordata, come scegliendola nell&apos;app; un Velotta Sync in esecuzione la adotta).</translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation>Registra anche ciò che fa l&apos;app, non solo i suoi avvisi, sullo standard error (mai un token o un codice).</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argomento inatteso %1</translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation>--headless, --once, --status, --retry e --sign-out non si possono combinare tra loro</translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation>--sign-in va usata con --headless</translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>--retry accetta il nome di file di un&apos;uscita come lo mostra --status, oppure &quot;all&quot;; %1 non lo è</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation>%1 non è una cartella</translation>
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
        <translation>Invia al tuo account Velotta le uscite registrate da Zwift.

Senza opzioni mostra la sua icona nell&apos;area di notifica e la finestra di configurazione quando è
presente un display, altrimenti funziona come --headless.

--retry mentre Velotta Sync è in esecuzione passa l&apos;uscita alla copia in esecuzione, che la invia.

Codice di ritorno: 0 fatto; 1 avvio non riuscito, un&apos;opzione non valida, o --retry non ha
trovato quell&apos;uscita; 4 --once o --sign-out mentre Velotta Sync è in esecuzione, --status o
--retry mentre esegue --once o simili, o --folder, --status o --retry quando la copia in
esecuzione non risponde; 128 + il numero del segnale quando --once viene interrotto da un
segnale. Con --once, e con --retry quando nessuna copia è in esecuzione: 2 accesso necessario;
3 la cartella di Zwift non è leggibile; 5 il portachiavi non è raggiungibile; 6 il registro
delle uscite inviate non può essere conservato; 7 un&apos;uscita non è riuscita o Velotta non era
raggiungibile (quelle uscite vengono ritentate più tardi).</translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation>Mostra uscite</translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation>Velotta Sync è già in esecuzione qui, senza finestre.</translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation>Arresto dopo l&apos;uscita in fase di invio (premi di nuovo Ctrl-C per arrestare subito)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Arresto in corso</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Accesso effettuato</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Accesso effettuato come %1</translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation>Accesso non effettuato: esegui velotta-sync --headless --sign-in in un terminale per accedere</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Cartella di Zwift: %1</translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation>Accedi con l&apos;app Velotta sul telefono: scansiona questo codice o apri il link sul telefono.</translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the link the phone opens.</extracomment>
        <translation>Link di associazione: %1</translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation>Codice di associazione: %1 (valido fino alle %2)</translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation>Passaggio terminato: %1</translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation>, accesso necessario</translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation>, cartella illeggibile</translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation>il portachiavi non è raggiungibile, quindi l&apos;accesso salvato non può essere letto; sblocca o avvia il portachiavi del desktop</translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation>accesso non effettuato; esegui velotta-sync --headless --sign-in per accedere</translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation>impossibile avviare un passaggio (nessuna cartella di Zwift)</translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation>Velotta ha chiesto di accedere di nuovo; esegui velotta-sync --headless --sign-in per accedere</translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation>impossibile leggere la cartella di Zwift %1</translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation>Velotta non è raggiungibile; le uscite in attesa verranno inviate alla prossima esecuzione</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n uscita non riuscita; verrà ritentata in un&apos;esecuzione successiva</numerusform>
            <numerusform>%n uscite non riuscite; verranno ritentate in un&apos;esecuzione successiva</numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation>impossibile rimuovere l&apos;accesso salvato (l&apos;archivio dei segreti non ha risposto)</translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation>Disconnesso; il registro delle uscite inviate viene conservato</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Accesso non effettuato</translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation>nessuna uscita da inviare di nuovo</translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation>%1 non è un&apos;uscita non riuscita o abbandonata</translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation>Cartella di Zwift: nessuna scelta</translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation>Cartella di Zwift: %1 (non leggibile)</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Cartella di Zwift: %1</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Accesso effettuato</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Accesso effettuato come %1</translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation>Accesso: sconosciuto, il portachiavi non è raggiungibile</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n uscita è di nuovo da inviare</numerusform>
            <numerusform>%n uscite sono di nuovo da inviare</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation>Impossibile raggiungere Velotta. Controlla la connessione.</translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation>Nessun motivo indicato.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation>%1 alle %2</translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation>d MMM yyyy</translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation>Data sconosciuta</translation>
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
        <translation>Inviata</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation>In attesa</translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation>Nuovo tentativo</translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation>Abbandonata</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation>Saltata</translation>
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
        <translation>Inviata a Velotta il %1</translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation>Inviata a Velotta</translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation>Verrà inviata al prossimo controllo</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Tentativo %1 di %2 non riuscito: %3 Nuovo tentativo il %4.</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation>Tentativo %1 di %2 non riuscito: %3</translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>Abbandonata dopo %n tentativo: %2</numerusform>
            <numerusform>Abbandonata dopo %n tentativi: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation>Non verrà inviata: %1</translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation>Il file non è più nella cartella di Zwift.</translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation>Ancora nessuna uscita</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation>La cartella di Zwift non è leggibile; sono mostrate le uscite che Velotta ricorda</translation>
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
        <translation>Velotta Sync conserva il tuo accesso nel portachiavi del desktop, ma su questo desktop non ce n&apos;è nessuno in esecuzione. Installane uno, come GNOME Keyring (il pacchetto gnome-keyring) o KeePassXC con il suo Secret Service attivato, poi esci dalla sessione e rientra. Fino ad allora puoi accedere, ma ti verrà chiesto di nuovo la prossima volta.</translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation>Velotta non riesce a raggiungere il portachiavi per conservare il tuo accesso. Sbloccalo o avvia il portachiavi del desktop; Velotta riprende da sola non appena risponde.</translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation>Apertura dell&apos;accesso salvato</translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation>Accedi per inviare le tue uscite di Zwift</translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Scegli la cartella di Zwift</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Invio delle tue uscite di Zwift: %1 di %2</translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation>Velotta non riesce ad aprire la cartella di Zwift. Consenti al tuo utente di leggerla nei permessi della cartella.</translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation>In attesa della prima uscita di Zwift su questo computer</translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation>Al momento Velotta non è raggiungibile; le tue uscite restano in attesa e verranno inviate quando risponde</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n uscita verrà inviata di nuovo quando Velotta sarà raggiungibile</numerusform>
            <numerusform>%n uscite verranno inviate di nuovo quando Velotta sarà raggiungibile</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta non riesce a sorvegliare la cartella di Zwift; controlla se ci sono nuove uscite ogni minuto</numerusform>
            <numerusform>Velotta non riesce a sorvegliare la cartella di Zwift; controlla se ci sono nuove uscite ogni %n minuti</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation>Pronto per la tua prossima uscita su Zwift</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>%n uscita di Zwift su Velotta</numerusform>
            <numerusform>%n uscite di Zwift su Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation>Ultimo controllo alle %1</translation>
    </message>
</context>
</TS>
