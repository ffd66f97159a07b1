<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation>À propos de Velotta Sync</translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation>Velotta Sync %1</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation>Envoie les sorties enregistrées par Zwift vers votre compte Velotta, chacune une seule fois.</translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation>Installé par les paquets de votre système, qui le mettent aussi à jour.</translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation>Installé pour vous&#x202f;; une version signée se met à jour d’elle-même.</translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation>En cas de problème&#xa0;: «&#xa0;velotta-sync --status&#xa0;» dans un terminal liste chaque sortie et ce qu’elle est devenue. Les avertissements vont dans le journal («&#xa0;journalctl --user -b | grep -i velotta&#xa0;»)&#x202f;; «&#xa0;velotta-sync --verbose&#xa0;» affiche chaque étape.</translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation>Pour signaler un problème, ouvrez un ticket sur le suivi des tickets du projet en indiquant cette version, votre bureau et votre distribution, le résultat de «&#xa0;velotta-sync --status&#xa0;» et les lignes du journal autour du problème. Le journal ne contient jamais vos identifiants de connexion.</translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation>Votre adresse e-mail Velotta</translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation>Code envoyé à %1</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Adresse e-mail</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Envoyer le code</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation>Code</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Mot de passe</translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation>Scanner plutôt avec l’iPhone</translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation>Utiliser une autre adresse e-mail</translation>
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
        <translation>Velotta Sync est déjà en cours d’exécution&#x202f;; il utilise désormais %1 comme dossier Zwift.</translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>le Velotta Sync en cours d’exécution n’a pas accepté %1 comme dossier Zwift</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync est déjà en cours d’exécution mais n’a pas répondu&#x202f;; %1 n’a pas été pris en compte (arrêtez-le, puis relancez avec --folder)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n sortie est de nouveau à envoyer&#x202f;; le Velotta Sync en cours d’exécution l’enverra une fois configuré (connecté, avec un dossier Zwift)</numerusform>
            <numerusform>%n sorties sont de nouveau à envoyer&#x202f;; le Velotta Sync en cours d’exécution les enverra une fois configuré (connecté, avec un dossier Zwift)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n sortie est de nouveau à envoyer&#x202f;; le Velotta Sync en cours d’exécution l’envoie maintenant</numerusform>
            <numerusform>%n sorties sont de nouveau à envoyer&#x202f;; le Velotta Sync en cours d’exécution les envoie maintenant</numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>le Velotta Sync en cours d’exécution n’a pas accepté %1 comme nom de sortie</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation>Velotta Sync exécute une tâche ponctuelle&#x202f;; relancez --retry quand elle sera terminée</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation>Velotta Sync est déjà en cours d’exécution mais n’a pas répondu&#x202f;; aucune sortie n’a été remise à envoyer (arrêtez-le, puis relancez --retry)</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation>Velotta Sync exécute une tâche ponctuelle&#x202f;; relancez --status quand elle sera terminée</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation>Velotta Sync est déjà en cours d’exécution mais n’a pas répondu (arrêtez-le, puis relancez --status)</translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation>Attente de l’arrêt du Velotta Sync en cours d’exécution…</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation>Velotta Sync est déjà en cours d’exécution&#x202f;; il lui a été demandé de s’afficher.</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation>Velotta Sync est déjà en cours d’exécution&#x202f;; arrêtez-le d’abord</translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation>aucun dossier pour les données de l’application (définissez HOME ou XDG_DATA_HOME)&#x202f;; la liste des sorties envoyées en a besoin</translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Velotta Sync %1, en cours d’exécution sans fenêtre (Ctrl-C l’arrête)</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation>Envoyer les nouvelles sorties maintenant</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Changer de dossier Zwift…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Paramètres…</translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation>Configurer…</translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation>Vos sorties…</translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation>À propos de Velotta Sync…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Quitter Velotta Sync</translation>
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
            <numerusform>%n sortie Zwift envoyée à Velotta</numerusform>
            <numerusform>%n sorties Zwift envoyées à Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation>Envoyée&#xa0;: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n sortie Zwift demande votre attention</numerusform>
            <numerusform>%n sorties Zwift demandent votre attention</numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation>La fenêtre «&#xa0;Vos sorties&#xa0;» indique pourquoi et vous permet de réessayer.</translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation>Scannez avec l’appareil photo de votre iPhone pour vous connecter</translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation>Utiliser plutôt l’e-mail</translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n sortie demande votre attention</numerusform>
            <numerusform>%n sorties demandent votre attention</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideReason</name>
    <message>
        <source>Too small to be a ride</source>
        <translation>Trop petit pour être une sortie</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Pas de connexion</translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation>Réponse inattendue</translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation>Velotta n’a pas pu lire le fichier</translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation>L’entrée de cette sortie a été écrite dans un format que cette version ne sait pas lire&#x202f;; elle n’est renvoyée que si vous le demandez</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation>Impossible de lire le fichier</translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation>Trop gros pour une sortie</translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation>Modifié pendant la lecture&#x202f;; nouvel essai la prochaine fois</translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation>Arrêté avant l’envoi</translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation>Le dossier Zwift a disparu avant la lecture de la sortie</translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation>La liste des sorties envoyées ne peut pas être enregistrée</translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation>aucune raison indiquée</translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation>envoyée</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>ignorée&#xa0;: %1</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <extracomment>%1 is the attempt, %2 the reason, %3 a date and time.</extracomment>
        <translation>échec (tentative %1)&#xa0;: %2&#x202f;; prochain essai le %3</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation>échec (tentative %1)&#xa0;: %2&#x202f;; abandonnée, lancez velotta-sync --retry pour l’envoyer</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>en attente&#xa0;: %1</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <extracomment>%1 is the ride&apos;s file name, %2 its date, %3 what became of it.</extracomment>
        <translation>%1 (%2)&#xa0;: %3</translation>
    </message>
</context>
<context>
    <name>RidesView</name>
    <message>
        <source>Your rides</source>
        <translation>Vos sorties</translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>%1. Chacune indique pourquoi elle n’a pas été envoyée.</translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation>Tout ce que Velotta Sync a trouvé dans votre dossier Zwift.</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation>Le dossier Zwift ne peut pas être lu pour le moment, cette liste ne montre donc que les sorties dont Velotta Sync se souvient.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Réessayer</translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation>Aucune sortie pour l’instant. Les sorties apparaissent ici dès que Zwift les enregistre dans votre dossier Zwift.</translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation>Tout réessayer</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation>Vos sorties Zwift dans Velotta</translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation>Chaque sortie Zwift arrive toute seule dans Velotta</translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation>Vos anciennes sorties Zwift suivent aussi</translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation>Rien ne se perd&#xa0;: puissance, fréquence cardiaque et cadence</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation>Envoyer les nouvelles sorties maintenant</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Changer de dossier Zwift…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Quitter Velotta Sync</translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Environ une minute restante.</numerusform>
            <numerusform>Environ %n minutes restantes.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation>Aucun compte Velotta n’utilise cette adresse e-mail. Inscrivez-vous d’abord dans Velotta sur votre iPhone.</translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation>Ce code n’a pas fonctionné. Vérifiez-le ou demandez-en un nouveau.</translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation>Trop de codes demandés. Patientez une minute, puis réessayez.</translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation>Ce mot de passe n’a pas fonctionné. Vérifiez-le et réessayez.</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation>Impossible de joindre Velotta. Vérifiez votre connexion et réessayez.</translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Envoi de vos sorties Zwift&#xa0;: %1 sur %2</translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation>%1 Vous pouvez fermer cette fenêtre. Velotta Sync continue l’envoi en arrière-plan.</translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>Vos sorties&#xa0;: %1</translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation>Vos sorties</translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation>Me prévenir quand des sorties sont envoyées ou demandent mon attention</translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation>Ouvrir à l’ouverture de session</translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation>Les sorties ne partent vers Velotta que lorsque cette application est ouverte.</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation>La liste des sorties envoyées (%1) n’a pas pu être interprétée. Elle a été conservée sous le nom %2 et une nouvelle liste a été commencée.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>Impossible de mettre de côté la liste illisible des sorties envoyées (%1)&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation>Impossible de lire la liste des sorties envoyées (%1)&#xa0;: %2.</translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation>Impossible d’enregistrer la liste des sorties envoyées (%1)&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation>%1 n’était pas un fichier&#x202f;; il a été conservé sous le nom %2.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation>Impossible de mettre de côté %1, qui n’est pas un fichier&#xa0;: %2.</translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Le registre des dernières sorties envoyées (%1) contient des entrées que cette version ne sait pas lire. Il a été conservé sous le nom %2. La sortie qu’il mentionne n’est renvoyée que si vous le demandez.</numerusform>
            <numerusform>Le registre des dernières sorties envoyées (%1) contient des entrées que cette version ne sait pas lire. Il a été conservé sous le nom %2. Les %n sorties qu’il mentionne ne sont renvoyées que si vous le demandez.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>Le registre des dernières sorties envoyées (%1) contient des entrées que cette version ne sait pas lire. La sortie qu’il mentionne n’est renvoyée que si vous le demandez.</numerusform>
            <numerusform>Le registre des dernières sorties envoyées (%1) contient des entrées que cette version ne sait pas lire. Les %n sorties qu’il mentionne ne sont renvoyées que si vous le demandez.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation>Impossible d’envoyer un code. Réessayez.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation>Connexion impossible. Réessayez.</translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation>Impossible d’afficher un code. Vérifiez votre connexion et réessayez.</translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation>Choisissez le dossier dans lequel Zwift enregistre vos sorties.</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Utiliser ce dossier</translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation>%1 (voir --help)</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>Afficher ce texte.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Afficher la version.</translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation>Fonctionner sans fenêtre&#xa0;: afficher l’état à chaque changement et, quand vous devez vous connecter, un code QR à scanner avec l’application Velotta. Ctrl-C l’arrête.</translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation>Envoyer en un seul passage ce qui est à envoyer, afficher les totaux et quitter (pour les scripts).</translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation>Afficher chaque sortie avec sa date et ce qu’elle est devenue (envoyée, ignorée, en échec, abandonnée), puis le dossier Zwift et la connexion, et quitter.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nom</translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation>Remettre à envoyer la sortie en échec ou abandonnée &lt;nom&gt; (un nom de fichier tel que --status l’affiche, ou toutes, avec «&#xa0;all&#xa0;»), puis envoyer en un seul passage ce qui est à envoyer, comme --once&#x202f;; si Velotta Sync tourne déjà, c’est lui qui s’en charge.</translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation>Oublier la connexion enregistrée&#x202f;; la liste des sorties envoyées est conservée.</translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation>Avec --headless&#xa0;: afficher le code QR de connexion même si la sortie standard n’est pas un terminal (sans cette option, le code n’est affiché que dans un terminal).</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>dossier</translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation>Utiliser &lt;dossier&gt; comme dossier Zwift désormais (il est mémorisé, comme un choix fait dans l’application&#x202f;; un Velotta Sync en cours d’exécution le prend en compte).</translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation>Journaliser aussi sur la sortie d’erreur standard ce que fait l’application, pas seulement ses avertissements (jamais un jeton ni un code).</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argument inattendu %1</translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation>--headless, --once, --status, --retry et --sign-out s’utilisent seuls</translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation>--sign-in s’utilise avec --headless</translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>--retry attend le nom de fichier d’une sortie tel que --status l’affiche, ou «&#xa0;all&#xa0;»&#x202f;; %1 n’en est pas un</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation>%1 n’est pas un dossier</translation>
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
        <translation>Envoie les sorties enregistrées par Zwift vers votre compte Velotta.

Sans option, affiche son icône dans la zone de notification et sa fenêtre de configuration
lorsqu’un écran est disponible, et fonctionne sinon comme --headless.

Si Velotta Sync tourne, --retry confie la sortie à l’instance en cours, qui l’envoie.

Code de retour&#xa0;: 0 terminé&#x202f;; 1 démarrage impossible, option incorrecte, ou --retry n’a trouvé
aucune sortie de ce nom&#x202f;; 4 --once ou --sign-out pendant que Velotta Sync tourne, --status ou
--retry pendant qu’il exécute --once ou équivalent, ou --folder, --status ou --retry quand
l’instance en cours ne répond pas&#x202f;; 128 + le numéro du signal quand --once est arrêté par un
signal. Avec --once, et avec --retry quand aucune instance ne tourne&#xa0;: 2 connexion requise&#x202f;; 3
le dossier Zwift est illisible&#x202f;; 5 le trousseau est injoignable&#x202f;; 6 la liste des sorties
envoyées ne peut pas être tenue&#x202f;; 7 une sortie a échoué ou Velotta était injoignable (ces
sorties seront réessayées plus tard).</translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation>Afficher les sorties</translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation>Velotta Sync tourne déjà ici, sans fenêtre.</translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation>Arrêt après la sortie en cours d’envoi (appuyez de nouveau sur Ctrl-C pour arrêter immédiatement)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Arrêt en cours</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation>Non connecté&#xa0;: lancez velotta-sync --headless --sign-in dans un terminal pour vous connecter</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Dossier Zwift&#xa0;: %1</translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation>Connectez-vous avec l’application Velotta sur votre téléphone&#xa0;: scannez ce code ou ouvrez le lien sur le téléphone.</translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the link the phone opens.</extracomment>
        <translation>Lien d’association&#xa0;: %1</translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation>Code d’association&#xa0;: %1 (valable jusqu’à %2)</translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation>Passage terminé&#xa0;: %1</translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation>, connexion requise</translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation>, dossier illisible</translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation>le trousseau est injoignable, la connexion enregistrée ne peut donc pas être lue&#x202f;; déverrouillez ou démarrez le trousseau de votre bureau</translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation>non connecté&#x202f;; lancez velotta-sync --headless --sign-in pour vous connecter</translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation>aucun passage n’a pu être lancé (pas de dossier Zwift)</translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation>Velotta demande de vous reconnecter&#x202f;; lancez velotta-sync --headless --sign-in pour vous connecter</translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation>impossible de lire le dossier Zwift %1</translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation>Velotta est injoignable&#x202f;; les sorties en attente seront envoyées à la prochaine exécution</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n sortie a échoué&#x202f;; elle sera réessayée lors d’une prochaine exécution</numerusform>
            <numerusform>%n sorties ont échoué&#x202f;; elles seront réessayées lors d’une prochaine exécution</numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation>la connexion enregistrée n’a pas pu être supprimée (le trousseau n’a pas répondu)</translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation>Déconnecté&#x202f;; la liste des sorties envoyées est conservée</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Non connecté</translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation>aucune sortie n’est à renvoyer</translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation>%1 n’est pas une sortie en échec ou abandonnée</translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation>Dossier Zwift&#xa0;: aucun choisi</translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation>Dossier Zwift&#xa0;: %1 (illisible)</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Dossier Zwift&#xa0;: %1</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Connecté</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Connecté en tant que %1</translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation>Connexion&#xa0;: inconnue, le trousseau est injoignable</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n sortie est de nouveau à envoyer</numerusform>
            <numerusform>%n sorties sont de nouveau à envoyer</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation>Impossible de joindre Velotta. Vérifiez votre connexion.</translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation>Aucune raison indiquée.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation>%1 à %2</translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation>d MMM yyyy</translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation>Date inconnue</translation>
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
        <translation>Envoyée</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation>En attente</translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation>Nouvel essai</translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation>Abandonnée</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation>Ignorée</translation>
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
        <translation>%1&#xa0;h&#xa0;%2</translation>
    </message>
    <message>
        <source>%1 W</source>
        <extracomment>Average power in watts.</extracomment>
        <translation>%1&#xa0;W</translation>
    </message>
    <message>
        <source>Sent to Velotta on %1</source>
        <extracomment>%1 is a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Envoyée à Velotta le %1</translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation>Envoyée à Velotta</translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation>Sera envoyée lors de la prochaine vérification</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Échec de la tentative %1 sur %2&#xa0;: %3 Nouvel essai le %4.</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation>Échec de la tentative %1 sur %2&#xa0;: %3</translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>Abandon après %n tentative&#xa0;: %2</numerusform>
            <numerusform>Abandon après %n tentatives&#xa0;: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation>Ne sera pas envoyée&#xa0;: %1</translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation>Le fichier ne se trouve plus dans le dossier Zwift.</translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation>Aucune sortie pour l’instant</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation>Le dossier Zwift est illisible&#x202f;; affichage des sorties dont Velotta se souvient</translation>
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
        <translation>Velotta Sync conserve votre connexion dans le trousseau de votre bureau, mais aucun n’est actif sur ce bureau. Installez-en un, comme GNOME Keyring (le paquet gnome-keyring) ou KeePassXC avec son Secret Service activé, puis fermez votre session et rouvrez-la. D’ici là, vous pouvez vous connecter, mais cela vous sera redemandé la prochaine fois.</translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation>Velotta ne peut pas joindre votre trousseau pour conserver votre connexion. Déverrouillez-le ou démarrez le trousseau de votre bureau&#x202f;; Velotta reprendra tout seul dès qu’il répondra.</translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation>Ouverture de votre connexion enregistrée</translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation>Connectez-vous pour envoyer vos sorties Zwift</translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Choisissez votre dossier Zwift</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Envoi de vos sorties Zwift&#xa0;: %1 sur %2</translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation>Velotta ne peut pas ouvrir le dossier Zwift. Autorisez votre utilisateur à le lire dans les permissions du dossier.</translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation>En attente de la première sortie Zwift sur cet ordinateur</translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation>Velotta est injoignable pour le moment&#x202f;; vos sorties attendent et seront envoyées dès qu’il répondra</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n sortie sera renvoyée dès que Velotta sera joignable</numerusform>
            <numerusform>%n sorties seront renvoyées dès que Velotta sera joignable</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta ne peut pas surveiller le dossier Zwift&#x202f;; il recherche de nouvelles sorties toutes les minutes</numerusform>
            <numerusform>Velotta ne peut pas surveiller le dossier Zwift&#x202f;; il recherche de nouvelles sorties toutes les %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation>Prêt pour votre prochaine sortie Zwift</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>%n sortie Zwift dans Velotta</numerusform>
            <numerusform>%n sorties Zwift dans Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation>Dernière vérification à %1</translation>
    </message>
</context>
</TS>
