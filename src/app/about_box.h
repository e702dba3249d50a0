#pragma once
// TAboutBox: the program's name and version, and three links to the project's own documents.
#include <QDialog>

class QFrame;
class QLabel;
class QVBoxLayout;

namespace wb {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Where each link leads: the gateway protocol page, the README, the help page.
    static QString Label5Target();
    static QString Label7Target();
    static QString Label11Target();

private:
    void AddText(const QString& text);
    QLabel* AddLink(const char* objectName, const QString& text, const QString& target);

    QFrame* panel_;
    QVBoxLayout* panelLayout_;
};

} // namespace wb
