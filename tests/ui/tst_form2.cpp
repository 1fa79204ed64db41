/*
 * Builds a fresh box in each test and compares it with fixed values: size, window flags, label
 * texts and places, the read-only line, both ways of closing, and the picture behind it all. Child
 * widgets are looked up by object name, so renaming one fails its lookup here before its
 * properties are compared. Of the two picture tests, one renders the box itself and the other asks
 * VelmoraPicture for the image at scales 1 and 2.
 */
#include "form2.h"
#include "resources.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestForm2 : public QObject
{
    Q_OBJECT

private slots:
    void shape()
    {
        Form2 box;
        QCOMPARE(box.windowTitle(), QStringLiteral("Sobre"));
        QCOMPARE(box.size(), QSize(388, 124));
        QCOMPARE(box.minimumSize(), box.maximumSize());
        QVERIFY(box.isModal());
        // Window types share bits, so the masked value is compared as a whole; a plain bit test
        // for Qt::Tool would also accept Qt::SplashScreen.
        QCOMPARE(box.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(!(box.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    }

    void texts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRect>("geometry");
        QTest::newRow("program") << "Label1" << "Convertidor Velmora 1.0" << QRect(16, 8, 361, 33);
        // The blank at the end of this text belongs to the expected value, as the comparison is
        // exact.
        QTest::newRow("description") << "Label3" << "Convertidor de Audio y Video " << QRect(16, 40, 233, 17);
        QTest::newRow("name line") << "Label2" << Form2::NameLine() << QRect(16, 56, 209, 17);
    }

    void texts()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QRect, geometry);
        Form2 box;
        auto *label = box.findChild<QLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        // A label that filled its own background would cover the picture.
        QVERIFY(!label->autoFillBackground());
    }

    void linkLineIsSelectableNotEditable()
    {
        Form2 box;
        auto *link = box.findChild<QPlainTextEdit *>(QStringLiteral("Text1"));
        QVERIFY(link);
        QVERIFY(!Form2::LinkLine().isEmpty());
        QCOMPARE(link->toPlainText(), Form2::LinkLine() + QLatin1Char('\n'));
        QVERIFY(link->isReadOnly());
        QVERIFY(link->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(link->geometry(), QRect(16, 78, 145, 35));

        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The read-only flag is also tried with key events: after typing, the text must still be
        // what it was.
        link->setFocus();
        QTest::keyClicks(link, QStringLiteral("typed"));
        QCOMPARE(link->toPlainText(), Form2::LinkLine() + QLatin1Char('\n'));
    }

    // "Ok" and the close box both close the box, and nothing else happens.
    void closing_data()
    {
        QTest::addColumn<bool>("byOk");
        QTest::newRow("Ok button") << true;
        QTest::newRow("close box") << false;
    }

    void closing()
    {
        QFETCH(bool, byOk);
        Form2 box;
        auto *ok = box.findChild<QPushButton *>(QStringLiteral("Command1"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("Ok"));
        QCOMPARE(ok->geometry(), QRect(316, 88, 65, 25));
        bool shown = false;
        // Queued before exec(), which blocks until the box closes; the zero timer fires once
        // exec() runs its event loop, while the locals captured by reference are still alive.
        // `shown` stays false if the box was not visible at that moment.
        QTimer::singleShot(0, &box, [&] {
            shown = box.isVisible();
            if (byOk)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                box.close();
        });
        box.exec();
        QVERIFY(shown);
        QVERIFY(!box.isVisible());
    }

    void pictureBehindTheTexts()
    {
        Form2 box;
        QImage image(box.size(), QImage::Format_ARGB32);
        // With a ratio of 1, pixel (2, 2) of the image is also point (2, 2) of the box.
        image.setDevicePixelRatio(1);
        box.render(&image);
        // The picture's top left corner is dark so that the white texts read;
        // the box's own grey would show if the picture were missing.
        const QColor corner = image.pixelColor(2, 2);
        QVERIFY2(corner.lightness() < 100, qPrintable(corner.name()));
    }

    // On a screen at 200 % the box shows the same drawing at twice the
    // resolution, covering the whole box, rather than the plain picture doubled.
    void pictureAtTwiceTheResolution()
    {
        InitVelmoraResources();
        Form2 box;
        const QImage plain = VelmoraPicture(QStringLiteral("about.png"), 1);
        const QImage fine = VelmoraPicture(QStringLiteral("about.png"), 2);
        QCOMPARE(fine.devicePixelRatio(), 2.0);
        // QImage::size() counts real pixels, so a box of 388 x 124 needs a fine picture of 776 x
        // 248.
        QCOMPARE(fine.size(), box.size() * 2);
        for (const QPoint &at : {QPoint(2, 2), QPoint(100, 60), QPoint(200, 110), QPoint(380, 10), QPoint(385, 120)}) {
            const QColor one = plain.pixelColor(at);
            // The mean of the four fine pixels that cover the plain one.
            int red = 0, green = 0, blue = 0;
            for (const QPoint &offset : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                // Plain pixel (100, 60) is covered by the fine pixels (200, 120), (201, 120),
                // (200, 121) and (201, 121).
                const QColor c = fine.pixelColor(at * 2 + offset);
                red += c.red();
                green += c.green();
                blue += c.blue();
            }
            const int difference = qAbs(red / 4 - one.red()) + qAbs(green / 4 - one.green()) + qAbs(blue / 4 - one.blue());
            // The differences of the three channels are added up, so 24 allows a mean of 8 a
            // channel.
            QVERIFY2(difference <= 24, qPrintable(QStringLiteral("(%1, %2): %3 against %4")
                                                      .arg(at.x())
                                                      .arg(at.y())
                                                      .arg(one.name(), QColor(red / 4, green / 4, blue / 4).name())));
        }
    }
};

QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
