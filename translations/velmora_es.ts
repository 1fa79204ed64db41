<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es" sourcelanguage="en">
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
        <source>%1 no tiene sonido ni imagen que convertir</source>
        <translation>%1 no tiene sonido ni imagen que convertir</translation>
    </message>
    <message>
        <source>%1 no tiene sonido: el formato %2 necesita una pista de audio</source>
        <translation>%1 no tiene sonido: el formato %2 necesita una pista de audio</translation>
    </message>
    <message>
        <source>%1 no tiene imagen: el formato %2 necesita una pista de vídeo</source>
        <translation>%1 no tiene imagen: el formato %2 necesita una pista de vídeo</translation>
    </message>
    <message>
        <source>%1 dura %2, demasiado para el formato %3 con una calidad que se pueda ver</source>
        <translation>%1 dura %2, demasiado para el formato %3 con una calidad que se pueda ver</translation>
    </message>
    <message>
        <source>%1 no dice cuánto dura, y el formato %2 lo necesita para no pasar de su tamaño</source>
        <translation>%1 no dice cuánto dura, y el formato %2 lo necesita para no pasar de su tamaño</translation>
    </message>
    <message>
        <source>%1 tiene una pista de %2 en %3 que el formato %4 no puede guardar sin recodificar; «MKV (copiar sin recodificar)» sí puede</source>
        <translation>%1 tiene una pista de %2 en %3 que el formato %4 no puede guardar sin recodificar; «MKV (copiar sin recodificar)» sí puede</translation>
    </message>
    <message>
        <source>%1 tiene la imagen girada %2°, y el formato %3 no puede guardarla así sin recodificar; «MP4 (copiar sin recodificar)» sí puede</source>
        <translation>%1 tiene la imagen girada %2°, y el formato %3 no puede guardarla así sin recodificar; «MP4 (copiar sin recodificar)» sí puede</translation>
    </message>
    <message>
        <source>%1 no se puede convertir al formato %2; el motivo está en Detalles</source>
        <translation>%1 no se puede convertir al formato %2; el motivo está en Detalles</translation>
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
