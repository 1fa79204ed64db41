// Qt's own texts around the Spanish window are Spanish too, whatever the
// locale the program starts in (this test runs under the C locale).

#include "translations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(QtSpanishTranslationsFile()).isFile(),
                 qPrintable(QtSpanishTranslationsFile() + QStringLiteral(" is missing: scripts/test installs it")));
        QVERIFY(InstallSpanishTranslations(*qApp));
    }

    void standardButtons_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << "Cancelar";
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << "Aceptar";
        QTest::newRow("Open") << int(QDialogButtonBox::Open) << "Abrir";
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << "Sí";
        QTest::newRow("No") << int(QDialogButtonBox::No) << "No";
    }

    // The boxes of QMessageBox and of the file and folder pickers.
    void standardButtons()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
        // Access-key marks aside, which the style may or may not add.
        QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text().remove(u'&'), text);
        QMessageBox message(QMessageBox::Warning, QStringLiteral("No es soportado"), QStringLiteral("x"),
                            QMessageBox::StandardButton(button));
        QCOMPARE(message.button(QMessageBox::StandardButton(button))->text().remove(u'&'), text);
    }

    // The file picker Qt draws itself where the desktop offers none.
    void filePicker_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("look in") << "lookInLabel" << "Ver en:";
        QTest::newRow("file name") << "fileNameLabel" << "Nombre de fichero:";
        QTest::newRow("file type") << "fileTypeLabel" << "Ficheros de tipo:";
    }

    void filePicker()
    {
        QFETCH(QString, label);
        QFETCH(QString, text);
        QFileDialog picker;
        picker.setOption(QFileDialog::DontUseNativeDialog);
        QLabel *shown = picker.findChild<QLabel *>(label);
        QVERIFY(shown);
        QCOMPARE(shown->text().remove(u'&'), text);
    }

    // The text boxes' own menu.
    void editMenu()
    {
        QLineEdit box;
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList entries;
        for (const QAction *action : menu->actions())
            entries.append(action->text().remove(u'&').section(u'\t', 0, 0));
        QVERIFY2(entries.contains(QStringLiteral("Copiar")), qPrintable(entries.join(u'|')));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
