// The translation file against the sources, and the programs picking it by locale.
#include "projecttranslations.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

class tst_ProjectTranslations : public QObject
{
    Q_OBJECT

private slots:
    void everyTextIsTranslated();
    void pickedByLocale_data();
    void pickedByLocale();
};

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A text added or changed in the code without its translation would reach the user
// as written: English on a Spanish command line, or the old wording.
void tst_ProjectTranslations::everyTextIsTranslated()
{
    QTemporaryDir dir;
    const QString refreshed = dir.filePath(QStringLiteral("velmora_es.ts"));
    QVERIFY(QFile::copy(QStringLiteral(VELMORA_TS_FILE), refreshed));
    QProcess lupdate;
    lupdate.start(QStringLiteral(VELMORA_LUPDATE),
                  {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                   QStringLiteral("@" VELMORA_TRANSLATED_SOURCES_LIST), QStringLiteral("-ts"), refreshed});
    QVERIFY(lupdate.waitForFinished(60000));
    QCOMPARE(lupdate.exitCode(), 0);

    // Each message whose translation is missing or marked (unfinished, vanished).
    QStringList untranslated;
    int messages = 0;
    QString context;
    QString source;
    QXmlStreamReader reader(readAll(refreshed));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = reader.name();
        if (name == QLatin1String("TS") || name == QLatin1String("context") || name == QLatin1String("message")) {
            messages += name == QLatin1String("message");
            continue; // what they hold comes next
        }
        if (name == QLatin1String("name")) {
            context = reader.readElementText();
        } else if (name == QLatin1String("source")) {
            source = reader.readElementText();
        } else if (name == QLatin1String("translation")) {
            const bool marked = reader.attributes().hasAttribute(QLatin1String("type"));
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            if (marked || text.isEmpty())
                untranslated << context + QStringLiteral(": ") + source;
        } else {
            reader.skipCurrentElement();
        }
    }
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QVERIFY2(untranslated.isEmpty(), qPrintable(QStringLiteral("not translated (run the update_translations target "
                                                               "and translate them):\n")
                                                + untranslated.join(u'\n')));
    QVERIFY(messages > 0);
    QVERIFY2(readAll(refreshed) == readAll(QStringLiteral(VELMORA_TS_FILE)),
             "velmora_es.ts is not what lupdate makes of the sources: run the update_translations target");
}

void tst_ProjectTranslations::pickedByLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("spanish");

    QTest::newRow("Spain") << QStringLiteral("es_ES") << true;
    QTest::newRow("Mexico") << QStringLiteral("es_MX") << true;
    QTest::newRow("Spanish alone") << QStringLiteral("es") << true;
    QTest::newRow("English") << QStringLiteral("en_GB") << false;
    QTest::newRow("French") << QStringLiteral("fr_FR") << false;
    QTest::newRow("C") << QStringLiteral("C") << false;
}

void tst_ProjectTranslations::pickedByLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, spanish);
    const QString path = VelmoraTranslationFor(QLocale(locale));
    QCOMPARE(path.endsWith(QLatin1String("/velmora_es.qm")), spanish);
    QCOMPARE(path.isEmpty(), !spanish);
}

QTEST_GUILESS_MAIN(tst_ProjectTranslations)
#include "tst_projecttranslations.moc"
