#pragma once

#include <QLabel>

class QFontMetrics;

/// What a one-line status of `width` pixels shows of `text`: all of it when
/// it fits, else its start and its end with an ellipsis in the middle, where
/// file paths and converter messages carry least. Line breaks read as spaces.
QString ElidedStatus(const QString &text, const QFontMetrics &metrics, int width);

/// The window's status line: a label of one line that keeps its whole text
/// (text(), tooltip, accessible description) and shows what fits of it,
/// elided in the middle. A click asks for the whole text.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    /// Shows `text`: the label's text, its tooltip and its accessible
    /// description all become the whole text.
    void SetStatus(const QString &text);

    /// The part of the text the line shows now.
    QString ShownText() const;

signals:
    /// Pressed and released on the line with the left button.
    void Click();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_pressed = false;
};
