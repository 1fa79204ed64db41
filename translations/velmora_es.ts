<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>write error: %1</source>
        <translation>error de escritura: %1</translation>
    </message>
    <message>
        <source>write error</source>
        <translation>error de escritura</translation>
    </message>
    <message>
        <source>cannot make the destination folder %1: %2</source>
        <translation>no se puede crear la carpeta de destino %1: %2</translation>
    </message>
    <message>
        <source>made the destination folder %1</source>
        <translation>creada la carpeta de destino %1</translation>
    </message>
    <message numerus="yes">
        <source>%n converted</source>
        <translation>
            <numerusform>%n convertido</numerusform>
            <numerusform>%n convertidos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n con error</numerusform>
            <numerusform>%n con error</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n kept</source>
        <translation>
            <numerusform>%n conservado</numerusform>
            <numerusform>%n conservados</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cancelled</source>
        <translation>
            <numerusform>%n cancelado</numerusform>
            <numerusform>%n cancelados</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot convert the files in %1: %2</source>
        <translation>no se pueden convertir los archivos de %1: %2</translation>
    </message>
    <message>
        <source>nothing to convert in %1</source>
        <translation>nada que convertir en %1</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>no es un archivo normal</translation>
    </message>
    <message>
        <source>the name of a folder above it is not valid UTF-8</source>
        <translation>el nombre de una carpeta que lo contiene no es UTF-8 válido</translation>
    </message>
    <message>
        <source>cannot convert %1: %2</source>
        <translation>no se puede convertir %1: %2</translation>
    </message>
    <message>
        <source>%1 and %2 would both be converted to %3</source>
        <translation>%1 y %2 se convertirían los dos en %3</translation>
    </message>
    <message>
        <source>nothing converted: every file needs an output of its own</source>
        <translation>no se ha convertido nada: cada archivo necesita una salida propia</translation>
    </message>
    <message>
        <source>cannot make a temporary folder: %1</source>
        <translation>no se puede crear una carpeta temporal: %1</translation>
    </message>
    <message>
        <source>failed %1: cannot name the output %2: %3</source>
        <translation>error en %1: no se puede dar a la salida el nombre %2: %3</translation>
    </message>
    <message>
        <source>converted %1 -&gt; %2%3</source>
        <translation>convertido %1 -&gt; %2%3</translation>
    </message>
    <message>
        <source>failed %1: %2</source>
        <translation>error en %1: %2</translation>
    </message>
    <message>
        <source>cancelled %1</source>
        <translation>cancelado %1</translation>
    </message>
    <message>
        <source>kept %1: it exists%2</source>
        <translation>conservado %1: ya existe%2</translation>
    </message>
    <message>
        <source> (--overwrite replaces it)</source>
        <translation> (--overwrite lo sustituye)</translation>
    </message>
    <message>
        <source>stopping every conversion (%1)</source>
        <translation>deteniendo todas las conversiones (%1)</translation>
    </message>
    <message>
        <source> · %1 left</source>
        <translation> · quedan %1</translation>
    </message>
    <message>
        <source>Try &apos;velmora --help&apos; for more information.</source>
        <translation>Pruebe &apos;velmora --help&apos; para más información.</translation>
    </message>
    <message>
        <source>no display to open the window on; to convert without one, give --preset NAME (see --help)</source>
        <translation>no hay pantalla en la que abrir la ventana; para convertir sin ella, indique --preset NOMBRE (véase --help)</translation>
    </message>
    <message>
        <source>Usage: </source>
        <translation>Uso: </translation>
    </message>
    <message>
        <source>  or:  </source>
        <translation>  o: </translation>
    </message>
    <message>
        <source>, shown in brackets</source>
        <translation>, que se muestran entre corchetes</translation>
    </message>
    <message>
        <source>Exit status:</source>
        <translation>Estado de salida:</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NOMBRE</translation>
    </message>
    <message>
        <source>convert with the preset NAME (see --list-presets), or with the custom format &quot;Formato Personalizado&quot;</source>
        <translation>convierte con el perfil NOMBRE (véase --list-presets) o con el formato personalizado &quot;Formato Personalizado&quot;</translation>
    </message>
    <message>
        <source>DIR</source>
        <translation>CARPETA</translation>
    </message>
    <message>
        <source>write the outputs into DIR, which is made with its parents when missing (default: the current folder)</source>
        <translation>escribe las salidas en CARPETA, que se crea con las carpetas que la contienen si no existe (predeterminado: la carpeta actual)</translation>
    </message>
    <message>
        <source>run at most N conversions side by side, each FFmpeg then using its share of the processors (default: one per processor)</source>
        <translation>hace como máximo N conversiones a la vez, y cada FFmpeg usa entonces su parte de los procesadores (predeterminado: una por procesador)</translation>
    </message>
    <message>
        <source>replace outputs that exist (default: keep them and report the file as not converted)</source>
        <translation>sustituye las salidas que ya existen (predeterminado: las conserva e informa de que el archivo no se ha convertido)</translation>
    </message>
    <message>
        <source>keep outputs that exist and count them as done, so that rerunning a command finishes what an earlier run left</source>
        <translation>conserva las salidas que ya existen y las da por hechas, de modo que al repetir una orden se termina lo que dejó pendiente una ejecución anterior</translation>
    </message>
    <message>
        <source>print the preset names, one a line, and exit</source>
        <translation>muestra los nombres de los perfiles, uno por línea, y finaliza</translation>
    </message>
    <message>
        <source>describe each FILE (container, duration, size, streams) in Spanish, as the window shows it, and exit</source>
        <translation>describe cada ARCHIVO (contenedor, duración, tamaño, pistas) en español, como lo muestra la ventana, y finaliza</translation>
    </message>
    <message>
        <source>with a format, print what each FILE&apos;s output would weigh and a total, and exit without converting</source>
        <translation>con un formato, muestra cuánto ocuparía la salida de cada ARCHIVO y el total, y finaliza sin convertir</translation>
    </message>
    <message>
        <source>the video codec</source>
        <translation>el códec de vídeo</translation>
    </message>
    <message>
        <source>the video bitrate in kbit/s</source>
        <translation>la tasa de bits del vídeo en kbit/s</translation>
    </message>
    <message>
        <source>the frames per second</source>
        <translation>los fotogramas por segundo</translation>
    </message>
    <message>
        <source>WxH</source>
        <translation>ANCHOxALTO</translation>
    </message>
    <message>
        <source>the frame size in pixels</source>
        <translation>el tamaño del fotograma en píxeles</translation>
    </message>
    <message>
        <source>keep the source&apos;s quality</source>
        <translation>conserva la calidad del origen</translation>
    </message>
    <message>
        <source>deinterlace the video</source>
        <translation>desentrelaza el vídeo</translation>
    </message>
    <message>
        <source>the audio codec</source>
        <translation>el códec de audio</translation>
    </message>
    <message>
        <source>the audio bitrate in kbit/s</source>
        <translation>la tasa de bits del audio en kbit/s</translation>
    </message>
    <message>
        <source>the audio samples per second</source>
        <translation>las muestras de audio por segundo</translation>
    </message>
    <message>
        <source>the sound&apos;s channels</source>
        <translation>los canales del sonido</translation>
    </message>
    <message>
        <source>the outputs&apos; extension, which chooses their container</source>
        <translation>la extensión de las salidas, que elige su contenedor</translation>
    </message>
    <message>
        <source>display this help and exit</source>
        <translation>muestra esta ayuda y finaliza</translation>
    </message>
    <message>
        <source>output version information and exit</source>
        <translation>muestra la información de la versión y finaliza</translation>
    </message>
    <message>
        <source>invalid option -- &apos;%1&apos;</source>
        <translation>opción no válida -- &apos;%1&apos;</translation>
    </message>
    <message>
        <source>unrecognized option &apos;%1&apos;</source>
        <translation>opción no reconocida &apos;%1&apos;</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; requires an argument</source>
        <translation>la opción &apos;%1&apos; necesita un argumento</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; doesn&apos;t allow an argument</source>
        <translation>la opción &apos;%1&apos; no admite ningún argumento</translation>
    </message>
    <message>
        <source>unknown preset &apos;%1&apos; (--list-presets shows them)</source>
        <translation>perfil desconocido &apos;%1&apos; (--list-presets los muestra)</translation>
    </message>
    <message>
        <source>option &apos;--dest&apos; needs a folder</source>
        <translation>la opción &apos;--dest&apos; necesita una carpeta</translation>
    </message>
    <message>
        <source>invalid number of jobs &apos;%1&apos;: give a whole number of 1 or more</source>
        <translation>número de trabajos no válido &apos;%1&apos;: indique un número entero de 1 o más</translation>
    </message>
    <message>
        <source>invalid channels &apos;%1&apos;: give mono or stereo</source>
        <translation>canales no válidos &apos;%1&apos;: indique mono o stereo</translation>
    </message>
    <message>
        <source>option &apos;--info&apos; takes no format or conversion options</source>
        <translation>la opción &apos;--info&apos; no admite ningún formato ni opciones de conversión</translation>
    </message>
    <message>
        <source>no files to describe</source>
        <translation>no hay archivos que describir</translation>
    </message>
    <message>
        <source>option &apos;--estimate&apos; needs a format: --preset NAME or the custom-format options</source>
        <translation>la opción &apos;--estimate&apos; necesita un formato: --preset NOMBRE o las opciones del formato personalizado</translation>
    </message>
    <message>
        <source>no format given: use --preset NAME or the custom-format options</source>
        <translation>no se ha indicado ningún formato: use --preset NOMBRE o las opciones del formato personalizado</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; applies only to the custom format &quot;%2&quot;, not to &apos;%3&apos;</source>
        <translation>la opción &apos;%1&apos; solo sirve con el formato personalizado &quot;%2&quot;, no con &apos;%3&apos;</translation>
    </message>
    <message>
        <source>options &apos;--overwrite&apos; and &apos;--skip-existing&apos; exclude each other</source>
        <translation>las opciones &apos;--overwrite&apos; y &apos;--skip-existing&apos; se excluyen mutuamente</translation>
    </message>
    <message>
        <source>no files to estimate</source>
        <translation>no hay archivos que estimar</translation>
    </message>
    <message>
        <source>no files to convert</source>
        <translation>no hay archivos que convertir</translation>
    </message>
    <message>
        <source>Convert audio and video files.</source>
        <translation>Convierte archivos de audio y vídeo.</translation>
    </message>
    <message>
        <source>[FILE]...</source>
        <translation>[ARCHIVO]...</translation>
    </message>
    <message>
        <source>--preset NAME [--dest DIR] [--jobs N] [--overwrite | --skip-existing] FILE...</source>
        <translation>--preset NOMBRE [--dest CARPETA] [--jobs N] [--overwrite | --skip-existing] ARCHIVO...</translation>
    </message>
    <message>
        <source>[custom-format options] [--dest DIR] [--jobs N] [--overwrite | --skip-existing] FILE...</source>
        <translation>[opciones del formato personalizado] [--dest CARPETA] [--jobs N] [--overwrite | --skip-existing] ARCHIVO...</translation>
    </message>
    <message>
        <source>--info [--json] FILE...</source>
        <translation>--info [--json] ARCHIVO...</translation>
    </message>
    <message>
        <source>Without options, open the window with the FILEs as its sources. With a format, convert every FILE without a window: each output is named after its source (the name less its last four characters, then the format&apos;s extension) and appears only once it is complete. With --info, describe every FILE as FFmpeg&apos;s prober reads it; with --estimate and a format, tell what every output would weigh, converting nothing.</source>
        <translation>Sin opciones, abre la ventana con los ARCHIVOS como archivos de origen. Con un formato, convierte cada ARCHIVO sin ventana: cada salida toma el nombre de su archivo de origen (el nombre sin sus cuatro últimos caracteres, y después la extensión del formato) y solo aparece cuando está completa. Con --info, describe cada ARCHIVO tal como lo lee el analizador de FFmpeg; con --estimate y un formato, indica cuánto ocuparía cada salida, sin convertir nada.</translation>
    </message>
    <message>
        <source>When converting, a FILE that is a folder stands for the audio and video files in it and in its subfolders; their outputs keep that tree in a folder of the same name in DIR (with --dest out and an MP3 preset, music/live/a.wav becomes out/music/live/a.mp3), made as needed. A FILE named by itself goes straight into DIR. Two FILEs that would write the same output are refused before anything converts.</source>
        <translation>Al convertir, un ARCHIVO que es una carpeta representa los archivos de audio y vídeo que hay en ella y en sus subcarpetas; sus salidas conservan ese árbol en una carpeta del mismo nombre dentro de CARPETA (con --dest out y un perfil MP3, music/live/a.wav pasa a ser out/music/live/a.mp3), que se crea cuando hace falta. Un ARCHIVO indicado por sí solo va directamente a CARPETA. Dos ARCHIVOS que escribirían la misma salida se rechazan antes de convertir nada.</translation>
    </message>
    <message>
        <source>Describing and estimating</source>
        <translation>Descripción y estimación</translation>
    </message>
    <message>
        <source>these look at the files and convert nothing</source>
        <translation>estas opciones examinan los archivos y no convierten nada</translation>
    </message>
    <message>
        <source>Custom format</source>
        <translation>Formato personalizado</translation>
    </message>
    <message>
        <source>any of these options alone selects it; the ones left out take the window&apos;s first-start values</source>
        <translation>cualquiera de estas opciones lo elige por sí sola; las que se omiten toman los valores con los que la ventana se abre por primera vez</translation>
    </message>
    <message>
        <source>Use -- before file names that begin with &apos;-&apos;. Progress and each file&apos;s outcome go to standard error. SIGINT and SIGTERM stop every conversion and leave no partial output. With --info or --estimate, the status tells whether every file was described or estimated.</source>
        <translation>Use -- antes de los nombres de archivo que empiezan por &apos;-&apos;. El progreso y el resultado de cada archivo se escriben en la salida de error estándar. SIGINT y SIGTERM detienen todas las conversiones sin dejar salidas a medias. Con --info o --estimate, el estado indica si se han descrito o estimado todos los archivos.</translation>
    </message>
    <message>
        <source>every file was converted, or with --skip-existing its output existed already</source>
        <translation>se han convertido todos los archivos o, con --skip-existing, su salida ya existía</translation>
    </message>
    <message>
        <source>some file was not converted (it failed, was missing or unreadable, or its output existed and --skip-existing was not given), or could not be described or estimated, or the output could not be written</source>
        <translation>algún archivo no se ha convertido (hubo un error, no estaba o no se podía leer, o su salida ya existía y no se indicó --skip-existing), o no se ha podido describir o estimar, o no se ha podido escribir la salida</translation>
    </message>
    <message>
        <source>usage error: bad option, unknown preset, a destination folder that cannot be made, or two files that would write the same output (nothing is converted)</source>
        <translation>error de uso: opción incorrecta, perfil desconocido, una carpeta de destino que no se puede crear, o dos archivos que escribirían la misma salida (no se convierte nada)</translation>
    </message>
    <message>
        <source>stopped by SIGHUP, SIGINT or SIGTERM</source>
        <translation>detenido por SIGHUP, SIGINT o SIGTERM</translation>
    </message>
    <message>
        <source>Copyright (C) %1 Velmora developers</source>
        <translation>Copyright (C) %1 los desarrolladores de Velmora</translation>
    </message>
    <message>
        <source>License %1: GNU GPL version 3 or later &lt;https://gnu.org/licenses/gpl.html&gt;.</source>
        <translation>Licencia %1: GNU GPL versión 3 o posterior &lt;https://gnu.org/licenses/gpl.html&gt;.</translation>
    </message>
    <message>
        <source>This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.</source>
        <translation>Esto es software libre: usted es libre de modificarlo y redistribuirlo.
No hay NINGUNA GARANTÍA, hasta donde lo permite la ley.</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>no existe el archivo</translation>
    </message>
    <message>
        <source>FFmpeg cannot read it: %1</source>
        <translation>FFmpeg no puede leerlo: %1</translation>
    </message>
    <message>
        <source>cannot run ffprobe: %1</source>
        <translation>no se puede ejecutar ffprobe: %1</translation>
    </message>
    <message>
        <source>ffprobe gave no description: %1</source>
        <translation>ffprobe no ha dado ninguna descripción: %1</translation>
    </message>
    <message>
        <source>ffprobe was stopped: %1</source>
        <translation>se ha detenido ffprobe: %1</translation>
    </message>
    <message>
        <source>about %1 s</source>
        <translation>unos %1 s</translation>
    </message>
    <message>
        <source>about %1 min</source>
        <translation>unos %1 min</translation>
    </message>
    <message>
        <source>about %1 h %2 min</source>
        <translation>unas %1 h %2 min</translation>
    </message>
    <message>
        <source>cannot describe %1: %2</source>
        <translation>no se puede describir %1: %2</translation>
    </message>
    <message>
        <source>video %1 kb/s</source>
        <translation>vídeo %1 kb/s</translation>
    </message>
    <message>
        <source>audio %1 kb/s</source>
        <translation>audio %1 kb/s</translation>
    </message>
    <message>
        <source>about %1 (%2 for %3)</source>
        <translation>unos %1 (%2 durante %3)</translation>
    </message>
    <message>
        <source>about %1 (the streams are copied)</source>
        <translation>unos %1 (las pistas se copian)</translation>
    </message>
    <message>
        <source>no estimate: %1</source>
        <translation>sin estimación: %1</translation>
    </message>
    <message>
        <source>about %1, %2 to convert (measured on %3 s of it in %4 sample)</source>
        <translation>unos %1, %2 de conversión (medido en %3 s del origen, en %4 muestra)</translation>
    </message>
    <message>
        <source>about %1, %2 to convert (measured on %3 s of it in %4 samples)</source>
        <translation>unos %1, %2 de conversión (medido en %3 s del origen, en %4 muestras)</translation>
    </message>
    <message numerus="yes">
        <source>total: about %1 for %2 of %n files</source>
        <translation>
            <numerusform>total: unos %1 para %2 de %n archivo</numerusform>
            <numerusform>total: unos %1 para %2 de %n archivos</numerusform>
        </translation>
    </message>
    <message>
        <source>The name %1 is too short to name an output after it</source>
        <translation>El nombre %1 es demasiado corto para nombrar una salida a partir de él</translation>
    </message>
    <message>
        <source>It has the same destination as %1</source>
        <translation>Tiene el mismo destino que %1</translation>
    </message>
    <message>
        <source>The destination %1 is one of the files to convert</source>
        <translation>El destino %1 es uno de los archivos que se convierten</translation>
    </message>
    <message>
        <source>The destination %1 exists</source>
        <translation>El destino %1 ya existe</translation>
    </message>
    <message>
        <source>The folder %1 is not inside the destination</source>
        <translation>La carpeta %1 no está dentro del destino</translation>
    </message>
    <message>
        <source>Unable to make the folder %1</source>
        <translation>No se pudo crear la carpeta %1</translation>
    </message>
    <message>
        <source>Unable to start %1</source>
        <translation>No se pudo iniciar %1</translation>
    </message>
    <message>
        <source>video</source>
        <translation>vídeo</translation>
    </message>
    <message>
        <source>audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <source>%1 copied</source>
        <translation>copiado sin recodificar: %1</translation>
    </message>
    <message>
        <source> and </source>
        <translation> y </translation>
    </message>
    <message>
        <source>with --info or --estimate, print a JSON array, one object a file</source>
        <translation>con --info o --estimate, muestra una matriz JSON, un objeto por archivo</translation>
    </message>
    <message>
        <source>option &apos;--json&apos; applies only to --info and --estimate</source>
        <translation>la opción &apos;--json&apos; solo sirve con --info y --estimate</translation>
    </message>
    <message>
        <source>--estimate [--json] --preset NAME FILE...</source>
        <translation>--estimate [--json] --preset NOMBRE ARCHIVO...</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>&amp;Detener</source>
        <translation>&amp;Detener</translation>
    </message>
    <message>
        <source>Seguir en &amp;segundo plano</source>
        <translation>Seguir en &amp;segundo plano</translation>
    </message>
    <message>
        <source>&amp;Volver</source>
        <translation>&amp;Volver</translation>
    </message>
    <message>
        <source>&amp;Sí</source>
        <translation>&amp;Sí</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Cerrar</translation>
    </message>
    <message>
        <source>El archivo &quot;%1&quot; ya existe.
¿Desea reemplazarlo?</source>
        <translation>El archivo &quot;%1&quot; ya existe.
¿Desea reemplazarlo?</translation>
    </message>
    <message>
        <source>El archivo &quot;%1&quot; ya existe.
¿Desea reemplazarlo? Con &quot;No&quot; se deja como está y se convierten los demás.</source>
        <translation>El archivo &quot;%1&quot; ya existe.
¿Desea reemplazarlo? Con &quot;No&quot; se deja como está y se convierten los demás.</translation>
    </message>
    <message numerus="yes">
        <source>Ya existen %n archivos de destino, entre ellos &quot;%1&quot;.
¿Desea reemplazarlos? Con &quot;No&quot; se dejan como están y se convierten los demás.</source>
        <translation>
            <numerusform>Ya existe %n archivo de destino, &quot;%1&quot;.
¿Desea reemplazarlo? Con &quot;No&quot; se deja como está y se convierten los demás.</numerusform>
            <numerusform>Ya existen %n archivos de destino, entre ellos &quot;%1&quot;.
¿Desea reemplazarlos? Con &quot;No&quot; se dejan como están y se convierten los demás.</numerusform>
        </translation>
    </message>
    <message>
        <source>Archivos no convertidos:</source>
        <translation>Archivos no convertidos:</translation>
    </message>
    <message>
        <source>El convertidor no escribió nada.</source>
        <translation>El convertidor no escribió nada.</translation>
    </message>
    <message>
        <source>Últimas líneas del convertidor:</source>
        <translation>Últimas líneas del convertidor:</translation>
    </message>
    <message>
        <source>Archivos de origen (%1):</source>
        <translation>Archivos de origen (%1):</translation>
    </message>
    <message>
        <source>Contenido del origen:</source>
        <translation>Contenido del origen:</translation>
    </message>
</context>
<context>
    <name>EstimateText</name>
    <message>
        <source>menos de 1 s</source>
        <translation>menos de 1 s</translation>
    </message>
    <message>
        <source>unos %1 s</source>
        <translation>unos %1 s</translation>
    </message>
    <message>
        <source>unos %1 min</source>
        <translation>unos %1 min</translation>
    </message>
    <message>
        <source>unos %1 h</source>
        <translation>unos %1 h</translation>
    </message>
    <message>
        <source>unos %1 h %2 min</source>
        <translation>unos %1 h %2 min</translation>
    </message>
    <message>
        <source>≈ %1</source>
        <translation>≈ %1</translation>
    </message>
    <message>
        <source>%1 · %2</source>
        <translation>%1 · %2</translation>
    </message>
    <message>
        <source>calculando…</source>
        <translation>calculando…</translation>
    </message>
</context>
<context>
    <name>FailureText</name>
    <message>
        <source>no tiene sonido ni imagen que convertir</source>
        <translation>no tiene sonido ni imagen que convertir</translation>
    </message>
    <message>
        <source>no tiene sonido: el formato %1 necesita una pista de audio</source>
        <translation>no tiene sonido: el formato %1 necesita una pista de audio</translation>
    </message>
    <message>
        <source>no tiene imagen: el formato %1 necesita una pista de vídeo</source>
        <translation>no tiene imagen: el formato %1 necesita una pista de vídeo</translation>
    </message>
    <message>
        <source>no se puede leer: no es un archivo de audio o vídeo válido, o está dañado</source>
        <translation>no se puede leer: no es un archivo de audio o vídeo válido, o está dañado</translation>
    </message>
    <message>
        <source>no se encuentra: ya no está en su carpeta</source>
        <translation>no se encuentra: ya no está en su carpeta</translation>
    </message>
    <message>
        <source>no se pudo convertir: falta permiso para leerlo o para escribir en la carpeta de destino</source>
        <translation>no se pudo convertir: falta permiso para leerlo o para escribir en la carpeta de destino</translation>
    </message>
    <message>
        <source>no se pudo convertir: la carpeta de destino es de solo lectura</source>
        <translation>no se pudo convertir: la carpeta de destino es de solo lectura</translation>
    </message>
    <message>
        <source>no se pudo convertir: no queda espacio en el disco de destino</source>
        <translation>no se pudo convertir: no queda espacio en el disco de destino</translation>
    </message>
    <message>
        <source>no se pudo convertir: el FFmpeg de este equipo no sabe codificar lo que pide el formato %1</source>
        <translation>no se pudo convertir: el FFmpeg de este equipo no sabe codificar lo que pide el formato %1</translation>
    </message>
    <message>
        <source>no se convirtió: el archivo de destino ya existe</source>
        <translation>no se convirtió: el archivo de destino ya existe</translation>
    </message>
    <message>
        <source>no cabe en el tamaño máximo del formato %1</source>
        <translation>no cabe en el tamaño máximo del formato %1</translation>
    </message>
    <message>
        <source>no se pudo convertir: falta FFmpeg en este equipo (paquete ffmpeg)</source>
        <translation>no se pudo convertir: falta FFmpeg en este equipo (paquete ffmpeg)</translation>
    </message>
    <message>
        <source>no se pudo convertir: FFmpeg no acepta una de las opciones del formato %1</source>
        <translation>no se pudo convertir: FFmpeg no acepta una de las opciones del formato %1</translation>
    </message>
    <message>
        <source>no se terminó: el convertidor se detuvo antes de acabar</source>
        <translation>no se terminó: el convertidor se detuvo antes de acabar</translation>
    </message>
    <message>
        <source>es a la vez el origen y el destino</source>
        <translation>es a la vez el origen y el destino</translation>
    </message>
    <message>
        <source>no se pudo convertir al formato %1; el motivo está en Detalles</source>
        <translation>no se pudo convertir al formato %1; el motivo está en Detalles</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>&amp;Cola de conversión</source>
        <translation>&amp;Cola de conversión</translation>
    </message>
    <message numerus="yes">
        <source>Quedan %n archivos por convertir. ¿Detener la conversión o dejar que siga en segundo plano hasta terminar?</source>
        <translation>
            <numerusform>Queda %n archivo por convertir. ¿Detener la conversión o dejar que siga en segundo plano hasta terminar?</numerusform>
            <numerusform>Quedan %n archivos por convertir. ¿Detener la conversión o dejar que siga en segundo plano hasta terminar?</numerusform>
        </translation>
    </message>
    <message>
        <source>Conversión en curso</source>
        <translation>Conversión en curso</translation>
    </message>
    <message>
        <source>Opciones no guardadas</source>
        <translation>Opciones no guardadas</translation>
    </message>
    <message>
        <source>No se pudieron guardar las opciones en %1. Compruebe que se puede escribir en esa carpeta.</source>
        <translation>No se pudieron guardar las opciones en %1. Compruebe que se puede escribir en esa carpeta.</translation>
    </message>
    <message numerus="yes">
        <source>Convirtiendo %n archivos</source>
        <translation>
            <numerusform>Convirtiendo %n archivo</numerusform>
            <numerusform>Convirtiendo %n archivos</numerusform>
        </translation>
    </message>
    <message>
        <source>Conversión interrumpida</source>
        <translation>Conversión interrumpida</translation>
    </message>
    <message>
        <source>¿Continuar la conversión interrumpida? 1 archivo sin convertir</source>
        <translation>¿Continuar la conversión interrumpida? 1 archivo sin convertir</translation>
    </message>
    <message>
        <source>¿Continuar la conversión interrumpida? %1 archivos sin convertir</source>
        <translation>¿Continuar la conversión interrumpida? %1 archivos sin convertir</translation>
    </message>
    <message>
        <source>Formato: %1
Carpeta de destino: %2</source>
        <translation>Formato: %1
Carpeta de destino: %2</translation>
    </message>
    <message>
        <source>Mensaje del convertidor: %1</source>
        <translation>Mensaje del convertidor: %1</translation>
    </message>
    <message>
        <source> · quedan %1</source>
        <translation> · quedan %1</translation>
    </message>
    <message>
        <source>Conversión terminada</source>
        <translation>Conversión terminada</translation>
    </message>
    <message>
        <source>Progreso</source>
        <translation>Progreso</translation>
    </message>
    <message>
        <source>Formato</source>
        <translation>Formato</translation>
    </message>
    <message>
        <source>Elegir archivo</source>
        <translation>Elegir archivo</translation>
    </message>
    <message>
        <source>Elegir archivo de origen</source>
        <translation>Elegir archivo de origen</translation>
    </message>
    <message>
        <source>Elegir carpeta</source>
        <translation>Elegir carpeta</translation>
    </message>
    <message>
        <source>Elegir carpeta de destino</source>
        <translation>Elegir carpeta de destino</translation>
    </message>
    <message>
        <source>Logotipo de Velmora</source>
        <translation>Logotipo de Velmora</translation>
    </message>
    <message>
        <source>&amp;Detalles</source>
        <translation>&amp;Detalles</translation>
    </message>
    <message>
        <source>No hay archivos para convertir</source>
        <translation>No hay archivos para convertir</translation>
    </message>
    <message>
        <source>Cancelado</source>
        <translation>Cancelado</translation>
    </message>
</context>
<context>
    <name>Progress</name>
    <message>
        <source>quedan %1</source>
        <translation>quedan %1</translation>
    </message>
    <message>
        <source>%1 convertidos</source>
        <translation>%1 convertidos</translation>
    </message>
    <message>
        <source>≈ %1</source>
        <translation>≈ %1</translation>
    </message>
</context>
<context>
    <name>Queue</name>
    <message>
        <source>el nombre %1 es demasiado corto para nombrar la salida</source>
        <translation>el nombre %1 es demasiado corto para nombrar la salida</translation>
    </message>
    <message>
        <source>tiene el mismo destino que %1</source>
        <translation>tiene el mismo destino que %1</translation>
    </message>
    <message>
        <source>el destino %1 es uno de los archivos que se convierten</source>
        <translation>el destino %1 es uno de los archivos que se convierten</translation>
    </message>
    <message>
        <source>el destino %1 ya existe y se ha conservado</source>
        <translation>el destino %1 ya existe y se ha conservado</translation>
    </message>
    <message>
        <source>la carpeta %1 queda fuera de la carpeta de destino</source>
        <translation>la carpeta %1 queda fuera de la carpeta de destino</translation>
    </message>
    <message>
        <source>no se pudo crear la carpeta %1</source>
        <translation>no se pudo crear la carpeta %1</translation>
    </message>
    <message>
        <source>no se pudo iniciar el convertidor</source>
        <translation>no se pudo iniciar el convertidor</translation>
    </message>
    <message>
        <source>copiado sin recodificar: %1</source>
        <translation>copiado sin recodificar: %1</translation>
    </message>
    <message>
        <source>cancelado durante la conversión</source>
        <translation>cancelado durante la conversión</translation>
    </message>
    <message>
        <source>cancelado antes de empezar</source>
        <translation>cancelado antes de empezar</translation>
    </message>
    <message>
        <source>%1 de %2 · %3 %</source>
        <translation>%1 de %2 · %3 %</translation>
    </message>
    <message numerus="yes">
        <source>%n convertidos</source>
        <translation>
            <numerusform>%n convertido</numerusform>
            <numerusform>%n convertidos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n con error</source>
        <translation>
            <numerusform>%n con error</numerusform>
            <numerusform>%n con error</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n omitidos</source>
        <translation>
            <numerusform>%n omitido</numerusform>
            <numerusform>%n omitidos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n cancelados</source>
        <translation>
            <numerusform>%n cancelado</numerusform>
            <numerusform>%n cancelados</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>QueueWindow</name>
    <message>
        <source>Cola de conversión</source>
        <translation>Cola de conversión</translation>
    </message>
    <message>
        <source>Archivos de la cola</source>
        <translation>Archivos de la cola</translation>
    </message>
    <message>
        <source>&amp;Quitar</source>
        <translation>&amp;Quitar</translation>
    </message>
    <message>
        <source>&amp;Subir</source>
        <translation>&amp;Subir</translation>
    </message>
    <message>
        <source>&amp;Bajar</source>
        <translation>&amp;Bajar</translation>
    </message>
    <message>
        <source>&amp;Reintentar</source>
        <translation>&amp;Reintentar</translation>
    </message>
    <message>
        <source>Abrir &amp;carpeta de destino</source>
        <translation>Abrir &amp;carpeta de destino</translation>
    </message>
    <message>
        <source>Automático</source>
        <translation>Automático</translation>
    </message>
    <message>
        <source>Conversiones a &amp;la vez:</source>
        <translation>Conversiones a &amp;la vez:</translation>
    </message>
    <message>
        <source>Conversiones a la vez</source>
        <translation>Conversiones a la vez</translation>
    </message>
    <message>
        <source>No se pudo abrir la carpeta %1.</source>
        <translation>No se pudo abrir la carpeta %1.</translation>
    </message>
</context>
<context>
    <name>RequestCheckText</name>
    <message>
        <source>vídeo</source>
        <translation>vídeo</translation>
    </message>
    <message>
        <source>audio</source>
        <translation>audio</translation>
    </message>
    <message>
        <source>subtítulos</source>
        <translation>subtítulos</translation>
    </message>
    <message>
        <source>datos</source>
        <translation>datos</translation>
    </message>
    <message>
        <source>no tiene sonido ni imagen que convertir</source>
        <translation>no tiene sonido ni imagen que convertir</translation>
    </message>
    <message>
        <source>no tiene sonido: el formato %1 necesita una pista de audio</source>
        <translation>no tiene sonido: el formato %1 necesita una pista de audio</translation>
    </message>
    <message>
        <source>no tiene imagen: el formato %1 necesita una pista de vídeo</source>
        <translation>no tiene imagen: el formato %1 necesita una pista de vídeo</translation>
    </message>
    <message>
        <source>dura %1, demasiado para el formato %2 con una calidad que se pueda ver</source>
        <translation>dura %1, demasiado para el formato %2 con una calidad que se pueda ver</translation>
    </message>
    <message>
        <source>no dice cuánto dura, y el formato %1 lo necesita para no pasar de su tamaño</source>
        <translation>no dice cuánto dura, y el formato %1 lo necesita para no pasar de su tamaño</translation>
    </message>
    <message>
        <source>tiene una pista de %1 en %2 que el formato %3 no puede guardar sin recodificar; «MKV (copiar sin recodificar)» sí puede</source>
        <translation>tiene una pista de %1 en %2 que el formato %3 no puede guardar sin recodificar; «MKV (copiar sin recodificar)» sí puede</translation>
    </message>
    <message>
        <source>tiene la imagen girada %1°, y el formato %2 no puede guardarla así sin recodificar; «MP4 (copiar sin recodificar)» sí puede</source>
        <translation>tiene la imagen girada %1°, y el formato %2 no puede guardarla así sin recodificar; «MP4 (copiar sin recodificar)» sí puede</translation>
    </message>
    <message>
        <source>no se puede convertir al formato %1; el motivo está en Detalles</source>
        <translation>no se puede convertir al formato %1; el motivo está en Detalles</translation>
    </message>
</context>
<context>
    <name>SourceDescriptionText</name>
    <message>
        <source>mono</source>
        <translation>mono</translation>
    </message>
    <message>
        <source>estéreo</source>
        <translation>estéreo</translation>
    </message>
    <message>
        <source>5.1</source>
        <translation>5.1</translation>
    </message>
    <message>
        <source>7.1</source>
        <translation>7.1</translation>
    </message>
    <message numerus="yes">
        <source>%n canales</source>
        <translation>
            <numerusform>%n canal</numerusform>
            <numerusform>%n canales</numerusform>
        </translation>
    </message>
    <message>
        <source>Carátula</source>
        <translation>Carátula</translation>
    </message>
    <message>
        <source>Vídeo</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>%1 fps</source>
        <translation>%1 fps</translation>
    </message>
    <message>
        <source>%1 bits</source>
        <translation>%1 bits</translation>
    </message>
    <message>
        <source>girado %1°</source>
        <translation>girado %1°</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>%1 kHz</source>
        <translation>%1 kHz</translation>
    </message>
    <message>
        <source>Subtítulos</source>
        <translation>Subtítulos</translation>
    </message>
    <message>
        <source>Otros datos</source>
        <translation>Otros datos</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>duración desconocida</source>
        <translation>duración desconocida</translation>
    </message>
    <message>
        <source>Archivo: %1</source>
        <translation>Archivo: %1</translation>
    </message>
    <message>
        <source>Título: %1</source>
        <translation>Título: %1</translation>
    </message>
    <message>
        <source>Sin vídeo ni audio</source>
        <translation>Sin vídeo ni audio</translation>
    </message>
    <message numerus="yes">
        <source>(%n pistas)</source>
        <translation>
            <numerusform>(%n pista)</numerusform>
            <numerusform>(%n pistas)</numerusform>
        </translation>
    </message>
    <message>
        <source>sin vídeo ni audio</source>
        <translation>sin vídeo ni audio</translation>
    </message>
    <message numerus="yes">
        <source>%n subtítulos</source>
        <translation>
            <numerusform>%n subtítulo</numerusform>
            <numerusform>%n subtítulos</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 no existe</source>
        <translation>%1 no existe</translation>
    </message>
    <message>
        <source>%1 no es un archivo (¿una carpeta?)</source>
        <translation>%1 no es un archivo (¿una carpeta?)</translation>
    </message>
    <message>
        <source>FFmpeg no puede leer %1: %2</source>
        <translation>FFmpeg no puede leer %1: %2</translation>
    </message>
    <message>
        <source>No se pudo leer %1: falta ffprobe (paquete ffmpeg): %2</source>
        <translation>No se pudo leer %1: falta ffprobe (paquete ffmpeg): %2</translation>
    </message>
    <message>
        <source>ffprobe no pudo leer %1: %2</source>
        <translation>ffprobe no pudo leer %1: %2</translation>
    </message>
    <message>
        <source>ffprobe tardó demasiado en leer %1: %2</source>
        <translation>ffprobe tardó demasiado en leer %1: %2</translation>
    </message>
</context>
<context>
    <name>SourceInsight</name>
    <message>
        <source>Leyendo el archivo…</source>
        <translation>Leyendo el archivo…</translation>
    </message>
    <message numerus="yes">
        <source>Se describen los %1 primeros; %n archivos más sin describir</source>
        <translation>
            <numerusform>Se describen los %1 primeros; %n archivo más sin describir</numerusform>
            <numerusform>Se describen los %1 primeros; %n archivos más sin describir</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SourceList</name>
    <message>
        <source>%1 (y %2 más)</source>
        <translation>%1 (y %2 más)</translation>
    </message>
    <message>
        <source>y %1 más</source>
        <translation>y %1 más</translation>
    </message>
</context>
<context>
    <name>velmora::QueueTableModel</name>
    <message>
        <source>En espera</source>
        <translation>En espera</translation>
    </message>
    <message>
        <source>Convirtiendo %1 %</source>
        <translation>Convirtiendo %1 %</translation>
    </message>
    <message>
        <source>Convirtiendo</source>
        <translation>Convirtiendo</translation>
    </message>
    <message>
        <source>Convertido</source>
        <translation>Convertido</translation>
    </message>
    <message>
        <source>Omitido</source>
        <translation>Omitido</translation>
    </message>
    <message>
        <source>Cancelado</source>
        <translation>Cancelado</translation>
    </message>
    <message>
        <source>Con error</source>
        <translation>Con error</translation>
    </message>
    <message>
        <source>Archivo</source>
        <translation>Archivo</translation>
    </message>
    <message>
        <source>Carpeta</source>
        <translation>Carpeta</translation>
    </message>
    <message>
        <source>Estado</source>
        <translation>Estado</translation>
    </message>
    <message>
        <source>Motivo</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Salida</source>
        <translation>Salida</translation>
    </message>
</context>
</TS>
