#pragma once
// The window's modal questions and boxes in one place, so tests answer them instead of a user.
#include <QString>

#include <functional>

class QWidget;

namespace wb {

struct Dialogs {
    // A file name to save to, or an empty string when the user cancels. `filter` lists the
    // entries separated by ";;"; the entry the user left selected goes to *selectedFilter when
    // that is given. The dialog opens in `folder` (empty: the platform's choice).
    std::function<QString(QWidget* parent, const QString& filter, QString* selectedFilter, const QString& folder)>
        saveFileName;
    // A file name to open, or an empty string when the user cancels.
    std::function<QString(QWidget* parent, const QString& filter, const QString& folder)> openFileName;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> errorBox;
    std::function<void(QWidget* parent, const QString& title, const QString& text)> informationBox;
    // true for Yes.
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> question;
    // true for OK (of OK and Cancel).
    std::function<bool(QWidget* parent, const QString& title, const QString& text)> confirm;
};

// The dialogs in use: the platform's own unless a test installed others.
Dialogs& CurrentDialogs();
void SetDialogs(Dialogs dialogs);
void ResetDialogs();

} // namespace wb
