#include "app/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace wb {

namespace {

Dialogs PlatformDialogs()
{
    Dialogs d;
    // The dialogs never change the current directory: options.ini and the pictures live there.
    d.saveFileName = [](QWidget* parent, const QString& filter, QString* selectedFilter, const QString& folder) {
        return QFileDialog::getSaveFileName(parent, QString(), folder, filter, selectedFilter,
                                            QFileDialog::DontConfirmOverwrite);
    };
    d.openFileName = [](QWidget* parent, const QString& filter, const QString& folder) {
        return QFileDialog::getOpenFileName(parent, QString(), folder, filter);
    };
    d.errorBox = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::critical(parent, title, text);
    };
    d.informationBox = [](QWidget* parent, const QString& title, const QString& text) {
        QMessageBox::information(parent, title, text);
    };
    d.question = [](QWidget* parent, const QString& title, const QString& text) {
        // A question that guards something irreversible: No is the default answer.
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    d.confirm = [](QWidget* parent, const QString& title, const QString& text) {
        return QMessageBox::question(parent, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
    };
    return d;
}

Dialogs current = PlatformDialogs();

} // namespace

Dialogs& CurrentDialogs()
{
    return current;
}

void SetDialogs(Dialogs dialogs)
{
    current = std::move(dialogs);
}

void ResetDialogs()
{
    current = PlatformDialogs();
}

} // namespace wb
