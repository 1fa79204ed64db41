/*
 * Gives a plain container widget an accessible interface that takes its name and label relation
 * from a chosen QLabel. The first group constructed installs a factory, which Qt asks whenever it
 * needs an interface; the interface reads the label from the widget at each query, so a later
 * label change is picked up.
 */
#include "labelledgroup.h"

#include <QAccessibleWidget>
#include <QLabel>

#include <algorithm>

namespace {

class LabelledGroupAccessible : public QAccessibleWidget
{
public:
    explicit LabelledGroupAccessible(LabelledGroup *group)
        : QAccessibleWidget(group, QAccessible::Grouping)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // An accessible name set on the widget itself wins over the label's text.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            if (const QLabel *label = Group()->Label())
                return label->text();
        }
        return QAccessibleWidget::text(t);
    }

    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        // Qt finds a label only among the siblings of what it labels; this
        // one also counts when it lies elsewhere, and is never counted twice.
        if ((match & QAccessible::Label) && Group()->Label()) {
            // Looked up before the search because known relations are compared by interface
            // pointer.
            QAccessibleInterface *label = QAccessible::queryAccessibleInterface(Group()->Label());
            const bool known = std::any_of(found.cbegin(), found.cend(), [label](const auto &relation) {
                return relation.first == label && relation.second == QAccessible::Label;
            });
            if (label && !known)
                found.append({label, QAccessible::Label});
        }
        return found;
    }

private:
    LabelledGroup *Group() const { return static_cast<LabelledGroup *>(widget()); }
};

QAccessibleInterface *LabelledGroupFactory(const QString &className, QObject *object)
{
    // A null result for other classes lets Qt go on to its other factories.
    if (className == QLatin1String(LabelledGroup::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new LabelledGroupAccessible(static_cast<LabelledGroup *>(object));
    return nullptr;
}

} // namespace

LabelledGroup::LabelledGroup(QWidget *parent)
    : QWidget(parent)
{
    // The static initialiser runs once, however many groups are made.
    static const bool installed = [] {
        QAccessible::installFactory(LabelledGroupFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void LabelledGroup::SetLabel(QLabel *label)
{
    m_label = label;
    if (label)
        label->setBuddy(this);
}
