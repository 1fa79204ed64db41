/*
 * Drives the converter's window through its child controls, looked up by object name, and checks
 * what it shows, stores and asks. Dialogs are answered by a FakeDialogs object that also records
 * the calls, and the job's application folder is empty, so job events are mostly played by
 * emitting its signals by hand. Saved options go through the store that OpenChoicesStore returns;
 * the window reads them while it is constructed, so a test must write the store before creating
 * the form. What depends on Timer2 is checked after waiting for a tick.
 */
#include "choices.h"
#include "dialogs.h"
#include "fakedialogs.h"
#include "form1.h"
#include "namedchild.h"
#include "panel.h"

#include "engine/avc.h"
#include "formats/optioncatalogues.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>

// Needed for Choices to serve as a column type in addColumn and QFETCH; the same goes for
// StoredKeys below. The alias is there because the macro would split std::map<QString, QString> at
// its comma.
Q_DECLARE_METATYPE(Choices)

using StoredKeys = std::map<QString, QString>;
Q_DECLARE_METATYPE(StoredKeys)

namespace {

const QString Custom = QStringLiteral("Formato Personalizado");
// The controls that are enabled only while the format list shows the custom format. Several tests
// loop over this list, so a control that joins or leaves the rule has to be changed here.
const char *const CustomControls[] = {"Combo9", "Combo2", "Combo3", "Combo4", "Combo5", "Combo6",
                                      "Combo7", "Combo8", "Check1", "Check2", "Option1", "Option2"};

/// A pixel rectangle from twips, worked out here independently of the window.
QRect twips(int left, int top, int width, int height)
{
    // There are 15 twips to a pixel at 96 dpi. Every measure used below is a multiple of 15, so
    // the integer division loses nothing: a width of 4215 gives 281 and a height of 1095 gives 73.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// Replaces the whole store, not just the options: clear() also drops keys outside the "Options/"
// group, such as Queue/Jobs. Callers pass bare names like "Op1", and the group is added here.
void writeStore(const StoredKeys &keys)
{
    const std::unique_ptr<QSettings> store = OpenChoicesStore();
    store->clear();
    for (const auto &[key, value] : keys)
        store->setValue(QStringLiteral("Options/") + key, value);
    // QSettings may delay its writes; this puts the values on disk before a window opens the store
    // for itself.
    store->sync();
}

// Returns full names such as "Options/Op1", unlike the bare ones writeStore() takes, and turns
// each value into text so that whole stores can be compared.
StoredKeys readStore()
{
    const std::unique_ptr<QSettings> store = OpenChoicesStore();
    StoredKeys keys;
    for (const QString &key : store->allKeys())
        keys[key] = store->value(key).toString();
    return keys;
}

/// Counts the job's errors; a QSignalSpy cannot hold its QString& argument.
struct ErrorCount
{
    explicit ErrorCount(AVC *job)
    {
        // The lambda captures this, so scope is the connection's context object: when the counter
        // is destroyed, scope goes with it and the connection ends before the lambda could touch a
        // dead object. The QObject member also makes the struct impossible to copy, which keeps
        // the captured pointer valid.
        QObject::connect(job, &AVC::ErrorEvent, &scope, [this](QString &) { ++count; });
    }
    QObject scope;
    int count = 0;
};

} // namespace

// Qt Test runs the methods under "private slots" as tests; the helpers stay under plain "private"
// so that they are not taken for tests.
class TestForm1 : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_noConverter; ///< the job's application folder: no converter in it
    // Each form gets a pointer to this object, so it must outlive the forms; as a member it does,
    // since the forms are locals of the tests.
    FakeDialogs m_dialogs;

    // Idle means that both action buttons are usable, the cancel button is out of sight but
    // already enabled for the next run, and the poll is off. A failed QVERIFY leaves only this
    // helper: the failure is recorded, but the calling test goes on.
    void checkIdle(Form1 &form)
    {
        QVERIFY(child<FormButton>(form, "Command1")->isEnabled());
        QVERIFY(child<FormButton>(form, "Command2")->isEnabled());
        // isHidden() asks whether the button itself was hidden. isVisible() would be false for any
        // control of a window not yet shown, and would prove nothing here.
        QVERIFY(child<FormButton>(form, "Command3")->isHidden());
        QVERIFY(child<FormButton>(form, "Command3")->isEnabled());
        QVERIFY(!child<QTimer>(form, "Timer1")->isActive());
    }

    /// Gives the window a source file and a destination folder through its pickers.
    void chooseSourceAndFolder(Form1 &form)
    {
        m_dialogs.files = {{QStringLiteral("/data/clips/clip.avi"), QStringLiteral("clip.avi")}};
        m_dialogs.folders = {QStringLiteral("/data/out")};
        child<FormButton>(form, "Command2")->click();
        child<FormButton>(form, "folder")->click();
        // Forgets the two picker calls just made, so that the caller sees only the dialogs its own
        // steps open.
        m_dialogs.calls.clear();
    }

private slots:
    // Runs before every test and every data row, so neither stored options nor dialog answers pass
    // from one to the next. The fresh FakeDialogs also drops a duringWarn callback, whose captured
    // locals are gone once their test has returned.
    void init()
    {
        writeStore({});
        m_dialogs = FakeDialogs();
    }

    void windowShape()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        QCOMPARE(form.windowTitle(), QStringLiteral("Convertidor Velmora 1.0"));
        QCOMPARE(form.centralWidget()->size(), QSize(512, 360));
        // Equal minimum and maximum sizes are what keeps the user from resizing the window.
        QCOMPARE(form.minimumSize(), form.maximumSize());
        // The menu bar comes on top of the 360 pixels of client area. Its height depends on the
        // platform's style, so it is measured rather than written as a number.
        QCOMPARE(form.size().height(), 360 + form.menuBar()->height());
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!form.windowIcon().isNull());

        const QList<QAction *> menus = form.menuBar()->actions();
        QCOMPARE(menus.count(), 2);
        // The captions as the menu shows them, each with its access key.
        QCOMPARE(menus[0]->text(), QStringLiteral("&Archivo"));
        const QList<QAction *> fileEntries = menus[0]->menu()->actions();
        QCOMPARE(fileEntries.count(), 4);
        QCOMPARE(fileEntries[0]->text(), QStringLiteral("&Detalles"));
        QCOMPARE(fileEntries[1]->text(), QStringLiteral("&Cola de conversión"));
        QVERIFY(fileEntries[2]->isSeparator());
        QCOMPARE(fileEntries[3]->text(), QStringLiteral("&Salir"));
        QCOMPARE(menus[1]->text(), QStringLiteral("A&yuda"));
        QCOMPARE(menus[1]->menu()->actions().value(0)->text(), QStringLiteral("&Sobre"));

        // The format has to be one of the items, so this list takes no typing; the lists for the
        // custom format's values do.
        QVERIFY(!child<QComboBox>(form, "Combo1")->isEditable());
        for (const char *name : {"Combo2", "Combo3", "Combo4", "Combo5", "Combo6", "Combo7", "Combo8", "Combo9"})
            QVERIFY2(child<QComboBox>(form, name)->isEditable(), name);
        for (const char *name : {"Text1", "Text2"}) {
            QVERIFY(child<QLineEdit>(form, name)->isReadOnly());
            // alignment() also carries the vertical flag, so the mask removes that before the
            // comparison.
            QCOMPARE(child<QLineEdit>(form, name)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        }
        QCOMPARE(child<QLabel>(form, "Label9")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        // This half-second timer reapplies the rule that enables the custom controls, which is why
        // other tests wait for its tick after changing the format.
        QCOMPARE(child<QTimer>(form, "Timer2")->interval(), 500);
        QVERIFY(child<QTimer>(form, "Timer2")->isActive());
    }

    // Controls inside a panel are written as the panel's offset plus their own, while the text
    // boxes have a single offset because they sit directly on the client area. For the source
    // picker, 120 + 3600 is 3720 twips across and 1080 + 600 is 1680 down, which gives pixel (248,
    // 112).
    void controlPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("expected"); // relative to the client area
        // Given in pixels, not twips, and larger than the 512 by 360 client area, which cuts off
        // the rest.
        QTest::newRow("backdrop") << "Image1" << QRect(0, 0, 680, 575);
        QTest::newRow("logo") << "Image2" << twips(240, 120, 855, 720);
        QTest::newRow("title") << "Label17" << twips(1200, 360, 3855, 255);
        QTest::newRow("input panel") << "Frame3" << twips(120, 1080, 4215, 1095);
        QTest::newRow("source box") << "Text1" << twips(360, 1680, 3255, 285);
        QTest::newRow("source picker") << "Command2" << twips(120 + 3600, 1080 + 600, 495, 255);
        QTest::newRow("output panel") << "Frame4" << twips(120, 2400, 4215, 1095);
        QTest::newRow("folder box") << "Text2" << twips(360, 3000, 3255, 285);
        QTest::newRow("folder picker") << "folder" << twips(120 + 3600, 2400 + 600, 495, 255);
        QTest::newRow("convert panel") << "Frame5" << twips(120, 3600, 4215, 1695);
        QTest::newRow("status line") << "Label9" << twips(120 + 480, 3600 + 360, 3255, 255);
        QTest::newRow("format list") << "Combo1" << twips(120 + 240, 3600 + 720, 3735, 330);
        QTest::newRow("cancel") << "Command3" << twips(120 + 1320, 3600 + 1200, 1335, 375);
        QTest::newRow("convert") << "Command1" << twips(120 + 2760, 3600 + 1200, 1335, 375);
        QTest::newRow("video panel") << "Frame1" << twips(4440, 1080, 3135, 2415);
        QTest::newRow("video codec") << "Combo2" << twips(4440 + 1200, 1080 + 360, 1695, 330);
        QTest::newRow("extension") << "Combo9" << twips(4440 + 1200, 1080 + 1800, 1695, 330);
        QTest::newRow("same quality") << "Check1" << twips(4440 + 240, 1080 + 2160, 1335, 210);
        QTest::newRow("deinterlace") << "Check2" << twips(4440 + 1620, 1080 + 2160, 1455, 210);
        QTest::newRow("audio panel") << "Frame2" << twips(4440, 3480, 3135, 1815);
        QTest::newRow("sample rate") << "Combo6" << twips(4440 + 1200, 3480 + 1080, 1695, 330);
        QTest::newRow("mono") << "Option1" << twips(4440 + 1200, 3480 + 1440, 855, 210);
        QTest::newRow("stereo") << "Option2" << twips(4440 + 2160, 3480 + 1440, 855, 210);
    }

    void controlPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, expected);
        Form1 form(&m_dialogs, m_noConverter.path());
        const QWidget *control = child<QWidget>(form, name.toLatin1().constData());
        const QWidget *client = form.centralWidget();
        // mapTo() adds up the offsets of all parents in between, so controls in panels and
        // controls on the client area are compared in the same coordinates. The form is not shown
        // here, so the places must be final when its constructor returns.
        QCOMPARE(QRect(control->mapTo(client, QPoint(0, 0)), control->size()), expected);
    }

    // The boxes and the panels overlap as siblings: the source box starts at (24, 112), inside the
    // input panel that begins at (8, 72) and is 281 by 73. If a panel were stacked above its box,
    // it would cover the text and take the clicks.
    void textBoxesLieOverTheirPanels()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        QWidget *client = form.centralWidget();
        for (const char *name : {"Text1", "Text2"}) {
            QWidget *box = child<QWidget>(form, name);
            // childAt() gives the topmost widget at a point. Using the box's geometry() here
            // relies on the box being a direct child of the client area, since geometry() is
            // relative to the parent.
            QWidget *top = client->childAt(box->geometry().center());
            // The hit may also be a widget inside the line edit, which counts as the box.
            QVERIFY2(top == box || box->isAncestorOf(top), name);
        }
    }

    // The panels have no border of their own; their lines leave some sides
    // open, which shows in the pixels of the panel's edges.
    void frameLines_data()
    {
        // Pixels are relative to the panel, so the last column and row are its size less one:
        // Frame3 is 281 by 73 and ends at (280, 72), Frame1 is 209 by 161 and ends at (208, 160).
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QPoint>("pixel");
        QTest::addColumn<bool>("black");
        QTest::newRow("input top") << "Frame3" << QPoint(140, 0) << true;
        QTest::newRow("input right") << "Frame3" << QPoint(280, 5) << true;
        QTest::newRow("input bottom") << "Frame3" << QPoint(140, 72) << true;
        QTest::newRow("input left") << "Frame3" << QPoint(0, 60) << true;
        QTest::newRow("output bottom") << "Frame4" << QPoint(140, 72) << true;
        QTest::newRow("output right cut at the edge") << "Frame4" << QPoint(280, 70) << true;
        QTest::newRow("convert bottom") << "Frame5" << QPoint(140, 112) << true;
        QTest::newRow("video top") << "Frame1" << QPoint(104, 0) << true;
        QTest::newRow("video right") << "Frame1" << QPoint(208, 150) << true;
        // Frame1 starts at row 72 and is 161 high, so its last row is 232, the same row where
        // Frame2 begins. Both leave that side open, so that no line separates video from audio.
        QTest::newRow("video bottom open") << "Frame1" << QPoint(104, 160) << false;
        QTest::newRow("audio top open") << "Frame2" << QPoint(104, 0) << false;
        QTest::newRow("audio bottom") << "Frame2" << QPoint(104, 120) << true;
        QTest::newRow("audio left") << "Frame2" << QPoint(0, 60) << true;
        QTest::newRow("audio right") << "Frame2" << QPoint(208, 60) << true;
    }

    void frameLines()
    {
        QFETCH(QString, panel);
        QFETCH(QPoint, pixel);
        QFETCH(bool, black);
        Form1 form(&m_dialogs, m_noConverter.path());
        Panel *frame = child<Panel>(form, panel.toLatin1().constData());
        QImage image(frame->size(), QImage::Format_ARGB32);
        // At a ratio of 1 an image pixel equals a widget coordinate, which the points in the table
        // rely on.
        image.setDevicePixelRatio(1);
        frame->render(&image);
        // An open side must come out white, so render() has to paint the panel's background as
        // well as its lines.
        QCOMPARE(image.pixelColor(pixel), black ? QColor(Qt::black) : QColor(Qt::white));
    }

    void firstStart()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        // With an empty store the window must show exactly what a default Choices holds; the lines
        // below spell out some of those defaults, so a changed default shows up here.
        QCOMPARE(form.CurrentChoices(), Choices());
        QCOMPARE(child<QComboBox>(form, "Combo1")->currentText(), QStringLiteral("AVI (MPEG4-XviD-Best Quality)"));
        QCOMPARE(child<QComboBox>(form, "Combo9")->currentText(), QStringLiteral(".avi"));
        QVERIFY(child<QRadioButton>(form, "Option2")->isChecked());
        QVERIFY(child<QLabel>(form, "Label9")->text().isEmpty());
        for (const char *name : CustomControls)
            QVERIFY2(!child<QWidget>(form, name)->isEnabled(), name);
        checkIdle(form);
        // The form is not shown, so isVisibleTo() is used: it tells whether the button would
        // appear once the form does.
        QVERIFY(child<FormButton>(form, "Command1")->isVisibleTo(&form));
        QVERIFY(child<FormButton>(form, "Command2")->isVisibleTo(&form));
        QVERIFY(child<FormButton>(form, "folder")->isVisibleTo(&form));
    }

    // Each row gives the stored keys and the choices the window should then show. Keys left out of
    // a row must come back as their defaults, which is why most expected values start from a plain
    // Choices.
    void restore_data()
    {
        QTest::addColumn<StoredKeys>("stored");
        QTest::addColumn<Choices>("shown");

        Choices typed;
        typed.format = Custom;
        typed.videoCodec = QStringLiteral("my codec");
        typed.videoBitrate = QStringLiteral("4321");
        typed.audioCodec = QStringLiteral("ac3");
        // An empty audio bitrate is a value of its own and stays empty, unlike the empty extension
        // in a later row, which falls back to the default.
        typed.audioBitrate = QStringLiteral("");
        typed.audioSamples = QStringLiteral("12345");
        typed.frameRate = QStringLiteral("7.5");
        typed.frameSize = QStringLiteral("111x222");
        typed.sameQuality = true;
        typed.deinterlace = true;
        typed.mono = true;
        typed.stereo = false;
        typed.extension = QStringLiteral(".xyz");
        QTest::newRow("every key, typed list texts")
            << StoredKeys{{"Op1", Custom},   {"Op2", "my codec"}, {"Op3", "4321"},  {"Op4", "ac3"},
                          {"Op5", ""},       {"Op6", "12345"},    {"Op7", "7.5"},   {"Op8", "111x222"},
                          {"Op9", "1"},      {"Op10", "1"},       {"Op11", "True"}, {"Op12", "False"},
                          {"Op13", ".xyz"}}
            << typed;

        // A stored format that is not in the list selects nothing, so the format reads back as
        // empty, not as the default one.
        Choices noFormat;
        noFormat.format.clear();
        QTest::newRow("format naming no item") << StoredKeys{{"Op1", "Sony PSP (Huge)"}} << noFormat;

        // Both flags off is kept as it is, with neither button chosen. Both flags on cannot be
        // shown by an exclusive pair, and the next row expects the default, stereo.
        Choices noChannel;
        noChannel.stereo = false;
        QTest::newRow("both channels False") << StoredKeys{{"Op11", "False"}, {"Op12", "False"}} << noChannel;
        QTest::newRow("both channels True") << StoredKeys{{"Op11", "True"}, {"Op12", "True"}} << Choices();
        QTest::newRow("empty extension") << StoredKeys{{"Op13", ""}} << Choices();

        // A value that cannot be read costs only its own setting: Op9 falls back to its default
        // while Op2 is still taken from the store.
        Choices damaged;
        damaged.videoCodec = QStringLiteral("h263");
        QTest::newRow("unreadable check value, others still read")
            << StoredKeys{{"Op2", "h263"}, {"Op9", "checked"}} << damaged;
    }

    void restore()
    {
        QFETCH(StoredKeys, stored);
        QFETCH(Choices, shown);
        // Must come before the form is created, because the window loads the options in its
        // constructor.
        writeStore(stored);
        Form1 form(&m_dialogs, m_noConverter.path());
        QCOMPARE(form.CurrentChoices(), shown);

        // A typed text is the list's text, not a new item.
        QCOMPARE(child<QComboBox>(form, "Combo2")->count(), OptionCatalogues::videoCodecs().count());
        auto *format = child<QComboBox>(form, "Combo1");
        // A list with no selection has index -1, so a negative index and an empty format must go
        // together.
        QCOMPARE(format->currentIndex() < 0, shown.format.isEmpty());

        // The panel rule is applied at load, before Timer2 first ticks.
        for (const char *name : CustomControls)
            QCOMPARE(child<QWidget>(form, name)->isEnabled(), shown.format == Custom);
    }

    // A full round trip: load, change the options through the controls, close, look at the raw
    // store, then load again in a second window.
    void closeBoxSaves()
    {
        Choices expected;
        expected.format = Custom;
        expected.videoCodec = QStringLiteral("typed codec");
        expected.frameSize = QString();
        expected.sameQuality = true;
        expected.mono = true;
        expected.stereo = false;
        expected.extension = QStringLiteral(".mp4");
        // The jobs setting has no control: the window carries it from load to save.
        expected.jobs = 5;
        // Written directly because writeStore() would put the key under "Options/". The temporary
        // store is destroyed at the end of the statement, which writes the value out before the
        // form reads it.
        OpenChoicesStore()->setValue(QStringLiteral("Queue/Jobs"), QStringLiteral("5"));
        {
            Form1 form(&m_dialogs, m_noConverter.path());
            form.show();
            auto *format = child<QComboBox>(form, "Combo1");
            // The custom format comes first: the check box and the radio button stay disabled
            // until the next Timer2 tick, and mouse clicks on disabled controls do nothing.
            format->setCurrentIndex(format->findText(Custom));
            QSignalSpy tick(child<QTimer>(form, "Timer2"), &QTimer::timeout);
            QVERIFY(tick.wait());
            child<QComboBox>(form, "Combo2")->setEditText(expected.videoCodec);
            // An emptied list text has to be stored as an empty value, not left out; the check of
            // Op8 below depends on it.
            child<QComboBox>(form, "Combo8")->setEditText(QString());
            auto *extension = child<QComboBox>(form, "Combo9");
            extension->setCurrentIndex(extension->findText(expected.extension));
            QTest::mouseClick(child<QCheckBox>(form, "Check1"), Qt::LeftButton);
            QTest::mouseClick(child<QRadioButton>(form, "Option1"), Qt::LeftButton);
            // Created just before closing, so the count of one belongs to close() alone.
            QSignalSpy end(&form, &Form1::EndProgram);
            form.close();
            QCOMPARE(end.count(), 1);
        }
        QVERIFY(!m_dialogs.kinds().contains(QStringLiteral("warn")));
        // Thirteen option keys, Op1 to Op13, plus Queue/Jobs.
        QCOMPARE(readStore().size(), 14u);
        QCOMPARE(readStore().at(QStringLiteral("Options/Op8")), QString());
        QCOMPARE(readStore().at(QStringLiteral("Queue/Jobs")), QStringLiteral("5"));
        Form1 again(&m_dialogs, m_noConverter.path());
        QCOMPARE(again.CurrentChoices(), expected);
    }

    // A save that cannot be written is told when the window closes, naming the file.
    void failedSaveIsShown()
    {
        const QString file = OpenChoicesStore()->fileName();
        // The removal succeeds only if the store's file already exists, so this test counts on
        // there being one when it starts.
        QVERIFY(QFile::remove(file));
        // A folder in place of the file makes writing fail whatever rights the user has, which a
        // read-only file would not do for an administrator.
        QVERIFY(QDir().mkpath(file));
        // Runs on every way out, including a failed check, so that the folder does not block the
        // store for the tests that follow.
        const auto cleanup = qScopeGuard([&file] { QDir(file).removeRecursively(); });
        {
            Form1 form(&m_dialogs, m_noConverter.path());
            form.show();
            QSignalSpy end(&form, &Form1::EndProgram);
            form.close();
            // A failed save must not keep the window open: the program still ends, exactly once.
            QCOMPARE(end.count(), 1);
        }
        QCOMPARE(m_dialogs.kinds(), QStringList{QStringLiteral("warn")});
        QCOMPARE(m_dialogs.calls.at(0).title, QStringLiteral("Opciones no guardadas"));
        // Only the beginning is fixed, up to the file's path; the rest of the prompt may vary.
        QVERIFY2(m_dialogs.calls.at(0).prompt.startsWith(QStringLiteral("No se pudieron guardar las opciones en ")
                                                         + file),
                 qPrintable(m_dialogs.calls.at(0).prompt));
    }

    // An editable QComboBox completes typed text by default and ignores case while doing so, which
    // could turn "mpeg" into a longer item or "AC3" into an item spelled in lower case. The last
    // row is the control case with nothing to match.
    void typedTextStaysAsTyped_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("typed");
        QTest::newRow("start of an item") << "Combo2" << "mpeg";
        QTest::newRow("other case of an item") << "Combo4" << "AC3";
        QTest::newRow("no item at all") << "Combo8" << "100x100";
    }

    void typedTextStaysAsTyped()
    {
        QFETCH(QString, list);
        QFETCH(QString, typed);
        // Stored before the form exists, so that the lists are enabled from the start and can take
        // the focus.
        writeStore({{QStringLiteral("Op1"), Custom}});
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *combo = child<QComboBox>(form, list.toLatin1().constData());
        const int items = combo->count();
        // With everything selected, the first key replaces the old text instead of adding to it.
        combo->lineEdit()->selectAll();
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), typed);
        // By default Return adds the typed text to a QComboBox as a new item; the count below
        // shows that this does not happen.
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        // Losing the focus is another moment at which a QComboBox may swap the text for a matching
        // item, so the text is compared only after it.
        child<QComboBox>(form, "Combo9")->setFocus();
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(combo->count(), items);
    }

    // The stored "gone" matches no item, so the window has no format selected. Closing saves that
    // state and overwrites the old name with an empty value.
    void closeBoxWritesEmptyFormat()
    {
        writeStore({{QStringLiteral("Op1"), QStringLiteral("gone")}});
        {
            Form1 form(&m_dialogs, m_noConverter.path());
            // close() sends the close event even to a window that was not shown, so the save still
            // takes place.
            form.close();
        }
        QCOMPARE(readStore().at(QStringLiteral("Options/Op1")), QString());
    }

    // The menu's exit ends the program but, unlike the close box, leaves the store alone. The
    // format is changed first, so that a save would be noticed.
    void salirDoesNotSave()
    {
        writeStore({{QStringLiteral("Op1"), QStringLiteral("MP3 Sound (MP3)")}});
        const StoredKeys before = readStore();
        {
            Form1 form(&m_dialogs, m_noConverter.path());
            form.show();
            auto *format = child<QComboBox>(form, "Combo1");
            format->setCurrentIndex(format->findText(Custom));
            QSignalSpy end(&form, &Form1::EndProgram);
            child<QAction>(form, "exit")->trigger();
            QCOMPARE(end.count(), 1);
            QCOMPARE(readStore(), before);
            // The window is not unloaded, so its job is still there.
            QVERIFY(form.findChild<AVC *>(QStringLiteral("AVC1")));
        }
        // Compared a second time after the form is destroyed, as its destructor must not save
        // either.
        QCOMPARE(readStore(), before);
    }

    // Without a source, the convert button opens the file picker and stops there. A folder answer
    // is ready as well, so the single recorded "open" shows that the folder picker was not asked
    // for in the same click.
    void convertWithoutSourceOpensFilePicker()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        ErrorCount errors(child<AVC>(form, "AVC1"));
        m_dialogs.files = {{QStringLiteral("/data/clips/clip.avi"), QStringLiteral("clip.avi")}};
        m_dialogs.folders = {QStringLiteral("/data/out")};

        child<FormButton>(form, "Command1")->click();

        QCOMPARE(m_dialogs.kinds(), QStringList{QStringLiteral("open")});
        QCOMPARE(m_dialogs.calls[0].title, QStringLiteral("Seleccione el archivo"));
        QCOMPARE(m_dialogs.calls[0].filters,
                 (QStringList{"FLV (*.flv)", "MPG (*.mpg)", "AVI (*.avi)", "MPEG (*.mpeg)", "MOV (*.mov)",
                              "WAVE (*.wav)", "MP3 (*.mp3)", "All Files (*)"}));
        QCOMPARE(child<QLineEdit>(form, "Text1")->text(), QStringLiteral("/data/clips/clip.avi"));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded clip.avi"));
        QVERIFY(child<QLineEdit>(form, "Text2")->text().isEmpty());
        // No error event means that the click ended with the picker and did not go on to a failing
        // job.
        QCOMPARE(errors.count, 0);
        checkIdle(form);
    }

    // The same rule one step later: with a source but no folder, the button asks for the folder
    // and does not convert yet.
    void convertWithoutFolderOpensFolderPicker()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        ErrorCount errors(child<AVC>(form, "AVC1"));
        m_dialogs.files = {{QStringLiteral("/data/clips/clip.avi"), QStringLiteral("clip.avi")}};
        m_dialogs.folders = {QStringLiteral("/data/out")};
        child<FormButton>(form, "Command2")->click();
        // Drops the call from choosing the source, so that only the folder picker is counted
        // below.
        m_dialogs.calls.clear();

        child<FormButton>(form, "Command1")->click();

        QCOMPARE(m_dialogs.kinds(), QStringList{QStringLiteral("folder")});
        QCOMPARE(m_dialogs.calls[0].title, QStringLiteral("Seleccione carpeta:"));
        QCOMPARE(m_dialogs.calls[0].startFolder, QDir::homePath());
        // The window adds the closing slash: the picker answered "/data/out".
        QCOMPARE(child<QLineEdit>(form, "Text2")->text(), QStringLiteral("/data/out/"));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded clip.avi"));
        QCOMPARE(errors.count, 0);
        checkIdle(form);
    }

    void cancelledPickersChangeNothing()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        chooseSourceAndFolder(form);
        // No fresh answers are supplied before these two clicks. Both pickers open again, but
        // source, folder and status line must stay as they were.
        child<FormButton>(form, "Command2")->click();
        child<FormButton>(form, "folder")->click();
        QCOMPARE(m_dialogs.kinds(), (QStringList{"open", "folder"}));
        QCOMPARE(child<QLineEdit>(form, "Text1")->text(), QStringLiteral("/data/clips/clip.avi"));
        QCOMPARE(child<QLineEdit>(form, "Text2")->text(), QStringLiteral("/data/out/"));
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded clip.avi"));
    }

    // File names and converter messages are shown as they are: a name that
    // looks like markup is neither formatted nor cut short.
    void statusLineShowsTextAsItIs_data()
    {
        // Rows with an empty errorMessage check the line shown after loading a file; the last row
        // checks the sentence that replaces it after a failure.
        QTest::addColumn<QString>("fileTitle");
        QTest::addColumn<QString>("errorMessage");
        QTest::addColumn<QString>("shown");

        QTest::newRow("title with a bold tag") << "<b>clip</b>.avi" << "" << "Loaded <b>clip</b>.avi";
        QTest::newRow("title with an image tag") << "<img src=x>.avi" << "" << "Loaded <img src=x>.avi";
        QTest::newRow("title with an entity") << "a &amp; b.avi" << "" << "Loaded a &amp; b.avi";
        QTest::newRow("failure of a title with a tag")
            << "<b>x<b>.avi" << "Conversion failed (exit code 1): /in/<b>x<b>.avi: Invalid data found when processing input"
            << "<b>x<b>.avi no se puede leer: no es un archivo de audio o vídeo válido, o está dañado";
    }

    void statusLineShowsTextAsItIs()
    {
        QFETCH(QString, fileTitle);
        QFETCH(QString, errorMessage);
        QFETCH(QString, shown);

        Form1 form(&m_dialogs, m_noConverter.path());
        m_dialogs.files = {{QStringLiteral("/data/clips/") + fileTitle, fileTitle}};
        child<FormButton>(form, "Command2")->click();
        if (!errorMessage.isEmpty())
            emit child<AVC>(form, "AVC1")->ErrorEvent(errorMessage);

        QLabel *status = child<QLabel>(form, "Label9");
        // text() returns the raw string even when a label draws it as markup, so this comparison
        // alone would not notice a vanished tag. The accessible name checked below would.
        QCOMPARE(status->text(), shown);
        // What the user sees and a screen reader reads.
        QAccessibleInterface *seen = QAccessible::queryAccessibleInterface(status);
        QVERIFY(seen);
        QCOMPARE(seen->text(QAccessible::Name), shown);
    }

    // The names have to match without a dot, with a leading dot and in any letter case. A pattern
    // like *.* would miss README.
    void allFilesFilterMatchesEveryFile_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no extension") << "README";
        QTest::newRow("upper-case extension") << "CLIP.AVI";
        QTest::newRow("two dots") << "clip.final.mkv";
        QTest::newRow("hidden file") << ".clip";
    }

    void allFilesFilterMatchesEveryFile()
    {
        QFETCH(QString, fileName);
        // The catch-all is expected to be the last filter in the list.
        const QString filter = SourceFileFilters().constLast();
        QVERIFY(filter.startsWith(QLatin1String("All Files")));
        // Keeps what stands between the brackets: "All Files (*)" gives "*)" after the opening
        // bracket, and dropping one character leaves "*".
        const QString patterns = filter.section(QLatin1Char('('), 1).chopped(1);
        QVERIFY(QDir::match(patterns, fileName));
    }

    void panelRuleFollowsFormatList()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        auto *format = child<QComboBox>(form, "Combo1");
        // The rule follows the list on Timer2's tick, not at the moment of the change, so each
        // change is followed by a wait for the next tick.
        QSignalSpy tick(child<QTimer>(form, "Timer2"), &QTimer::timeout);

        format->setCurrentIndex(format->findText(Custom));
        QVERIFY(tick.wait());
        for (const char *name : CustomControls)
            QVERIFY2(child<QWidget>(form, name)->isEnabled(), name);
        // Only the twelve controls follow the rule.
        QVERIFY(child<QWidget>(form, "Label2")->isEnabled());
        // Disabling a panel would disable all its children too; it has to stay enabled so that the
        // rule acts on single controls.
        QVERIFY(child<QWidget>(form, "Frame1")->isEnabled());

        format->setCurrentIndex(format->findText(QStringLiteral("MP3 Sound (MP3)")));
        QVERIFY(tick.wait());
        for (const char *name : CustomControls)
            QVERIFY2(!child<QWidget>(form, name)->isEnabled(), name);
        QVERIFY(child<QWidget>(form, "Label2")->isEnabled());
        QVERIFY(child<QWidget>(form, "Frame2")->isEnabled());
    }

    void spinnerTurnsAndRestarts()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        AVC *job = child<AVC>(form, "AVC1");
        QLabel *status = child<QLabel>(form, "Label9");
        const QStringList turn{"Por favor Espere...-", "Por favor Espere...\\", "Por favor Espere...|",
                               "Por favor Espere.../"};
        QStringList seen;
        // Six signals for four pictures: one whole turn and the first two again, which shows that
        // the sequence wraps around.
        for (int i = 0; i < 6; ++i) {
            emit job->Converting();
            seen.append(status->text());
        }
        QCOMPARE(seen, turn + turn.mid(0, 2));

        emit job->Complete();
        QCOMPARE(status->text(), QStringLiteral("Listo"));
        emit job->Converting();
        QCOMPARE(status->text(), turn[0]);
        // Moves the spinner on to its second picture, so that the restart after the error can be
        // told from simply staying on the first.
        emit job->Converting();

        // Needs a named variable, because ErrorEvent takes a non-const QString reference.
        QString message = QStringLiteral("No source filename defined");
        emit job->ErrorEvent(message);
        QCOMPARE(status->text(), message);
        emit job->Converting();
        QCOMPARE(status->text(), turn[0]);
    }

    void jobEndsReturnToIdle_data()
    {
        QTest::addColumn<QString>("error"); // empty: the job completes
        QTest::addColumn<QString>("shown");
        QTest::newRow("complete") << QString() << "Listo";
        QTest::newRow("no source") << "No source filename defined" << "No source filename defined";
        QTest::newRow("no destination") << "No destination filename defined" << "No destination filename defined";
        // This message, like the two before it, is shown word for word; only the converter's own
        // failure below is put into Spanish.
        QTest::newRow("no converter") << "Unable to locate avformat.dll" << "Unable to locate avformat.dll";
        // The converter's failure in the window's words; %1 is the format shown.
        QTest::newRow("converter failed")
            << "Conversion failed (exit code 1): Unknown encoder 'x'"
            << "No se pudo convertir: el FFmpeg de este equipo no sabe codificar lo que pide el formato %1";
    }

    void jobEndsReturnToIdle()
    {
        QFETCH(QString, error);
        QFETCH(QString, shown);
        // No source is chosen in this window, so the Spanish sentence starts without a file name.
        Form1 form(&m_dialogs, m_noConverter.path());
        AVC *job = child<AVC>(form, "AVC1");
        // As if a conversion ran: buttons locked, the poll on.
        child<FormButton>(form, "Command1")->setEnabled(false);
        child<FormButton>(form, "Command2")->setEnabled(false);
        child<FormButton>(form, "Command3")->setVisible(true);
        child<FormButton>(form, "Command3")->setEnabled(false);
        // The interval does not matter; the timer only has to be running, so that checkIdle() can
        // show that the end of the job stopped it.
        child<QTimer>(form, "Timer1")->start(300);

        if (error.isEmpty())
            emit job->Complete();
        else
            emit job->ErrorEvent(error);

        // Rows without %1 are left unchanged. The name is read from the list, so the table does
        // not depend on the default format.
        shown.replace(QLatin1String("%1"), child<QComboBox>(form, "Combo1")->currentText());
        QCOMPARE(child<QLabel>(form, "Label9")->text(), shown);
        checkIdle(form);
    }

    void missingConverterShowsErrorAtOnce()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        chooseSourceAndFolder(form);
        child<FormButton>(form, "Command1")->click();
        // Checked straight after the click, with no event loop in between: the error has to be
        // reported within the click itself.
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Unable to locate avformat.dll"));
        checkIdle(form);
        // The error belongs on the status line, so no dialog of any kind may open.
        QVERIFY(m_dialogs.calls.isEmpty());
    }

    void unknownFormatWarns()
    {
        // The stored name matches no item, so the list has no selection and the format is empty
        // when the button is pressed.
        writeStore({{QStringLiteral("Op1"), QStringLiteral("no such format")}});
        Form1 form(&m_dialogs, m_noConverter.path());
        ErrorCount errors(child<AVC>(form, "AVC1"));
        chooseSourceAndFolder(form);
        bool lockedWhileWarning = false;
        // Runs while the warning is open. It only records what it sees, because a QVERIFY inside
        // the lambda would leave just the lambda; the result is checked after the click.
        m_dialogs.duringWarn = [&] {
            lockedWhileWarning = !child<FormButton>(form, "Command1")->isEnabled()
                && !child<FormButton>(form, "Command2")->isEnabled()
                && child<FormButton>(form, "Command3")->isVisibleTo(&form);
        };

        child<FormButton>(form, "Command1")->click();

        QCOMPARE(m_dialogs.kinds(), QStringList{QStringLiteral("warn")});
        QCOMPARE(m_dialogs.calls[0].title, QStringLiteral("No es soportado"));
        // The two spaces are right: the empty format name stands between them.
        QCOMPARE(m_dialogs.calls[0].prompt, QStringLiteral("Error:  no está definido."));
        QVERIFY(lockedWhileWarning);
        QCOMPARE(errors.count, 0);
        QCOMPARE(child<QLabel>(form, "Label9")->text(), QStringLiteral("Loaded clip.avi"));
        checkIdle(form);

        // "Convertir" is usable again and warns again.
        child<FormButton>(form, "Command1")->click();
        QCOMPARE(m_dialogs.kinds(), (QStringList{"warn", "warn"}));
    }

    // Opening the box blocks inside trigger() until it is closed, so the checks are queued
    // beforehand and run in the box's own event loop.
    void aboutIsModal()
    {
        Form1 form(&m_dialogs, m_noConverter.path());
        form.show();
        QString title;
        bool blocked = false;
        QTimer::singleShot(0, &form, [&] {
            QWidget *box = QApplication::activeModalWidget();
            // Without a modal box the title stays empty and the comparison below fails, instead of
            // a null pointer being used.
            if (!box)
                return;
            title = box->windowTitle();
            blocked = box != &form && box->isModal();
            // Closes the box. Without this click trigger() would not return and the test would
            // hang.
            child<QPushButton>(*box, "Command1")->click();
        });
        child<QAction>(form, "about")->trigger();
        QCOMPARE(title, QStringLiteral("Sobre"));
        QVERIFY(blocked);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Supplies main() and the application object that the widgets need.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
