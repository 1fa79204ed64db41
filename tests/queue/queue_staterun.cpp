// Runs a queue of files one at a time with its state recorded where QueueStatePath()
// says, as the window does, so that a test can kill it halfway:
//   queue_staterun CONVERTER_FOLDER DESTINATION SOURCE...
#include "conversionqueue.h"
#include "queuestate.h"

#include <QCoreApplication>
#include <QStringList>

using namespace velmora;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3)
        return 2;
    QueueRequest request;
    request.choices.format = QStringLiteral("MP3 Sound (MP3)");
    request.destinationFolder = arguments.at(2);
    request.maxJobs = 1;
    for (const QString &source : arguments.mid(3))
        request.sources << QueueSource::fromPath(source);

    ConversionQueue queue(arguments.at(1));
    QObject::connect(&queue, &ConversionQueue::finished, &app, &QCoreApplication::quit);
    if (!queue.start(request))
        return 1;
    QueueStateRecorder recorder(&queue, request);
    return app.exec();
}
