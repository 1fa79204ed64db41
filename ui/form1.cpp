#include "form1.h"

#include "dialogs.h"
#include "failuretext.h"
#include "fonts.h"
#include "form2.h"
#include "labelledgroup.h"
#include "panel.h"
#include "progressview.h"
#include "queuewindow.h"
#include "resources.h"
#include "requestchecktext.h"
#include "sourceinsight.h"
#include "sourcelist.h"
#include "spinner.h"
#include "statusline.h"
#include "twips.h"

#include "engine/avc.h"
#include "engine/converterlocation.h"
#include "formats/requestcheck.h"
#include "queue/conversionqueue.h"
#include "queue/queuestate.h"
#include "engine/clocktext.h"
#include "formats/optioncatalogues.h"
#include "formats/requestassembly.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCompleter>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QProgressBar>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <future>
#include <utility>

using velmora::ConversionQueue;
using velmora::FileState;
using velmora::QueueFile;
using velmora::QueueProgress;
using velmora::QueueRequest;
using velmora::QueueSource;
using velmora::QueueTally;

namespace {

/// Dark blue of the panel headings.
const QColor HeadingColor(0x00, 0x00, 0xC0);

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QLabel *makeHeading(QWidget *parent, const QString &name, const QString &text, const QRect &geometry)
{
    QLabel *label = makeLabel(parent, name, text, geometry);
    label->setFont(VelmoraFont(QStringLiteral("Arial"), 8.25, true));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, HeadingColor);
    label->setPalette(pal);
    return label;
}

QComboBox *makeList(QWidget *parent, const QString &name, const QRect &geometry, bool editable)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->setGeometry(geometry);
    if (editable) {
        // Handing the list its text box makes it editable just as
        // setEditable(true) would, without building the drop-down's view
        // while the window opens: the style asks for it only on first use.
        auto *edit = new QLineEdit(combo);
        edit->setPalette(combo->palette());
        // A typed text is the list's value as typed: it must not become an
        // item, nor be completed into a longer item ("mpeg" into "mpeg1video").
        // A text box that comes without a completer would get one bound to
        // the list's items, only to lose it at once; a bare one costs less.
        edit->setCompleter(new QCompleter(edit));
        combo->setLineEdit(edit);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);
        combo->setEditText(name);
    }
    return combo;
}

QLineEdit *makePathBox(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setReadOnly(true);
    box->setAlignment(Qt::AlignCenter);
    box->setFont(VelmoraFont(QStringLiteral("MS Sans Serif"), 8.25, false));
    return box;
}

/// Names control after its label for assistive technology, without the
/// label's closing colon, which a screen reader would otherwise read out.
void nameAfter(QWidget *control, QLabel *label)
{
    label->setBuddy(control);
    QString name = label->text();
    if (name.endsWith(u':'))
        name.chop(1);
    control->setAccessibleName(name);
}

/// Check boxes and option buttons sit on the system's window colour.
void useWindowColours(QWidget *widget)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Text));
    widget->setPalette(pal);
    // Buttons fill their background with the palette's button colour, a grey
    // in most styles, unless told to use the window colour.
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

Panel *makePanel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *panel = new Panel(parent);
    panel->setObjectName(name);
    panel->setGeometry(geometry);
    return panel;
}

/// Shows `text` in a list: an editable list takes any text, the format list
/// selects the item of that text or, when there is none, nothing at all.
void showText(QComboBox *combo, const QString &text)
{
    if (combo->isEditable())
        combo->setEditText(text);
    else
        combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

/// The local files and folders a drag carries.
QStringList draggedPaths(const QMimeData *mime)
{
    return mime && mime->hasUrls() ? LocalPaths(mime->urls()) : QStringList();
}

/// The destinations of `sources` that are there already, as a queue of them
/// would name them; a source's own file is no destination to ask about.
QStringList existingDestinations(const WindowChoices &common, const QList<QueueSource> &sources)
{
    const std::optional<JobOptions> format = FormatOptions(common);
    if (!format)
        return {};
    QStringList existing;
    for (const QueueSource &source : sources) {
        const QString destination = ConversionQueue::DestinationFor(common.destFolder, source, *format);
        if (destination != ConversionQueue::FolderFor(common.destFolder, source)
            && NeedsReplaceQuestion(source.path, destination))
            existing << destination;
    }
    return existing;
}

/// The sources the details box lists: all of them after a run of several
/// files, none for one file, which the message names already.
QStringList listedSources(const QStringList &sources)
{
    return sources.size() > 1 ? sources : QStringList();
}

/// Selects or deselects one button of the channel pair. Qt would refuse to
/// deselect the checked button of an exclusive pair, yet a stored "False"
/// for both must leave both empty.
void setChannel(QRadioButton *button, bool on)
{
    button->setAutoExclusive(false);
    button->setChecked(on);
    button->setAutoExclusive(true);
}

} // namespace

Form1::Form1(Dialogs *dialogs, const QString &applicationFolder, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , m_dialogs(dialogs)
    , m_applicationFolder(applicationFolder)
{
    InitVelmoraResources();
    InstallFontSubstitutes();
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<StandardDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    buildWindow();
    buildMenu();
    // The client area is fixed; the menu bar comes on top of it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Files dropped anywhere become the sources, also over the text boxes and
    // lists, which would otherwise take the drop as text to paste.
    setAcceptDrops(true);
    for (QWidget *control : findChildren<QWidget *>()) {
        if (control->acceptDrops())
            control->installEventFilter(this);
    }
    Form_Load();
}

Form1::~Form1()
{
    // The job holds on to Timer1 until it is gone, and Qt would delete the
    // timer first, in the order the children were made.
    delete AVC1;
    delete m_queue;
}

void Form1::buildWindow()
{
    const QSize clientSize(TwipsToPixels(7680), TwipsToPixels(5400));
    const QRect logoGeometry = TwipsRect(240, 120, 855, 720);

    // The pictures are decoded and brought to the form they are shown in on
    // another core, while the controls are built and the fonts load; they
    // are needed only once the window is complete. Reading them also loads
    // the image format plugins, which the menu bar's style would otherwise
    // load on this thread.
    // The backdrop is larger than the window, which cuts it; only the part
    // inside the client area is kept in memory. The logo is stretched to its
    // control once, not at every paint. Where no thread can be had, the
    // deferred policy decodes them here when they are asked for.
    // On a screen scaled beyond 100 % both come from their finer versions and
    // are kept at the screen's own resolution.
    const qreal pixelRatio = devicePixelRatioF();
    std::future<std::pair<QImage, QImage>> pictures = std::async(
        std::launch::async | std::launch::deferred, [clientSize, logoSize = logoGeometry.size(), pixelRatio] {
            return std::pair(CropPicture(VelmoraPicture(QStringLiteral("backdrop.png"), pixelRatio), clientSize,
                                         pixelRatio)
                                 .convertToFormat(QImage::Format_RGB32),
                             StretchPicture(VelmoraPicture(QStringLiteral("logo.png"), pixelRatio), logoSize,
                                            pixelRatio));
        });

    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowCaption);
    setWindowIcon(QIcon(QStringLiteral(":/velmora/icon.png")));
    setFont(VelmoraFont(QStringLiteral("Arial"), 8.25, false));

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(clientSize);
    client->setAutoFillBackground(true);
    QPalette pal = client->palette();
    pal.setColor(QPalette::Window, Qt::white);
    client->setPalette(pal);
    setCentralWidget(client);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(500);

    // Created in stacking order: the backdrop first, behind everything.
    auto *backdrop = makeLabel(client, QStringLiteral("Image1"), QString(), QRect(0, 0, 680, 575));
    backdrop->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *logo = makeLabel(client, QStringLiteral("Image2"), QString(), logoGeometry);

    QLabel *title = makeLabel(client, QStringLiteral("Label17"), QStringLiteral("Convertidor Velmora"),
                              TwipsRect(1200, 360, 3855, 255));
    title->setFont(VelmoraFont(QStringLiteral("MS Sans Serif"), 12, true));

    // Input panel; its text box sits on the window, above the panel.
    Panel *frame3 = makePanel(client, QStringLiteral("Frame3"), TwipsRect(120, 1080, 4215, 1095));
    makeHeading(frame3, QStringLiteral("Label13"), QStringLiteral("Entrada"), TwipsRect(120, 120, 615, 255));
    makeLabel(frame3, QStringLiteral("Label11"), QStringLiteral("Archivo:"), TwipsRect(240, 360, 1215, 255));
    Command2 = CreateFormButton(frame3, QStringLiteral("Command2"), TwipsRect(3600, 600, 495, 255));
    frame3->addLine(TwipsLine(0, 0, 4200, 0));
    frame3->addLine(TwipsLine(4200, 0, 4200, 1080));
    frame3->addLine(TwipsLine(0, 1080, 4200, 1080));
    frame3->addLine(TwipsLine(0, 0, 0, 1080));
    Text1 = makePathBox(client, QStringLiteral("Text1"), TwipsRect(360, 1680, 3255, 285));
    // Right of "Archivo:", where the panel's line is free.
    m_sourceSummary = makeLabel(frame3, QStringLiteral("SourceSummary"), QString(), TwipsRect(1470, 360, 2610, 240));
    m_sourceSummary->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_sourceSummary->setTextFormat(Qt::PlainText);

    // Output panel.
    Panel *frame4 = makePanel(client, QStringLiteral("Frame4"), TwipsRect(120, 2400, 4215, 1095));
    makeHeading(frame4, QStringLiteral("Label14"), QStringLiteral("Salida"), TwipsRect(120, 120, 615, 255));
    makeLabel(frame4, QStringLiteral("Label10"), QStringLiteral("Carpeta Destino:"), TwipsRect(240, 360, 1335, 255));
    folder = CreateFormButton(frame4, QStringLiteral("folder"), TwipsRect(3600, 600, 495, 255));
    frame4->addLine(TwipsLine(0, 0, 4200, 0));
    frame4->addLine(TwipsLine(0, 1080, 4320, 1080));
    frame4->addLine(TwipsLine(0, 0, 0, 1440));
    frame4->addLine(TwipsLine(4200, 0, 4200, 1440));
    Text2 = makePathBox(client, QStringLiteral("Text2"), TwipsRect(360, 3000, 3255, 285));

    // Convert panel.
    Panel *frame5 = makePanel(client, QStringLiteral("Frame5"), TwipsRect(120, 3600, 4215, 1695));
    makeHeading(frame5, QStringLiteral("Label15"), QStringLiteral("Convertir"), TwipsRect(120, 120, 1335, 255));
    Label9 = new StatusLine(frame5);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(TwipsRect(480, 360, 3255, 255));
    Label9->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label9->setFont(VelmoraFont(QStringLiteral("Arial"), 8.25, true));
    // The progress sits in the gaps the panel leaves free, so no control
    // moves: the bar between the status line and the format list, its text
    // on the heading's line.
    m_progressBar = new QProgressBar(frame5);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar"));
    m_progressBar->setAccessibleName(tr("Progreso"));
    m_progressBar->setGeometry(TwipsRect(480, 645, 3255, 60));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressBar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: #d4d0c8; }"
                                                "QProgressBar::chunk { background: #0000c0; }"));
    m_progressBar->setVisible(false);
    m_progressText = makeLabel(frame5, QStringLiteral("ProgressText"), QString(), TwipsRect(1500, 120, 2580, 240));
    m_progressText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_progressText->setTextFormat(Qt::PlainText);
    // The progress's place while idle.
    m_estimateText = makeLabel(frame5, QStringLiteral("EstimateText"), QString(), TwipsRect(1500, 120, 2580, 240));
    m_estimateText->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_estimateText->setTextFormat(Qt::PlainText);
    Combo1 = makeList(frame5, QStringLiteral("Combo1"), TwipsRect(240, 720, 3735, 330), false);
    Command3 = CreateFormButton(frame5, QStringLiteral("Command3"), TwipsRect(1320, 1200, 1335, 375));
    Command3->setVisible(false);
    Command1 = CreateFormButton(frame5, QStringLiteral("Command1"), TwipsRect(2760, 1200, 1335, 375));
    frame5->addLine(TwipsLine(0, 0, 4200, 0));
    frame5->addLine(TwipsLine(0, 1680, 4200, 1680));
    frame5->addLine(TwipsLine(0, 0, 0, 1680));
    frame5->addLine(TwipsLine(4200, 0, 4200, 1680));

    // Video panel of the custom format.
    Panel *frame1 = makePanel(client, QStringLiteral("Frame1"), TwipsRect(4440, 1080, 3135, 2415));
    makeHeading(frame1, QStringLiteral("Label12"), QStringLiteral("Video"), TwipsRect(120, 120, 615, 255));
    makeLabel(frame1, QStringLiteral("Label2"), QStringLiteral("Codec"), TwipsRect(240, 360, 615, 255));
    Combo2 = makeList(frame1, QStringLiteral("Combo2"), TwipsRect(1200, 360, 1695, 330), true);
    makeLabel(frame1, QStringLiteral("Label3"), QStringLiteral("Bitrate"), TwipsRect(240, 720, 615, 255));
    Combo3 = makeList(frame1, QStringLiteral("Combo3"), TwipsRect(1200, 720, 1695, 330), true);
    makeLabel(frame1, QStringLiteral("Label4"), QStringLiteral("Framerate"), TwipsRect(240, 1080, 855, 255));
    Combo7 = makeList(frame1, QStringLiteral("Combo7"), TwipsRect(1200, 1080, 1695, 330), true);
    makeLabel(frame1, QStringLiteral("Label8"), QStringLiteral("Tamaño"), TwipsRect(240, 1440, 615, 255));
    Combo8 = makeList(frame1, QStringLiteral("Combo8"), TwipsRect(1200, 1440, 1695, 330), true);
    makeLabel(frame1, QStringLiteral("Label18"), QStringLiteral("Extensión"), TwipsRect(240, 1800, 855, 255));
    Combo9 = makeList(frame1, QStringLiteral("Combo9"), TwipsRect(1200, 1800, 1695, 330), true);
    Check1 = new QCheckBox(QStringLiteral("Misma Calidad"), frame1);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(TwipsRect(240, 2160, 1335, 210));
    useWindowColours(Check1);
    // The boxes are as wide as the window's layout gives them; with the
    // style's usual gap after the indicator the caption's last letter is cut.
    Check1->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; }"));
    Check2 = new QCheckBox(QStringLiteral("Desentrelazado"), frame1);
    Check2->setObjectName(QStringLiteral("Check2"));
    Check2->setGeometry(TwipsRect(1620, 2160, 1455, 210));
    useWindowColours(Check2);
    Check2->setStyleSheet(Check1->styleSheet());
    frame1->addLine(TwipsLine(0, 0, 3120, 0));
    frame1->addLine(TwipsLine(3120, 0, 3120, 2400));
    frame1->addLine(TwipsLine(0, 0, 0, 2400));

    // Audio panel of the custom format.
    Panel *frame2 = makePanel(client, QStringLiteral("Frame2"), TwipsRect(4440, 3480, 3135, 1815));
    makeHeading(frame2, QStringLiteral("Label1"), QStringLiteral("Audio"), TwipsRect(120, 120, 615, 255));
    makeLabel(frame2, QStringLiteral("Label5"), QStringLiteral("Codec"), TwipsRect(240, 360, 855, 255));
    Combo4 = makeList(frame2, QStringLiteral("Combo4"), TwipsRect(1200, 360, 1695, 330), true);
    makeLabel(frame2, QStringLiteral("Label6"), QStringLiteral("Bitrate"), TwipsRect(240, 720, 855, 255));
    Combo5 = makeList(frame2, QStringLiteral("Combo5"), TwipsRect(1200, 720, 1695, 330), true);
    makeLabel(frame2, QStringLiteral("Label7"), QStringLiteral("Muestras"), TwipsRect(240, 1080, 855, 255));
    Combo6 = makeList(frame2, QStringLiteral("Combo6"), TwipsRect(1200, 1080, 1695, 330), true);
    QLabel *channelsLabel =
        makeLabel(frame2, QStringLiteral("Label16"), QStringLiteral("Canales"), TwipsRect(240, 1440, 855, 255));
    // The option buttons keep their places on the panel; the group around
    // them, which draws nothing, lets "Canales" name both for a screen reader.
    const QRect channelsArea = TwipsRect(1200, 1440, 855, 210).united(TwipsRect(2160, 1440, 855, 210));
    auto *channels = new LabelledGroup(frame2);
    channels->setObjectName(QStringLiteral("Channels"));
    channels->setGeometry(channelsArea);
    channels->SetLabel(channelsLabel);
    Option1 = new QRadioButton(QStringLiteral("Mono"), channels);
    Option1->setObjectName(QStringLiteral("Option1"));
    Option1->setGeometry(TwipsRect(1200, 1440, 855, 210).translated(-channelsArea.topLeft()));
    useWindowColours(Option1);
    Option2 = new QRadioButton(QStringLiteral("Stereo"), channels);
    Option2->setObjectName(QStringLiteral("Option2"));
    Option2->setGeometry(TwipsRect(2160, 1440, 855, 210).translated(-channelsArea.topLeft()));
    useWindowColours(Option2);
    Option2->setChecked(true);
    frame2->addLine(TwipsLine(3120, 0, 3120, 2160));
    frame2->addLine(TwipsLine(0, 2160, 0, 0));
    frame2->addLine(TwipsLine(0, 1800, 3120, 1800));

    auto [backdropImage, logoImage] = pictures.get();
    backdrop->setPixmap(QPixmap::fromImage(std::move(backdropImage)));
    logo->setPixmap(QPixmap::fromImage(std::move(logoImage)));

    m_customControls = {Combo9, Combo2, Combo3, Combo4, Combo5, Combo6, Combo7, Combo8,
                        Check1, Check2, Option1, Option2};

    // A screen reader names each box and list by the label beside it, and
    // Tab follows the eye: each path box before the "..." that fills it.
    const std::pair<QWidget *, const char *> labelled[] = {
        {Text1, "Label11"}, {Text2, "Label10"}, {Combo2, "Label2"}, {Combo3, "Label3"}, {Combo7, "Label4"},
        {Combo8, "Label8"}, {Combo9, "Label18"}, {Combo4, "Label5"}, {Combo5, "Label6"}, {Combo6, "Label7"}};
    for (const auto &[control, labelName] : labelled)
        nameAfter(control, client->findChild<QLabel *>(QLatin1String(labelName)));
    Combo1->setAccessibleName(tr("Formato"));
    // A list tells a screen reader on Linux its current item as its name and
    // what it is for through its label; the format list has no visible one,
    // so a label that is never shown stands in for it.
    QLabel *formatLabel = makeLabel(frame5, QStringLiteral("FormatLabel"), tr("Formato"), QRect());
    formatLabel->setBuddy(Combo1);
    formatLabel->setVisible(false);
    // "..." says nothing to the ear: the pickers are named for what they do.
    Command2->setAccessibleName(tr("Elegir archivo"));
    Command2->setAccessibleDescription(tr("Elegir archivo de origen"));
    folder->setAccessibleName(tr("Elegir carpeta"));
    folder->setAccessibleDescription(tr("Elegir carpeta de destino"));
    logo->setAccessibleName(tr("Logotipo de Velmora"));
    // The panels take their headings' names, which tell the video "Codec"
    // from the audio one.
    const std::pair<Panel *, const char *> headed[] = {
        {frame3, "Label13"}, {frame4, "Label14"}, {frame5, "Label15"}, {frame1, "Label12"}, {frame2, "Label1"}};
    for (const auto &[panel, headingName] : headed)
        panel->setAccessibleName(panel->findChild<QLabel *>(QLatin1String(headingName))->text());
    QWidget *const tabOrder[] = {Text1,  Command2, Text2,  folder, Combo1, Command3, Command1,
                                 Combo2, Combo3,   Combo7, Combo8, Combo9, Check1,   Check2,
                                 Combo4, Combo5,   Combo6, Option1, Option2};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(Command1, FormButtonClick, this, &Form1::Command1_Click);
    connect(Command2, FormButtonClick, this, &Form1::Command2_Click);
    connect(folder, FormButtonClick, this, &Form1::folder_Click);
    connect(Command3, FormButtonClick, this, &Form1::Command3_Click);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(Label9, &StatusLine::Click, this, &Form1::details_Click);
}

void Form1::buildMenu()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("&Archivo"));
    file->setObjectName(QStringLiteral("file"));
    details = file->addAction(tr("&Detalles"));
    details->setObjectName(QStringLiteral("details"));
    details->setShortcut(DetailsShortcut);
    connect(details, &QAction::triggered, this, &Form1::details_Click);
    queueList = file->addAction(tr("&Cola de conversión"));
    queueList->setObjectName(QStringLiteral("queueList"));
    queueList->setShortcut(QueueListShortcut);
    connect(queueList, &QAction::triggered, this, &Form1::ShowQueueWindow);
    file->addSeparator();
    exit = file->addAction(QStringLiteral("&Salir"));
    exit->setObjectName(QStringLiteral("exit"));
    connect(exit, &QAction::triggered, this, &Form1::exit_Click);

    QMenu *help = menuBar()->addMenu(QStringLiteral("A&yuda"));
    help->setObjectName(QStringLiteral("help"));
    about = help->addAction(QStringLiteral("&Sobre"));
    about->setObjectName(QStringLiteral("about"));
    connect(about, &QAction::triggered, this, &Form1::about_Click);
}

void Form1::Form_Load()
{
    AVC1 = m_applicationFolder.isEmpty() ? new AVC(Timer1, this) : new AVC(Timer1, m_applicationFolder, this);
    AVC1->setObjectName(QStringLiteral("AVC1"));
    connect(AVC1, &AVC::Converting, this, &Form1::AVC1_Converting);
    connect(AVC1, &AVC::Complete, this, &Form1::AVC1_Complete);
    connect(AVC1, &AVC::ErrorEvent, this, &Form1::AVC1_ErrorEvent);
    connect(AVC1, &AVC::Progress, this, &Form1::AVC1_Progress);
    SpinIndex = 0;
    FillOptionLists();
    LoadChoices();
    UpdateCustomPanel();
    m_insight = new SourceInsight(this);
    m_insight->setObjectName(QStringLiteral("SourceInsight"));
    m_insight->setConverterFile(velmora::converterFile(
        m_applicationFolder.isEmpty() ? ConverterFolder(QCoreApplication::applicationDirPath()) : m_applicationFolder));
    m_insight->setChoices(CurrentChoices());
    connect(m_insight, &SourceInsight::descriptionChanged, this, &Form1::ShowSourceInsight);
    connect(m_insight, &SourceInsight::estimateChanged, this,
            [this] { m_estimateText->setText(m_insight->estimate()); });
    const auto choicesChanged = [this] { m_insight->setChoices(CurrentChoices()); };
    connect(Combo1, &QComboBox::currentTextChanged, this, choicesChanged);
    for (QWidget *control : m_customControls) {
        if (auto *list = qobject_cast<QComboBox *>(control))
            connect(list, &QComboBox::currentTextChanged, this, choicesChanged);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            connect(button, &QAbstractButton::toggled, this, choicesChanged);
    }
    Timer2->start();
    // Asked once the window is up, over it.
    QMetaObject::invokeMethod(this, &Form1::OfferToResume, Qt::QueuedConnection);
}

void Form1::Form_Unload()
{
    // The job goes, a converter it started keeps running; so do a queue's.
    delete AVC1;
    AVC1 = nullptr;
    delete m_queue;
    m_queue = nullptr;
    SaveChoices();
    emit EndProgram();
}

void Form1::closeEvent(QCloseEvent *event)
{
    if (m_inBackground) {
        event->ignore();
        return;
    }
    switch (AskAboutRunningQueue()) {
    case QueueOnClose::NoQueue:
    case QueueOnClose::Stop:
        event->accept();
        Form_Unload();
        return;
    case QueueOnClose::KeepRunning:
        event->ignore();
        SaveChoices();
        GoToBackground();
        return;
    case QueueOnClose::StayOpen:
        event->ignore();
        return;
    }
}

bool Form1::QueueRunning() const
{
    return m_queue && m_queue->isRunning();
}

Form1::QueueOnClose Form1::AskAboutRunningQueue()
{
    if (!QueueRunning())
        return QueueOnClose::NoQueue;
    const int left = int(std::count_if(m_queue->files().cbegin(), m_queue->files().cend(),
                                       [](const QueueFile &file) { return !file.isFinished(); }));
    const QString prompt = tr("Quedan %n archivos por convertir. ¿Detener la conversión o dejar que siga en segundo plano "
                              "hasta terminar?", nullptr, left);
    switch (m_dialogs->AskAboutRunningQueue(this, tr("Conversión en curso"), prompt)) {
    case Dialogs::RunningQueueAnswer::Stop:
        // Stopped here, the converters that run are told to stop, and no file is left
        // half written; those not started are not started.
        m_queue->cancel();
        return QueueOnClose::Stop;
    case Dialogs::RunningQueueAnswer::KeepRunning:
        return QueueOnClose::KeepRunning;
    case Dialogs::RunningQueueAnswer::StayOpen:
        break;
    }
    return QueueOnClose::StayOpen;
}

void Form1::GoToBackground()
{
    // The queue runs to its end without a window; its end says how it went and ends
    // the program.
    m_inBackground = true;
    if (m_queueWindow)
        m_queueWindow->hide();
    hide();
}

void Form1::FillOptionLists()
{
    Combo1->addItems(OptionCatalogues::formats());
    Combo2->addItems(OptionCatalogues::videoCodecs());
    Combo3->addItems(OptionCatalogues::videoBitrates());
    Combo7->addItems(OptionCatalogues::frameRates());
    Combo8->addItems(OptionCatalogues::frameSizes());
    Combo9->addItems(OptionCatalogues::extensions());
    Combo4->addItems(OptionCatalogues::audioCodecs());
    Combo5->addItems(OptionCatalogues::audioBitrates());
    Combo6->addItems(OptionCatalogues::sampleRates());
}

void Form1::LoadChoices()
{
    const std::unique_ptr<QSettings> store = OpenChoicesStore();
    ApplyChoices(ReadChoices(*store));
}

void Form1::SaveChoices()
{
    const std::unique_ptr<QSettings> store = OpenChoicesStore();
    if (!WriteChoices(*store, CurrentChoices()))
        m_dialogs->Warn(this, tr("Opciones no guardadas"),
                        tr("No se pudieron guardar las opciones en %1. Compruebe que se puede escribir en esa carpeta.")
                            .arg(QDir::toNativeSeparators(store->fileName())));
}

void Form1::ApplyChoices(const Choices &c)
{
    showText(Combo1, c.format);
    showText(Combo2, c.videoCodec);
    showText(Combo3, c.videoBitrate);
    showText(Combo7, c.frameRate);
    showText(Combo8, c.frameSize);
    showText(Combo4, c.audioCodec);
    showText(Combo5, c.audioBitrate);
    showText(Combo6, c.audioSamples);
    Check1->setChecked(c.sameQuality);
    Check2->setChecked(c.deinterlace);
    setChannel(Option1, c.mono);
    setChannel(Option2, c.stereo);
    showText(Combo9, c.extension);
    m_jobs = c.jobs;
}

Choices Form1::CurrentChoices() const
{
    Choices c;
    c.format = Combo1->currentText();
    c.videoCodec = Combo2->currentText();
    c.videoBitrate = Combo3->currentText();
    c.audioCodec = Combo4->currentText();
    c.audioBitrate = Combo5->currentText();
    c.audioSamples = Combo6->currentText();
    c.frameRate = Combo7->currentText();
    c.frameSize = Combo8->currentText();
    c.sameQuality = Check1->isChecked();
    c.deinterlace = Check2->isChecked();
    c.mono = Option1->isChecked();
    c.stereo = Option2->isChecked();
    c.extension = Combo9->currentText();
    c.jobs = m_jobs;
    return c;
}

void Form1::UpdateCustomPanel()
{
    // A queue that runs keeps the options it started with, and so does the panel.
    const bool custom = !QueueRunning() && Combo1->currentText() == OptionCatalogues::CustomFormat;
    for (QWidget *control : m_customControls)
        control->setEnabled(custom);
}

void Form1::Timer2_Timer()
{
    UpdateCustomPanel();
}

void Form1::FreezeRunChoices(bool frozen)
{
    // What a queue was started with is what it converts with, to its end: the format,
    // the custom options and the destination stay as they were.
    Combo1->setEnabled(!frozen);
    folder->SetEnabled(!frozen);
    UpdateCustomPanel();
}

void Form1::ReturnToIdle()
{
    FreezeRunChoices(false);
    Command1->SetEnabled(true);
    Command2->SetEnabled(true);
    Command3->SetEnabled(true);
    Command3->setVisible(false);
    ClearProgress();
    m_insight->setPaused(false);
    m_estimateText->setVisible(true);
}

void Form1::ShowStatus(const QString &text)
{
    Label9->SetStatus(text);
}

void Form1::ClearProgress()
{
    m_progressBar->setVisible(false);
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(0);
    m_progressText->clear();
    setWindowTitle(WindowCaption);
}

bool Form1::ConfirmReplace(const WindowChoices &choices)
{
    // The destination is named as the request will name it; a format that
    // names none is warned about when the request is made.
    JobOptions request;
    if (!AssembleRequest(choices.format, choices, request))
        return true;
    const QString destination = request.text(JobField::DestFile);
    if (!NeedsReplaceQuestion(request.text(JobField::SourceFile), destination))
        return true;
    return m_dialogs->Ask(this, ReplaceTitle, ReplacePrompt(destination));
}

void Form1::Command2_Click()
{
    const QList<PickedFile> picked =
        m_dialogs->OpenFiles(this, QStringLiteral("Seleccione el archivo"), SourceFileFilters());
    QStringList paths;
    for (const PickedFile &file : picked) {
        if (!file.title.isEmpty())
            paths << file.fullPath;
    }
    if (paths.isEmpty())
        return;
    SetSources(paths);
    m_fileTitle = picked.constFirst().title;
    ShowStatus(QStringLiteral("Loaded ") + (paths.size() > 1 ? SourceBoxText(paths) : m_fileTitle));
}

void Form1::SetSources(const QStringList &sources, const QStringList &folders)
{
    m_sources = sources;
    m_sourceFolders = folders;
    m_fileTitle = sources.isEmpty() ? QString() : QFileInfo(sources.first()).fileName();
    Text1->setText(SourceBoxText(sources));
    Text1->setToolTip(SourceBoxToolTip(sources));
    // Read out whenever the box takes the focus: a few names, not a thousand.
    Text1->setAccessibleDescription(sources.size() > 1 ? SourceListSummary(sources) : sources.value(0));
    // A long text would show its end; its start names the file.
    Text1->setCursorPosition(0);
    m_insight->setSources(sources);
}

void Form1::ShowSourceInsight()
{
    const QString summary = m_insight->summary();
    m_sourceSummary->setText(
        m_sourceSummary->fontMetrics().elidedText(summary, Qt::ElideRight, m_sourceSummary->width()));
    m_sourceSummary->setToolTip(summary);
    m_sourceSummary->setAccessibleName(summary);
    // The path stays the first line, which alone decides that the tip is plain text.
    const QStringList lines = m_insight->toolTipLines();
    Text1->setToolTip(SourceBoxToolTip(m_sources) + (lines.isEmpty() ? QString() : u'\n' + lines.join(u'\n')));
}

bool Form1::RefusedBeforeStart(const WindowChoices &choices)
{
    const velmora::RequestProblem problem = m_insight->check(choices);
    if (!problem.isProblem())
        return false;
    m_lastWasQueue = false;
    m_unconverted.clear();
    m_refusedBeforeStart = true;
    m_converterMessage = problem.detail;
    ShowStatus(StartRefusalSentence(*m_insight->firstDescription(), choices.format, problem));
    return true;
}

bool Form1::AcceptsSources() const
{
    // The sources change only while the source picker could change them.
    return Command2->isEnabled();
}

void Form1::OpenSources(const QStringList &paths)
{
    if (!AcceptsSources())
        return;
    QStringList sources;
    QStringList folders;
    for (const QueueSource &source : ExpandQueueSources(paths)) {
        sources << source.path;
        folders << source.folder;
    }
    if (sources.isEmpty()) {
        ShowStatus(tr("No hay archivos para convertir"));
        return;
    }
    SetSources(sources, folders);
    ShowStatus(QStringLiteral("Loaded ") + (sources.size() > 1 ? SourceBoxText(sources) : m_fileTitle));
}

void Form1::dragEnterEvent(QDragEnterEvent *event)
{
    if (AcceptsSources() && !draggedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dragMoveEvent(QDragMoveEvent *event)
{
    if (AcceptsSources() && !draggedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Form1::dropEvent(QDropEvent *event)
{
    const QStringList paths = draggedPaths(event->mimeData());
    if (!AcceptsSources() || paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OpenSources(paths);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (draggedPaths(drop->mimeData()).isEmpty())
            break;
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else
            dragMoveEvent(static_cast<QDragMoveEvent *>(event));
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::folder_Click()
{
    const QString path = m_dialogs->BrowseForFolder(this, QStringLiteral("Seleccione carpeta:"), QDir::homePath());
    if (path.isEmpty())
        return;
    Text2->setText(FolderText(path));
}

void Form1::Command1_Click()
{
    if (m_sources.isEmpty()) {
        Command2_Click();
        return;
    }
    if (Text2->text().isEmpty()) {
        folder_Click();
        return;
    }
    if (!AVC1)
        return;

    WindowChoices choices(CurrentChoices());
    choices.sourceFile = m_sources.constFirst();
    choices.destFolder = Text2->text();
    choices.fileTitle = m_fileTitle;
    // A file from a folder goes into that folder's tree, which the queue makes.
    if (m_sources.size() > 1 || !m_sourceFolders.value(0).isEmpty()) {
        StartQueue(choices);
        return;
    }
    if (RefusedBeforeStart(choices) || !ConfirmReplace(choices))
        return;

    LockForConversion();
    m_lastWasQueue = false;
    m_unconverted.clear();
    m_runSource = choices.sourceFile;
    m_runFormat = choices.format;
    m_converterMessage.clear();

    if (ConvertWithPreset(choices.format, choices, *AVC1) == RequestOutcome::NotSupported) {
        m_dialogs->Warn(this, NotSupportedTitle, NotSupportedPrompt(choices.format));
        ReturnToIdle();
    }
}

void Form1::LockForConversion()
{
    // "Cancelar" is there and takes the focus before "Convertir" goes:
    // disabling the focused button would pass the focus along the Tab
    // chain, as far as the source box, which would then show its whole path
    // selected and be read out, before "Cancelar" took it. The control a
    // keyboard user wants now is "Cancelar".
    Command3->setVisible(true);
    Command3->SetEnabled(true);
    const QWidget *focused = focusWidget();
    if (focused == Command1 || focused == Command2 || !focused)
        Command3->setFocus(Qt::OtherFocusReason);
    Command1->SetEnabled(false);
    Command2->SetEnabled(false);
    m_cancelAsked = false;
    m_refusedBeforeStart = false;
    ClearProgress();
    m_insight->setPaused(true);
    m_estimateText->setVisible(false);
}

void Form1::StartQueue(const WindowChoices &choices, std::optional<bool> overwrite)
{
    JobOptions probe;
    if (!AssembleRequest(choices.format, choices, probe)) {
        m_dialogs->Warn(this, NotSupportedTitle, NotSupportedPrompt(choices.format));
        return;
    }
    QueueRequest request;
    request.choices = choices;
    request.destinationFolder = choices.destFolder;
    request.maxJobs = m_jobs;
    request.sources.reserve(m_sources.size());
    for (qsizetype i = 0; i < m_sources.size(); ++i)
        request.sources.append(QueueSource::fromPath(m_sources.at(i), m_sourceFolders.value(i)));
    // A file the window has described is judged from that as its turn comes; the
    // converter's own plan judges the others.
    request.check = [insight = QPointer<SourceInsight>(m_insight), choices](const QString &path) {
        const velmora::MediaDescription *source = insight ? insight->descriptionOf(path) : nullptr;
        return source ? StartRefusalCause(*source, choices.format, velmora::CheckRequest(choices, *source)) : QString();
    };
    // One question for the whole run: "Sí" replaces every existing
    // destination, "No" keeps them and converts the others.
    if (overwrite) {
        request.overwrite = *overwrite;
    } else {
        const QStringList existing = existingDestinations(choices, request.sources);
        request.overwrite = !existing.isEmpty() && m_dialogs->Ask(this, ReplaceManyTitle, ReplaceManyPrompt(existing));
    }

    // The last queue stays for its list until another takes its place.
    if (m_queue) {
        m_queue->disconnect(this);
        m_queue->deleteLater();
    }
    m_queue = m_applicationFolder.isEmpty() ? new ConversionQueue(ConverterFolder(QCoreApplication::applicationDirPath()), this)
                                            : new ConversionQueue(m_applicationFolder, this);
    m_queue->setObjectName(QStringLiteral("Queue"));
    connect(m_queue, &ConversionQueue::progressChanged, this, &Form1::Queue_Progress);
    connect(m_queue, &ConversionQueue::finished, this, &Form1::Queue_Finished);
    connect(m_queue, &ConversionQueue::resumed, this, &Form1::Queue_Resumed);
    LockForConversion();
    m_lastWasQueue = true;
    m_unconverted.clear();
    m_runFormat = choices.format;
    m_runFolder = choices.destFolder;
    if (!m_queue->start(request)) {
        delete m_queue;
        m_queue = nullptr;
        ReturnToIdle();
        return;
    }
    // Kept while the queue runs, so that a run a crash cuts short can be
    // taken up at the next start; it goes with the queue.
    new velmora::QueueStateRecorder(m_queue, request, velmora::QueueStatePath(), m_queue);
    FreezeRunChoices(true);
    // A long queue must not stop because the machine went to sleep.
    m_sleepLock.acquire(tr("Convirtiendo %n archivos", nullptr, int(request.sources.size())));
    if (m_queueWindow || request.sources.size() > 1)
        ShowQueueWindow();
}

void Form1::ShowQueueWindow()
{
    if (!m_queueWindow) {
        m_queueWindow = new QueueWindow(this);
        m_queueWindow->setObjectName(QStringLiteral("QueueWindow"));
        connect(m_queueWindow, &QueueWindow::jobsChosen, this, [this](int jobs) { m_jobs = jobs; });
    }
    m_queueWindow->setJobs(m_jobs);
    m_queueWindow->setQueue(m_queue);
    m_queueWindow->show();
    m_queueWindow->raise();
}

void Form1::Queue_Resumed()
{
    // Files retried from the list run with what the queue started with.
    LockForConversion();
    m_lastWasQueue = true;
    FreezeRunChoices(true);
    m_sleepLock.acquire(tr("Convirtiendo %n archivos", nullptr, int(m_queue->files().size())));
}

void Form1::OfferToResume()
{
    const std::optional<velmora::SavedQueue> saved = velmora::ReadQueueState();
    if (!saved || !AcceptsSources())
        return;
    const QueueRequest rest = saved->unfinished();
    const qsizetype count = rest.sources.size();
    const bool resume =
        count > 0
        && m_dialogs->Ask(this, tr("Conversión interrumpida"),
                          count == 1 ? tr("¿Continuar la conversión interrumpida? 1 archivo sin convertir")
                                     : tr("¿Continuar la conversión interrumpida? %1 archivos sin convertir").arg(count));
    // Offered once: declined, it is forgotten; taken up, the new run keeps
    // a state of its own.
    QFile::remove(velmora::QueueStatePath());
    if (!resume)
        return;

    Choices shown = CurrentChoices();
    static_cast<velmora::FormatChoices &>(shown) = rest.choices;
    ApplyChoices(shown);
    Text2->setText(rest.destinationFolder);
    QStringList sources;
    QStringList folders;
    for (const QueueSource &source : rest.sources) {
        sources << source.path;
        folders << source.folder;
    }
    SetSources(sources, folders);
    // The run goes on with its own choices, even one the lists no longer offer.
    WindowChoices choices = rest.choices;
    choices.sourceFile = m_sources.constFirst();
    choices.destFolder = rest.destinationFolder;
    choices.fileTitle = m_fileTitle;
    StartQueue(choices, rest.overwrite);
}

void Form1::Command3_Click()
{
    if (QueueRunning()) {
        m_queue->cancel();
    } else if (AVC1) {
        // Only a conversion that still runs can end as cancelled.
        m_cancelAsked = AVC1->isRunning();
        AVC1->CancelConvert();
    }
    // The format list is the one control of the panel still usable while
    // a single conversion ends; the focus goes there rather than along the
    // chain. A queue keeps its format to the end, and the focus goes to
    // the destination it writes into.
    if (focusWidget() == Command3)
        (Combo1->isEnabled() ? static_cast<QWidget *>(Combo1) : Text2)->setFocus(Qt::OtherFocusReason);
    Command3->SetEnabled(false);
}

void Form1::about_Click()
{
    Form2 box(this);
    box.exec();
}

void Form1::exit_Click()
{
    // Ends at once: nothing is saved and the job is left as it is. A queue's files
    // not yet started are not dropped without a word.
    switch (AskAboutRunningQueue()) {
    case QueueOnClose::NoQueue:
    case QueueOnClose::Stop:
        emit EndProgram();
        return;
    case QueueOnClose::KeepRunning:
        GoToBackground();
        return;
    case QueueOnClose::StayOpen:
        return;
    }
}

void Form1::details_Click()
{
    if (m_lastWasQueue) {
        const QString run = tr("Formato: %1\nCarpeta de destino: %2").arg(m_runFormat, QDir::toNativeSeparators(m_runFolder));
        m_dialogs->ShowDetails(this, {Label9->text() + QLatin1Char('\n') + run, {}, m_unconverted, listedSources(m_sources),
                                      m_insight->detailLines()});
        return;
    }
    QString message = Label9->text();
    if (!m_converterMessage.isEmpty())
        message += QLatin1Char('\n') + tr("Mensaje del convertidor: %1").arg(m_converterMessage);
    m_dialogs->ShowDetails(this, {message, AVC1 && !m_refusedBeforeStart ? AVC1->OutputTail() : QStringList(), {},
                                  listedSources(m_sources), m_insight->detailLines()});
}

void Form1::AVC1_Converting()
{
    Label9->SetWorking(SpinnerText(SpinIndex), SpinnerText(SpinIndex).chopped(1));
    SpinIndex = NextSpinIndex(SpinIndex);
}

void Form1::AVC1_Progress(const ConversionProgress &progress)
{
    const ProgressView view = ViewOfProgress(progress);
    if (view.percent < 0) {
        // Without a duration there is no honest fraction: the bar only shows
        // that work goes on.
        m_progressBar->setRange(0, 0);
    } else {
        m_progressBar->setRange(0, 100);
        m_progressBar->setValue(view.percent);
    }
    m_progressBar->setVisible(true);
    m_progressText->setText(view.status);
    m_progressBar->setAccessibleDescription(view.status);
    setWindowTitle(view.title);
}

void Form1::Queue_Progress(const QueueProgress &progress)
{
    QString status = QueueProgressText(progress);
    const QString spoken = status;
    const QString title = status + QStringLiteral(" - ") + WindowCaption;
    if (progress.remainingMs >= 0)
        status += tr(" · quedan %1").arg(velmora::clockText(progress.remainingMs, velmora::ClockRounding::Up));
    m_progressBar->setRange(0, 100);
    m_progressBar->setValue(int(std::floor(std::clamp(progress.fraction, 0.0, 1.0) * 100.0)));
    m_progressBar->setVisible(true);
    m_progressBar->setAccessibleDescription(status);
    // The time left changes every second; the count is what a listener
    // wants to hear.
    Label9->SetWorking(status, spoken);
    setWindowTitle(title);
}

void Form1::Queue_Finished(const QueueTally &tally)
{
    m_unconverted.clear();
    // Every file not converted is named with what became of it, so that what is
    // left to do can be told.
    for (const QueueFile &file : m_queue->files()) {
        if (file.state != FileState::Converted)
            m_unconverted << UnconvertedLine(file, m_runFormat);
    }
    // The queue stays, for its list: failed and cancelled files can be retried.
    ShowStatus(QueueSummaryText(tally));
    ReturnToIdle();
    m_sleepLock.release();
    // Nobody watches a window in the background, or one behind others.
    if (m_inBackground || !isActiveWindow())
        m_notifier.notify(tr("Conversión terminada"), QueueSummaryText(tally));
    if (m_inBackground)
        emit EndProgram();
}

void Form1::AVC1_Complete()
{
    ShowStatus(m_cancelAsked ? tr("Cancelado") : QStringLiteral("Listo"));
    m_cancelAsked = false;
    Timer1->stop();
    ReturnToIdle();
    SpinIndex = 0;
}

void Form1::AVC1_ErrorEvent(QString &ErrorMessage)
{
    // The file and the cause come first, in the window's language; the converter's
    // own words stay for the details box.
    const QString sentence = FailureSentence(m_runSource.isEmpty() ? m_sources.value(0) : m_runSource,
                                             m_runFormat.isEmpty() ? Combo1->currentText() : m_runFormat, ErrorMessage);
    m_converterMessage = sentence == ErrorMessage ? QString() : ErrorMessage;
    ShowStatus(sentence);
    m_cancelAsked = false;
    Timer1->stop();
    ReturnToIdle();
    SpinIndex = 0;
}
