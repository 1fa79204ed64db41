#include "formbutton.h"

#include "propertybag.h"

namespace {

// What the four buttons share: type 3 in the system's colours, light grey
// as the pictures' mask colour, the arrow pointer, no pictures.
const QString SharedForm = QStringLiteral(R"(BTYPE=i:3
ENAB=b:1
COLTYPE=i:1
FOCUSR=b:1
BCOL=i:13160660
BCOLO=i:13160660
FCOL=i:0
FCOLO=i:0
MCOL=i:12632256
MPTR=i:1
MICON=p:
PICN=p:
PICH=p:
UMCOL=b:1
SOFT=b:0
PICPOS=i:0
NGREY=b:0
FX=i:0
HAND=b:0
CHECK=b:0
VALUE=b:0
)");

const QString DotsForm = QStringLiteral(R"(TX=s:...
FONT=f:Arial%20Black%2C8.25%2C-1%2C5%2C700%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C1
)");

QString WordsForm(const char *caption)
{
    return QStringLiteral("TX=s:") + QLatin1String(caption)
        + QStringLiteral("\nFONT=f:Arial%2C8.25%2C-1%2C5%2C700%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C0%2C1\n");
}

} // namespace

void FormButton::click()
{
    if (isEnabled())
        Model().AccessKeyArrived();
}

QString StoredButtonForm(const QString &name)
{
    if (name == QLatin1String("Command2") || name == QLatin1String("folder"))
        return DotsForm + SharedForm;
    if (name == QLatin1String("Command1"))
        return WordsForm("Convertir") + SharedForm;
    if (name == QLatin1String("Command3"))
        return WordsForm("Cancelar") + SharedForm;
    return QString();
}

FormButton *CreateFormButton(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *button = new FormButton(name, parent);
    // A value that cannot be read leaves its key at its default, and the
    // reading names the first such key; only lines without a key are told here.
    QString error;
    const velmora::PropertyBag bag = velmora::PropertyBag::FromText(StoredButtonForm(name), &error);
    if (!error.isEmpty())
        qWarning("The stored form of %s: %s", qPrintable(name), qPrintable(error));
    button->ReadProperties(bag);
    button->setGeometry(geometry);
    return button;
}
