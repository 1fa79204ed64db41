#pragma once

#include <QDialog>
#include <QPixmap>

class QLabel;
class QPlainTextEdit;
class QPushButton;

/// The About box: the program's name and version, a description, a name
/// line and a selectable link line over a picture; "Ok" closes it.
class Form2 : public QDialog
{
    Q_OBJECT
public:
    explicit Form2(QWidget *parent = nullptr);

    /// The fixed texts of the name line and the link line.
    static QString NameLine();
    static QString LinkLine();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
};
