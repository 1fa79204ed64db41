#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTimer;

namespace velmora {
class ConversionQueue;
class QueueTableModel;
enum class MoveDirection;
} // namespace velmora

/// The queue's own window, "Cola de conversión": a row per file (name, folder, where it
/// stands, why, output's name) and buttons for the chosen rows: "Quitar" takes waiting
/// files out (as does Supr in the list), "Subir" and "Bajar" change the order in which
/// they will run, "Reintentar" runs failed and cancelled ones again, and "Abrir carpeta
/// de destino" shows the outputs' folder in the file manager. "Conversiones a la vez"
/// sets how many files convert side by side from now on. Each button is enabled only
/// when it would do something for the rows chosen.
class QueueWindow : public QWidget
{
    Q_OBJECT

public:
    /// A tool window of `parent`'s, shown above it; empty until a queue is set.
    explicit QueueWindow(QWidget *parent = nullptr);
    ~QueueWindow() override;

    /// The queue shown and edited; null shows an empty list. Not owned: a queue deleted
    /// meanwhile leaves the list empty.
    void setQueue(velmora::ConversionQueue *queue);
    velmora::ConversionQueue *queue() const;

    /// Shows `jobs` in "Conversiones a la vez", 0 being "Automático"; jobsChosen() is not
    /// emitted and the queue is left as it is.
    void setJobs(int jobs);
    /// The number "Conversiones a la vez" shows, 0 for "Automático".
    int jobs() const;

signals:
    /// The user chose how many conversions run side by side, 0 for "Automático"; the
    /// queue shown already runs that many from its next file on.
    void jobsChosen(int jobs);

private:
    void scheduleButtonUpdate();
    void updateButtons();
    /// The chosen rows, in ascending order, each once.
    QList<int> chosenRows() const;
    void removeChosen();
    void moveChosen(velmora::MoveDirection direction);
    void retryChosen();
    void openDestination();
    void onJobsActivated(int item);

    velmora::QueueTableModel *m_model = nullptr;
    QTableView *m_table = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_openFolder = nullptr;
    QComboBox *m_jobs = nullptr;
    QLabel *m_status = nullptr;
    // The buttons follow the selection and the files' states; both may change many
    // times in one pass of the event loop, the buttons once.
    QTimer *m_buttonUpdate = nullptr;
};
