#pragma once

#include <QFrame>
#include <QLine>
#include <QList>
#include <QRect>

/// The area a frame line covers: one logical pixel wide, from one end point
/// to the other, both included, whichever way the line was given. Filled
/// rather than stroked, the line stays inside the pixels it names at any
/// device pixel ratio; a pen centred on the panel's edge would fall half
/// outside it and, at 125 %, vanish.
QRect FrameLineArea(const QLine &line);

/// One of the window's white panels. It has no border of its own: its frame
/// is a set of thin black lines, which may leave a side open or run past the
/// panel's edge (they are cut there).
class Panel : public QFrame
{
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);

    /// Adds a frame line, end points in pixels relative to the panel. Lines
    /// run along a row or a column of pixels.
    void addLine(const QLine &line);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QRect> m_lineAreas;
};
