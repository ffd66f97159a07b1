<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>AboutText</name>
    <message>
        <source>About Velotta Sync</source>
        <translation>Acerca de Velotta Sync</translation>
    </message>
    <message>
        <source>Velotta Sync %1</source>
        <translation>Velotta Sync %1</translation>
    </message>
    <message>
        <source>Sends the rides Zwift records to your Velotta account, each one once.</source>
        <translation>Envía a tu cuenta de Velotta las salidas que graba Zwift, cada una una sola vez.</translation>
    </message>
    <message>
        <source>Installed by your system&apos;s packages, which also update it.</source>
        <translation>Instalado con los paquetes de tu sistema, que también lo actualizan.</translation>
    </message>
    <message>
        <source>Installed for you; a signed release keeps itself up to date.</source>
        <translation>Instalado para ti; una versión firmada se mantiene al día por sí sola.</translation>
    </message>
    <message>
        <source>When something goes wrong: &quot;velotta-sync --status&quot; in a terminal lists every ride and what became of it. Warnings go to the journal (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; shows every step.</source>
        <translation>Si algo va mal: &quot;velotta-sync --status&quot; en una terminal muestra cada salida y qué ha pasado con ella. Los avisos van al registro del sistema (&quot;journalctl --user -b | grep -i velotta&quot;); &quot;velotta-sync --verbose&quot; muestra cada paso.</translation>
    </message>
    <message>
        <source>To report a problem, open an issue on the project&apos;s tracker with this version, your desktop and distribution, the output of &quot;velotta-sync --status&quot; and the log lines around the problem. The log never holds your sign-in.</source>
        <translation>Para informar de un problema, abre una incidencia en el gestor del proyecto con esta versión, tu escritorio y distribución, lo que muestra &quot;velotta-sync --status&quot; y las líneas del registro en torno al problema. El registro nunca contiene tus datos de inicio de sesión.</translation>
    </message>
</context>
<context>
    <name>EmailView</name>
    <message>
        <source>Your Velotta email</source>
        <translation>Tu correo de Velotta</translation>
    </message>
    <message>
        <source>Code sent to %1</source>
        <extracomment>%1 is the e-mail address the code went to.</extracomment>
        <translation>Código enviado a %1</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>Correo electrónico</translation>
    </message>
    <message>
        <source>Send code</source>
        <translation>Enviar código</translation>
    </message>
    <message>
        <source>Code</source>
        <extracomment>The one-time code sent by e-mail.</extracomment>
        <translation>Código</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Iniciar sesión</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Contraseña</translation>
    </message>
    <message>
        <source>Scan with iPhone instead</source>
        <translation>Escanear con el iPhone en su lugar</translation>
    </message>
    <message>
        <source>Use another email</source>
        <translation>Usar otro correo</translation>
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
        <translation>Velotta Sync ya está en marcha; ahora usa %1 como carpeta de Zwift.</translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as the Zwift folder</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>el Velotta Sync en marcha no aceptó %1 como carpeta de Zwift</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; %1 was not taken (stop it, then start again with --folder)</source>
        <extracomment>%1 is a folder&apos;s path.</extracomment>
        <translation>Velotta Sync ya está en marcha pero no ha respondido; no se ha tomado %1 (deténlo y vuelve a iniciarlo con --folder)</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them once it is set up (signed in, with a Zwift folder)</source>
        <translation>
            <numerusform>%n salida vuelve a estar pendiente; el Velotta Sync en marcha la enviará cuando esté configurado (con la sesión iniciada y una carpeta de Zwift)</numerusform>
            <numerusform>%n salidas vuelven a estar pendientes; el Velotta Sync en marcha las enviará cuando esté configurado (con la sesión iniciada y una carpeta de Zwift)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again; the running Velotta Sync sends it/them now</source>
        <translation>
            <numerusform>%n salida vuelve a estar pendiente; el Velotta Sync en marcha la envía ahora</numerusform>
            <numerusform>%n salidas vuelven a estar pendientes; el Velotta Sync en marcha las envía ahora</numerusform>
        </translation>
    </message>
    <message>
        <source>the running Velotta Sync did not accept %1 as a ride&apos;s name</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>el Velotta Sync en marcha no aceptó %1 como nombre de una salida</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --retry again when it has ended</source>
        <translation>Velotta Sync está haciendo una tarea puntual; vuelve a ejecutar --retry cuando termine</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer; nothing was made due (stop it, then run --retry again)</source>
        <translation>Velotta Sync ya está en marcha pero no ha respondido; no se ha marcado nada como pendiente (deténlo y vuelve a ejecutar --retry)</translation>
    </message>
    <message>
        <source>Velotta Sync is running a one-off job; run --status again when it has ended</source>
        <translation>Velotta Sync está haciendo una tarea puntual; vuelve a ejecutar --status cuando termine</translation>
    </message>
    <message>
        <source>Velotta Sync is already running but did not answer (stop it, then run --status again)</source>
        <translation>Velotta Sync ya está en marcha pero no ha respondido (deténlo y vuelve a ejecutar --status)</translation>
    </message>
    <message>
        <source>Waiting for the running Velotta Sync to end…</source>
        <translation>Esperando a que termine el Velotta Sync en marcha…</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; it was asked to show itself.</source>
        <translation>Velotta Sync ya está en marcha; se le ha pedido que se muestre.</translation>
    </message>
    <message>
        <source>Velotta Sync is already running; stop it first</source>
        <translation>Velotta Sync ya está en marcha; deténlo primero</translation>
    </message>
    <message>
        <source>no folder for the app&apos;s data (set HOME or XDG_DATA_HOME); the record of sent rides needs one</source>
        <translation>no hay carpeta para los datos de la aplicación (define HOME o XDG_DATA_HOME); el registro de salidas enviadas la necesita</translation>
    </message>
    <message>
        <source>Velotta Sync %1, running without windows (Ctrl-C stops it)</source>
        <extracomment>%1 is the version, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Velotta Sync %1, en marcha sin ventanas (Ctrl-C lo detiene)</translation>
    </message>
</context>
<context>
    <name>MenuContent</name>
    <message>
        <source>Send new rides now</source>
        <translation>Enviar ahora las salidas nuevas</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Cambiar la carpeta de Zwift…</translation>
    </message>
    <message>
        <source>Settings…</source>
        <translation>Configuración…</translation>
    </message>
    <message>
        <source>Set up…</source>
        <translation>Configurar…</translation>
    </message>
    <message>
        <source>Your rides…</source>
        <translation>Tus salidas…</translation>
    </message>
    <message>
        <source>About Velotta Sync…</source>
        <extracomment>The menu item that opens the About box.</extracomment>
        <translation>Acerca de Velotta Sync…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Salir de Velotta Sync</translation>
    </message>
    <message>
        <source>Version %1 (%2)</source>
        <extracomment>%1 is the version, %2 the build number.</extracomment>
        <translation>Versión %1 (%2)</translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version and build, e.g. &quot;1.2.0 (57)&quot;.</extracomment>
        <translation>Versión %1</translation>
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
            <numerusform>%n salida de Zwift enviada a Velotta</numerusform>
            <numerusform>%n salidas de Zwift enviadas a Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <extracomment>%1 describes a ride sent, e.g. &quot;42.1 km · 1:12 · 212 W&quot;.</extracomment>
        <translation>Enviada: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) need(s) your attention</source>
        <translation>
            <numerusform>%n salida de Zwift necesita tu atención</numerusform>
            <numerusform>%n salidas de Zwift necesitan tu atención</numerusform>
        </translation>
    </message>
    <message>
        <source>The Rides window shows why, and lets you try again.</source>
        <translation>La ventana de salidas muestra por qué y te permite volver a intentarlo.</translation>
    </message>
</context>
<context>
    <name>QRView</name>
    <message>
        <source>Scan with your iPhone camera to sign in</source>
        <translation>Escanea con la cámara del iPhone para iniciar sesión</translation>
    </message>
    <message>
        <source>Use email instead</source>
        <translation>Usar el correo en su lugar</translation>
    </message>
</context>
<context>
    <name>RideHistory</name>
    <message numerus="yes">
        <source>%n ride(s) need(s) attention</source>
        <translation>
            <numerusform>%n salida necesita atención</numerusform>
            <numerusform>%n salidas necesitan atención</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RideReason</name>
    <message>
        <source>Too small to be a ride</source>
        <translation>Archivo demasiado pequeño para ser una salida</translation>
    </message>
    <message>
        <source>No connection</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>Unexpected reply</source>
        <translation>Respuesta inesperada</translation>
    </message>
    <message>
        <source>Velotta couldn&apos;t read the file</source>
        <translation>Velotta no pudo leer el archivo</translation>
    </message>
    <message>
        <source>Its record was written in a form this version can&apos;t read; it is sent again only when you ask</source>
        <translation>Su registro se escribió en un formato que esta versión no puede leer; solo se vuelve a enviar si lo pides</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the file</source>
        <translation>No se pudo leer el archivo</translation>
    </message>
    <message>
        <source>Too big for a ride</source>
        <translation>Archivo demasiado grande para una salida</translation>
    </message>
    <message>
        <source>Changed while it was being read; tried again next time</source>
        <translation>Cambió mientras se leía; se volverá a intentar la próxima vez</translation>
    </message>
    <message>
        <source>Stopped before it was sent</source>
        <translation>Se detuvo antes del envío</translation>
    </message>
    <message>
        <source>The Zwift folder went away before it was read</source>
        <translation>La carpeta de Zwift desapareció antes de leerla</translation>
    </message>
    <message>
        <source>The list of sent rides can&apos;t be saved</source>
        <translation>No se puede guardar la lista de salidas enviadas</translation>
    </message>
</context>
<context>
    <name>RideReport</name>
    <message>
        <source>no reason was given</source>
        <translation>no se indicó ningún motivo</translation>
    </message>
    <message>
        <source>sent</source>
        <comment>what became of a ride</comment>
        <translation>enviada</translation>
    </message>
    <message>
        <source>skipped: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>omitida: %1</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; next try %3</source>
        <extracomment>%1 is the attempt, %2 the reason, %3 a date and time.</extracomment>
        <translation>falló (intento %1): %2; próximo intento: %3</translation>
    </message>
    <message>
        <source>failed (attempt %1): %2; given up, run velotta-sync --retry to send it</source>
        <extracomment>%1 is the attempt, %2 the reason.</extracomment>
        <translation>falló (intento %1): %2; abandonada, ejecuta velotta-sync --retry para enviarla</translation>
    </message>
    <message>
        <source>waiting: %1</source>
        <extracomment>%1 is the reason.</extracomment>
        <translation>en espera: %1</translation>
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
        <translation>Tus salidas</translation>
    </message>
    <message>
        <source>%1. Each one says why it wasn&apos;t sent.</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>%1. Cada una indica por qué no se envió.</translation>
    </message>
    <message>
        <source>Everything Velotta Sync has found in your Zwift folder.</source>
        <translation>Todo lo que Velotta Sync ha encontrado en tu carpeta de Zwift.</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read right now, so this list shows only the rides Velotta Sync remembers.</source>
        <translation>Ahora mismo no se puede leer la carpeta de Zwift, así que esta lista muestra solo las salidas que Velotta Sync recuerda.</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Reintentar</translation>
    </message>
    <message>
        <source>No rides yet. Rides show up here once Zwift saves them in your Zwift folder.</source>
        <translation>Aún no hay salidas. Aparecerán aquí en cuanto Zwift las guarde en tu carpeta de Zwift.</translation>
    </message>
    <message>
        <source>Try all again</source>
        <translation>Reintentar todas</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
</context>
<context>
    <name>SetupView</name>
    <message>
        <source>Your Zwift rides in Velotta</source>
        <translation>Tus salidas de Zwift en Velotta</translation>
    </message>
    <message>
        <source>Every Zwift ride goes to Velotta by itself</source>
        <translation>Cada salida de Zwift llega sola a Velotta</translation>
    </message>
    <message>
        <source>Your past Zwift rides come too</source>
        <translation>También llegan tus salidas anteriores de Zwift</translation>
    </message>
    <message>
        <source>Nothing is lost: power, heart rate and cadence</source>
        <translation>No se pierde nada: potencia, frecuencia cardíaca y cadencia</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Hecho</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Sesión iniciada</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Cerrar sesión</translation>
    </message>
    <message>
        <source>Send new rides now</source>
        <translation>Enviar ahora las salidas nuevas</translation>
    </message>
    <message>
        <source>Change Zwift folder…</source>
        <translation>Cambiar la carpeta de Zwift…</translation>
    </message>
    <message>
        <source>Quit Velotta Sync</source>
        <translation>Salir de Velotta Sync</translation>
    </message>
    <message numerus="yes">
        <source>About %n minute(s) left.</source>
        <extracomment>The singular form says &quot;About a minute left.&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Queda un minuto aproximadamente.</numerusform>
            <numerusform>Quedan unos %n minutos.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SignInError</name>
    <message>
        <source>No Velotta account uses that email. Sign up in Velotta on your iPhone first.</source>
        <translation>Ninguna cuenta de Velotta usa ese correo. Regístrate primero en Velotta desde tu iPhone.</translation>
    </message>
    <message>
        <source>That code didn&apos;t work. Check it, or send a new one.</source>
        <translation>Ese código no ha funcionado. Compruébalo o envía uno nuevo.</translation>
    </message>
    <message>
        <source>Too many codes requested. Wait a minute and try again.</source>
        <translation>Se han pedido demasiados códigos. Espera un minuto y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>That password didn&apos;t work. Check it and try again.</source>
        <translation>Esa contraseña no ha funcionado. Compruébala y vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection and try again.</source>
        <translation>No se pudo conectar con Velotta. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
</context>
<context>
    <name>SignedInPanel</name>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Enviando tus salidas de Zwift: %1 de %2</translation>
    </message>
    <message>
        <source>%1 You can close this window. Velotta Sync keeps sending in the background.</source>
        <extracomment>%1 says how long is left, e.g. &quot;About 2 minutes left.&quot;</extracomment>
        <translation>%1 Puedes cerrar esta ventana. Velotta Sync sigue enviando en segundo plano.</translation>
    </message>
    <message>
        <source>Your rides: %1</source>
        <extracomment>%1 says how many rides need attention, e.g. &quot;2 rides need attention&quot;.</extracomment>
        <translation>Tus salidas: %1</translation>
    </message>
    <message>
        <source>Your rides</source>
        <translation>Tus salidas</translation>
    </message>
    <message>
        <source>Tell me when rides are sent or need attention</source>
        <translation>Avisarme cuando se envíen salidas o necesiten atención</translation>
    </message>
    <message>
        <source>Open when you log in</source>
        <translation>Abrir al iniciar sesión en el equipo</translation>
    </message>
    <message>
        <source>Rides only go to Velotta while this app is open.</source>
        <translation>Las salidas solo llegan a Velotta mientras esta aplicación está abierta.</translation>
    </message>
</context>
<context>
    <name>SyncEngine</name>
    <message>
        <source>The list of sent rides (%1) could not be understood. It was kept as %2 and a new list was started.</source>
        <extracomment>%1 is the path of the list of sent rides, %2 the file name it was kept under.</extracomment>
        <translation>No se pudo interpretar la lista de salidas enviadas (%1). Se ha guardado como %2 y se ha empezado una lista nueva.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside the unreadable list of sent rides (%1): %2.</source>
        <extracomment>%1 is a file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>No se puede apartar la lista ilegible de salidas enviadas (%1): %2.</translation>
    </message>
    <message>
        <source>Can&apos;t read the list of sent rides (%1): %2.</source>
        <translation>No se puede leer la lista de salidas enviadas (%1): %2.</translation>
    </message>
    <message>
        <source>Can&apos;t save the list of sent rides (%1): %2.</source>
        <translation>No se puede guardar la lista de salidas enviadas (%1): %2.</translation>
    </message>
    <message>
        <source>%1 was not a file; it was kept as %2.</source>
        <translation>%1 no era un archivo; se ha guardado como %2.</translation>
    </message>
    <message>
        <source>Can&apos;t set aside %1, which is not a file: %2.</source>
        <translation>No se puede apartar %1, que no es un archivo: %2.</translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. It was kept as %2. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record, %2 the file name it was kept under. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>El registro de las últimas salidas enviadas (%1) contiene entradas que esta versión no puede leer. Se ha guardado como %2. La salida que menciona no se volverá a enviar a menos que lo pidas.</numerusform>
            <numerusform>El registro de las últimas salidas enviadas (%1) contiene entradas que esta versión no puede leer. Se ha guardado como %2. Las %n salidas que menciona no se volverán a enviar a menos que lo pidas.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The record of the last rides sent (%1) holds entries this version can&apos;t read. The %n ride(s) it names are not sent again unless you ask.</source>
        <extracomment>%1 is the path of the record. The singular form names &quot;The ride&quot;, the plural &quot;The %n rides&quot;.</extracomment>
        <translation>
            <numerusform>El registro de las últimas salidas enviadas (%1) contiene entradas que esta versión no puede leer. La salida que menciona no se volverá a enviar a menos que lo pidas.</numerusform>
            <numerusform>El registro de las últimas salidas enviadas (%1) contiene entradas que esta versión no puede leer. Las %n salidas que menciona no se volverán a enviar a menos que lo pidas.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VelottaAPI</name>
    <message>
        <source>Couldn&apos;t send a code. Try again.</source>
        <translation>No se pudo enviar un código. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t sign in. Try again.</source>
        <translation>No se pudo iniciar sesión. Vuelve a intentarlo.</translation>
    </message>
    <message>
        <source>Couldn&apos;t show a code. Check your connection and try again.</source>
        <translation>No se pudo mostrar un código. Comprueba tu conexión y vuelve a intentarlo.</translation>
    </message>
</context>
<context>
    <name>velotta::AppModel</name>
    <message>
        <source>Choose the folder Zwift saves your rides in.</source>
        <translation>Elige la carpeta en la que Zwift guarda tus salidas.</translation>
    </message>
    <message>
        <source>Use this folder</source>
        <translation>Usar esta carpeta</translation>
    </message>
</context>
<context>
    <name>velotta::CommandLine</name>
    <message>
        <source>%1 (see --help)</source>
        <extracomment>%1 says what is wrong with the command line.</extracomment>
        <translation>%1 (consulta --help)</translation>
    </message>
    <message>
        <source>Show this text.</source>
        <translation>Muestra este texto.</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>Muestra la versión.</translation>
    </message>
    <message>
        <source>Run without windows: print the status as it changes and, when you must sign in, a QR code to scan with the Velotta app. Ctrl-C stops it.</source>
        <translation>Funciona sin ventanas: muestra el estado a medida que cambia y, cuando debas iniciar sesión, un código QR para escanear con la aplicación Velotta. Ctrl-C lo detiene.</translation>
    </message>
    <message>
        <source>Send what is due in one pass, print the counts and exit (for scripts).</source>
        <translation>Envía lo pendiente en una sola pasada, muestra los recuentos y termina (para scripts).</translation>
    </message>
    <message>
        <source>Print every ride with its date and what became of it (sent, skipped, failing, given up), then the Zwift folder and the sign-in, and exit.</source>
        <translation>Muestra cada salida con su fecha y qué ha pasado con ella (enviada, omitida, fallando, abandonada), luego la carpeta de Zwift y la sesión, y termina.</translation>
    </message>
    <message>
        <source>name</source>
        <translation>nombre</translation>
    </message>
    <message>
        <source>Make the failed or given-up ride &lt;name&gt; (a file name as --status shows it, or every one, with &quot;all&quot;) due again, then send what is due in one pass like --once; a running Velotta Sync is asked to do it instead.</source>
        <translation>Vuelve a marcar como pendiente la salida fallida o abandonada &lt;nombre&gt; (un nombre de archivo tal como lo muestra --status, o todas, con &quot;all&quot;) y luego envía lo pendiente en una sola pasada, como --once; si Velotta Sync ya está en marcha, se le pide a él que lo haga.</translation>
    </message>
    <message>
        <source>Forget the saved sign-in; the record of sent rides stays.</source>
        <translation>Olvida la sesión guardada; el registro de salidas enviadas se conserva.</translation>
    </message>
    <message>
        <source>With --headless: show the QR code to sign in even when the output is not a terminal (without it, only a terminal is shown the code).</source>
        <translation>Con --headless: muestra el código QR para iniciar sesión aunque no se escriba en una terminal (sin esta opción, el código solo se muestra en una terminal).</translation>
    </message>
    <message>
        <source>dir</source>
        <translation>carpeta</translation>
    </message>
    <message>
        <source>Use &lt;dir&gt; as the Zwift folder from now on (it is remembered, like choosing it in the app; a running Velotta Sync takes it over).</source>
        <translation>Usa &lt;carpeta&gt; como carpeta de Zwift a partir de ahora (se recuerda, como al elegirla en la aplicación; si Velotta Sync ya está en marcha, la adopta).</translation>
    </message>
    <message>
        <source>Also log what the app does, not only its warnings, on standard error (never a token or code).</source>
        <translation>Registra también lo que hace la aplicación, no solo sus avisos, en la salida de error estándar (nunca un token ni un código).</translation>
    </message>
    <message>
        <source>unexpected argument %1</source>
        <translation>argumento inesperado %1</translation>
    </message>
    <message>
        <source>--headless, --once, --status, --retry and --sign-out go alone</source>
        <translation>--headless, --once, --status, --retry y --sign-out no se pueden combinar entre sí</translation>
    </message>
    <message>
        <source>--sign-in goes with --headless</source>
        <translation>--sign-in solo va con --headless</translation>
    </message>
    <message>
        <source>--retry takes a ride&apos;s file name as --status shows it, or &quot;all&quot;; %1 is not one</source>
        <extracomment>%1 is what was given after --retry.</extracomment>
        <translation>--retry admite el nombre de archivo de una salida tal como lo muestra --status, o &quot;all&quot;; %1 no lo es</translation>
    </message>
    <message>
        <source>%1 is not a folder</source>
        <extracomment>%1 is what was given after --folder.</extracomment>
        <translation>%1 no es una carpeta</translation>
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
        <translation>Envía a tu cuenta de Velotta las salidas que graba Zwift.

Sin opciones, muestra su icono en la bandeja del sistema y su ventana de configuración cuando hay
una pantalla, y si no, funciona como --headless.

--retry mientras Velotta Sync está en marcha pasa la salida a la copia en marcha, que la envía.

Código de retorno: 0 hecho; 1 no se pudo iniciar, una opción no válida, o --retry no encontró
esa salida; 4 --once o --sign-out mientras Velotta Sync está en marcha, --status o --retry
mientras ejecuta --once o similar, o --folder, --status o --retry cuando la copia en marcha no
responde; 128 + el número de la señal cuando una señal detiene --once. Con --once, y con
--retry cuando no hay ninguna copia en marcha: 2 hay que iniciar sesión; 3 no se puede leer la
carpeta de Zwift; 5 no se puede acceder al anillo de claves; 6 no se puede guardar el registro
de salidas enviadas; 7 una salida falló o no se pudo conectar con Velotta (esas salidas se
vuelven a intentar más tarde).</translation>
    </message>
</context>
<context>
    <name>velotta::DesktopNotifier</name>
    <message>
        <source>Show rides</source>
        <extracomment>The button on a desktop notice that opens the Rides window.</extracomment>
        <translation>Ver salidas</translation>
    </message>
</context>
<context>
    <name>velotta::HeadlessFrontEnd</name>
    <message>
        <source>Velotta Sync is already running here, without windows.</source>
        <translation>Velotta Sync ya está en marcha aquí, sin ventanas.</translation>
    </message>
    <message>
        <source>Stopping after the ride being sent (press Ctrl-C again to stop at once)</source>
        <translation>Deteniendo tras la salida que se está enviando (pulsa Ctrl-C otra vez para detenerlo de inmediato)</translation>
    </message>
    <message>
        <source>Stopping</source>
        <translation>Deteniendo</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Sesión iniciada</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Sesión iniciada como %1</translation>
    </message>
    <message>
        <source>Not signed in: run velotta-sync --headless --sign-in in a terminal to sign in</source>
        <translation>No has iniciado sesión: ejecuta velotta-sync --headless --sign-in en una terminal para iniciarla</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Carpeta de Zwift: %1</translation>
    </message>
    <message>
        <source>Sign in with the Velotta app on your phone: scan this code, or open the link on the phone.</source>
        <translation>Inicia sesión con la aplicación Velotta de tu teléfono: escanea este código o abre el enlace en el teléfono.</translation>
    </message>
    <message>
        <source>Pairing link: %1</source>
        <extracomment>%1 is the link the phone opens.</extracomment>
        <translation>Enlace de vinculación: %1</translation>
    </message>
    <message>
        <source>Pairing code: %1 (valid until %2)</source>
        <extracomment>%1 is the code the phone shows, %2 a time of day.</extracomment>
        <translation>Código de vinculación: %1 (válido hasta las %2)</translation>
    </message>
    <message>
        <source>Pass finished: %1</source>
        <extracomment>%1 is &quot;sent N skipped N failed N waiting N&quot;, which stays in English.</extracomment>
        <translation>Pasada terminada: %1</translation>
    </message>
    <message>
        <source>, sign-in needed</source>
        <translation>, hay que iniciar sesión</translation>
    </message>
    <message>
        <source>, folder unreadable</source>
        <translation>, carpeta ilegible</translation>
    </message>
</context>
<context>
    <name>velotta::OneShot</name>
    <message>
        <source>the keyring cannot be reached, so the saved sign-in cannot be read; unlock or start your desktop&apos;s keyring</source>
        <extracomment>Follows &quot;velotta-sync: &quot; on the terminal, hence the small first letter.</extracomment>
        <translation>no se puede acceder al anillo de claves, así que no se puede leer la sesión guardada; desbloquea o inicia el anillo de claves de tu escritorio</translation>
    </message>
    <message>
        <source>not signed in; run velotta-sync --headless --sign-in to sign in</source>
        <translation>no has iniciado sesión; ejecuta velotta-sync --headless --sign-in para iniciarla</translation>
    </message>
    <message>
        <source>no pass could be started (no Zwift folder)</source>
        <translation>no se pudo iniciar ninguna pasada (no hay carpeta de Zwift)</translation>
    </message>
    <message>
        <source>Velotta asked to sign in again; run velotta-sync --headless --sign-in to sign in</source>
        <translation>Velotta ha pedido volver a iniciar sesión; ejecuta velotta-sync --headless --sign-in para iniciarla</translation>
    </message>
    <message>
        <source>cannot read the Zwift folder %1</source>
        <extracomment>%1 is the folder&apos;s path.</extracomment>
        <translation>no se puede leer la carpeta de Zwift %1</translation>
    </message>
    <message>
        <source>Velotta cannot be reached; the waiting rides are sent on the next run</source>
        <translation>no se puede conectar con Velotta; las salidas en espera se enviarán en la próxima ejecución</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) failed; it is tried again on a later run</source>
        <translation>
            <numerusform>%n salida falló; se volverá a intentar en una próxima ejecución</numerusform>
            <numerusform>%n salidas fallaron; se volverán a intentar en una próxima ejecución</numerusform>
        </translation>
    </message>
    <message>
        <source>the saved sign-in could not be removed (the secret store did not answer)</source>
        <translation>no se pudo eliminar la sesión guardada (el almacén de secretos no respondió)</translation>
    </message>
    <message>
        <source>Signed out; the record of sent rides is kept</source>
        <translation>Sesión cerrada; el registro de salidas enviadas se conserva</translation>
    </message>
    <message>
        <source>Not signed in</source>
        <translation>Sesión no iniciada</translation>
    </message>
    <message>
        <source>no ride needs sending again</source>
        <translation>ninguna salida necesita volver a enviarse</translation>
    </message>
    <message>
        <source>%1 is not a failed or given-up ride</source>
        <translation>%1 no es una salida fallida ni abandonada</translation>
    </message>
    <message>
        <source>Zwift folder: none chosen</source>
        <translation>Carpeta de Zwift: ninguna elegida</translation>
    </message>
    <message>
        <source>Zwift folder: %1 (cannot be read)</source>
        <translation>Carpeta de Zwift: %1 (no se puede leer)</translation>
    </message>
    <message>
        <source>Zwift folder: %1</source>
        <translation>Carpeta de Zwift: %1</translation>
    </message>
    <message>
        <source>Signed in</source>
        <translation>Sesión iniciada</translation>
    </message>
    <message>
        <source>Signed in as %1</source>
        <extracomment>%1 is the rider&apos;s e-mail address.</extracomment>
        <translation>Sesión iniciada como %1</translation>
    </message>
    <message>
        <source>Sign-in: unknown, the keyring cannot be reached</source>
        <translation>Sesión: desconocida, no se puede acceder al anillo de claves</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) is/are due again</source>
        <translation>
            <numerusform>%n salida vuelve a estar pendiente</numerusform>
            <numerusform>%n salidas vuelven a estar pendientes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>velotta::PhonePairing</name>
    <message>
        <source>Couldn&apos;t reach Velotta. Check your connection.</source>
        <translation>No se pudo conectar con Velotta. Comprueba tu conexión.</translation>
    </message>
</context>
<context>
    <name>velotta::RideText</name>
    <message>
        <source>No reason was given.</source>
        <translation>No se indicó ningún motivo.</translation>
    </message>
    <message>
        <source>%1 at %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was sent or is tried again.</extracomment>
        <translation>%1 a las %2</translation>
    </message>
    <message>
        <source>d MMM yyyy</source>
        <comment>QLocale date format: 1 May 2024</comment>
        <translation>d MMM yyyy</translation>
    </message>
    <message>
        <source>Date unknown</source>
        <translation>Fecha desconocida</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <extracomment>%1 is a date, %2 a time of day: when a ride was ridden.</extracomment>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>ddd d MMM yyyy</source>
        <comment>QLocale date format: Wed 1 May 2024</comment>
        <translation>ddd, d MMM yyyy</translation>
    </message>
    <message>
        <source>Sent</source>
        <comment>state of a ride</comment>
        <translation>Enviada</translation>
    </message>
    <message>
        <source>Waiting</source>
        <comment>state of a ride</comment>
        <translation>En espera</translation>
    </message>
    <message>
        <source>Retrying</source>
        <comment>state of a ride</comment>
        <translation>Reintentando</translation>
    </message>
    <message>
        <source>Given up</source>
        <comment>state of a ride</comment>
        <translation>Abandonada</translation>
    </message>
    <message>
        <source>Skipped</source>
        <comment>state of a ride</comment>
        <translation>Omitida</translation>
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
        <translation>Enviada a Velotta el %1</translation>
    </message>
    <message>
        <source>Sent to Velotta</source>
        <translation>Enviada a Velotta</translation>
    </message>
    <message>
        <source>Will be sent with the next check</source>
        <translation>Se enviará en la próxima comprobación</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3 Trying again on %4.</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence), %4 a date and time, e.g. &quot;1 May 2024 at 18:03&quot;.</extracomment>
        <translation>Falló el intento %1 de %2: %3 Se volverá a intentar el %4.</translation>
    </message>
    <message>
        <source>Attempt %1 of %2 failed: %3</source>
        <extracomment>%1 is the attempt, %2 how many are made, %3 the reason (a sentence).</extracomment>
        <translation>Falló el intento %1 de %2: %3</translation>
    </message>
    <message numerus="yes">
        <source>Gave up after %n attempt(s): %2</source>
        <extracomment>%2 is the reason (a sentence).</extracomment>
        <translation>
            <numerusform>Abandonada tras %n intento: %2</numerusform>
            <numerusform>Abandonada tras %n intentos: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>Won&apos;t be sent: %1</source>
        <extracomment>%1 is the reason (a sentence).</extracomment>
        <translation>No se enviará: %1</translation>
    </message>
    <message>
        <source>The file is no longer in the Zwift folder.</source>
        <translation>El archivo ya no está en la carpeta de Zwift.</translation>
    </message>
    <message>
        <source>No rides yet</source>
        <translation>Aún no hay salidas</translation>
    </message>
    <message>
        <source>The Zwift folder can&apos;t be read; showing the rides Velotta remembers</source>
        <translation>No se puede leer la carpeta de Zwift; se muestran las salidas que Velotta recuerda</translation>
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
        <translation>Velotta Sync guarda tu sesión en el anillo de claves de tu escritorio, y este escritorio no tiene ninguno en marcha. Instala uno, como GNOME Keyring (el paquete gnome-keyring) o KeePassXC con su Secret Service activado, y luego cierra la sesión y vuelve a entrar. Hasta entonces puedes iniciar sesión, pero se te volverá a pedir la próxima vez.</translation>
    </message>
</context>
<context>
    <name>velotta::StatusText</name>
    <message>
        <source>Velotta can&apos;t reach your keyring to keep your sign-in. Unlock it, or start your desktop&apos;s keyring; Velotta carries on by itself once it answers.</source>
        <translation>Velotta no puede acceder a tu anillo de claves para guardar tu sesión. Desbloquéalo o inicia el anillo de claves de tu escritorio; Velotta continuará automáticamente en cuanto responda.</translation>
    </message>
    <message>
        <source>Opening your saved sign-in</source>
        <translation>Abriendo tu sesión guardada</translation>
    </message>
    <message>
        <source>Sign in to send your Zwift rides</source>
        <translation>Inicia sesión para enviar tus salidas de Zwift</translation>
    </message>
    <message>
        <source>Choose your Zwift folder</source>
        <translation>Elige tu carpeta de Zwift</translation>
    </message>
    <message>
        <source>Sending your Zwift rides: %1 of %2</source>
        <extracomment>%1 is the ride being sent, %2 how many this check sends.</extracomment>
        <translation>Enviando tus salidas de Zwift: %1 de %2</translation>
    </message>
    <message>
        <source>Velotta can&apos;t open the Zwift folder. Allow your user to read it in the folder&apos;s permissions.</source>
        <translation>Velotta no puede abrir la carpeta de Zwift. Da permiso de lectura a tu usuario en los permisos de la carpeta.</translation>
    </message>
    <message>
        <source>Waiting for Zwift&apos;s first ride on this computer</source>
        <translation>Esperando la primera salida de Zwift en este equipo</translation>
    </message>
    <message>
        <source>Velotta can&apos;t be reached right now; your rides wait and are sent when it answers</source>
        <translation>Ahora mismo no se puede conectar con Velotta; tus salidas esperan y se enviarán cuando responda</translation>
    </message>
    <message numerus="yes">
        <source>%n ride(s) will be sent again when Velotta can be reached</source>
        <translation>
            <numerusform>%n salida se volverá a enviar cuando se pueda conectar con Velotta</numerusform>
            <numerusform>%n salidas se volverán a enviar cuando se pueda conectar con Velotta</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Velotta can&apos;t watch the Zwift folder; it checks for new rides every %n minute(s)</source>
        <extracomment>The singular form says &quot;every minute&quot;, without the number.</extracomment>
        <translation>
            <numerusform>Velotta no puede vigilar la carpeta de Zwift; busca salidas nuevas cada minuto</numerusform>
            <numerusform>Velotta no puede vigilar la carpeta de Zwift; busca salidas nuevas cada %n minutos</numerusform>
        </translation>
    </message>
    <message>
        <source>Ready for your next Zwift ride</source>
        <translation>Listo para tu próxima salida en Zwift</translation>
    </message>
    <message numerus="yes">
        <source>%n Zwift ride(s) in Velotta</source>
        <extracomment>How many rides Velotta Sync has sent to the rider&apos;s Velotta account so far.</extracomment>
        <translation>
            <numerusform>%n salida de Zwift en Velotta</numerusform>
            <numerusform>%n salidas de Zwift en Velotta</numerusform>
        </translation>
    </message>
    <message>
        <source>Last checked at %1</source>
        <extracomment>%1 is a time of day in the locale&apos;s short format.</extracomment>
        <translation>Última comprobación a las %1</translation>
    </message>
</context>
</TS>
