#pragma once

#include <QFrame>
#include <QLine>
#include <QList>

/// One of the window's white panels. It has no border of its own: its frame
/// is a set of thin black lines, which may leave a side open or run past the
/// panel's edge (they are cut there).
class Panel : public QFrame
{
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);

    /// Adds a frame line, end points in pixels relative to the panel.
    void addLine(const QLine &line);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QLine> m_lines;
};
