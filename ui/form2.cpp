/*
 * Builds a fixed-size modal box and paints a picture behind its controls. The constructor does all
 * the preparation: it fetches the pixmap for the current device pixel ratio, then places three
 * white labels, a read-only text box and a default button at positions given in twips. Painting
 * afterwards only copies the stored pixmap. The child widgets belong to the dialog and are deleted
 * with it.
 */
#include "form2.h"

#include "fonts.h"
#include "resources.h"
#include "twips.h"

#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QLabel *whiteLabel(QWidget *parent, const QString &name, const QString &text, const QFont &font, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(font);
    label->setGeometry(geometry);
    // palette() hands out a copy, so the changed colour takes effect only once it is set back.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    return label;
}

} // namespace

QString Form2::NameLine()
{
    return QStringLiteral("Hecho por el equipo de Velmora");
}

QString Form2::LinkLine()
{
    return QStringLiteral("velmora.example.org");
}

Form2::Form2(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    InitVelmoraResources();
    InstallFontSubstitutes();
    // The twice finer picture on a screen scaled beyond 100 %, drawn at the box's size.
    m_picture = QPixmap::fromImage(VelmoraPicture(QStringLiteral("about.png"), devicePixelRatioF()));
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Sobre"));
    setModal(true);
    setFixedSize(TwipsToPixels(5820), TwipsToPixels(1860));

    whiteLabel(this, QStringLiteral("Label1"), QStringLiteral("Convertidor Velmora 1.0"), VelmoraFont(QStringLiteral("MS Sans Serif"), 18, true),
               TwipsRect(240, 120, 5415, 495));
    whiteLabel(this, QStringLiteral("Label3"), QStringLiteral("Convertidor de Audio y Video "), VelmoraFont(QStringLiteral("MS Sans Serif"), 9.75, false),
               TwipsRect(240, 600, 3495, 255));
    whiteLabel(this, QStringLiteral("Label2"), NameLine(), VelmoraFont(QStringLiteral("MS Sans Serif"), 9.75, false), TwipsRect(240, 840, 3135, 255));

    auto *link = new QPlainTextEdit(LinkLine() + QLatin1Char('\n'), this);
    link->setObjectName(QStringLiteral("Text1"));
    link->setGeometry(TwipsRect(240, 1170, 2175, 525));
    // Selectable and copyable, never editable.
    link->setReadOnly(true);
    // A plain multi-line box: the one line and its break need no scroll bars.
    link->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    link->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // setReadOnly() resets the interaction flags, so these must come after it; they add selection
    // by keyboard to selection by mouse.
    link->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette pal = link->palette();
    pal.setColor(QPalette::Base, Qt::white);
    link->setPalette(pal);

    auto *ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("Command1"));
    ok->setGeometry(TwipsRect(4740, 1320, 975, 375));
    // Return presses the default button. accept() closes the box with the result Accepted, while
    // Escape or the title bar's close button gives Rejected.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// A parent paints before its children, so the picture ends up beneath the labels.
void Form2::paintEvent(QPaintEvent *)
{
    // Drawn at its own size from the top left corner; the box cuts it.
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}
