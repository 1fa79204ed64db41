// Writes velmora's manual page, made from the same option table and texts as
// `velmora --help`, so that the page never tells another story than the program.
// Run by the build: generate_manpage OUTPUT DATE

#include "commandlinehelp.h"
#include "invocation.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: generate_manpage OUTPUT YYYY-MM-DD\n", stderr);
        return 2;
    }
    ManualFacts facts;
    facts.version = QStringLiteral(VELMORA_VERSION);
    facts.date = QString::fromLocal8Bit(argv[2]);
    facts.seeAlso = {QStringLiteral("avformat.dll(1)"), QStringLiteral("ffmpeg(1)")};
    const QByteArray page = ManualPage(InvocationHelp(), facts).toUtf8();
    QFile out(QFile::decodeName(argv[1]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(page) != page.size() || !out.flush()) {
        std::fprintf(stderr, "generate_manpage: cannot write %s: %s\n", argv[1], qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
