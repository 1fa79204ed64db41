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
/// Assistive technology sees a status bar whose name is what a listener
/// needs to hear: each outcome is announced as a name change, while the
/// turning indicator and running counts change the name only when their
/// words do.
class StatusLine : public QLabel
{
    Q_OBJECT
public:
    explicit StatusLine(QWidget *parent = nullptr);

    /// Shows `text` and announces it: the label's text, its tooltip, its
    /// accessible name and description all become the whole text, and a
    /// screen reader is told even when the text is the one shown before.
    void SetStatus(const QString &text);

    /// Shows `text` while work goes on; a screen reader hears `spoken`, and
    /// only when it differs from what it heard last (the indicator's turning
    /// character is not worth a word).
    void SetWorking(const QString &text, const QString &spoken);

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
