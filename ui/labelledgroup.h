#pragma once

#include <QWidget>

class QLabel;

/// Holds controls that one label names together, as "Canales" names the
/// channel pair. Drawn as nothing: the controls sit where they would sit on
/// the panel. Assistive technology sees a group named by the label and
/// labelled by it, so a screen reader says "Canales" on entering the pair.
class LabelledGroup : public QWidget
{
    Q_OBJECT
public:
    explicit LabelledGroup(QWidget *parent = nullptr);

    /// The label that names the group; it becomes the label's buddy.
    void SetLabel(QLabel *label);
    QLabel *Label() const { return m_label; }

private:
    QLabel *m_label = nullptr;
};
