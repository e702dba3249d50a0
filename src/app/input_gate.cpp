#include "app/input_gate.h"

#include "link/cancel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace wb {

InputGate::InputGate(QWidget* guarded, std::vector<QWidget*> allowed) : guarded_(guarded)
{
    for (QWidget* w : allowed)
        allowed_.emplace_back(w);
    QCoreApplication::instance()->installEventFilter(this);
}

InputGate::~InputGate()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool InputGate::Allowed(QWidget* widget) const
{
    for (const auto& a : allowed_)
        if (a && (widget == a || a->isAncestorOf(widget)))
            return true;
    return false;
}

bool InputGate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
        return !Allowed(qobject_cast<QWidget*>(watched)); // no menu action by its shortcut
    case QEvent::Close:
        if (watched == guarded_) {
            // Closing the window asks the operation to stop; the window closes once it has.
            closeHeldBack_ = true;
            RequestCancel();
            event->ignore();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu: {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !guarded_ || widget->window() != guarded_)
            return false;
        return !Allowed(widget);
    }
    default:
        return false;
    }
}

} // namespace wb
