// Wirebench: reads and writes 1-Wire chips through a gateway adapter on a serial port.
#include "app/main_window.h"
#include "app/progress_window.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName("Wirebench");
    try {
        wb::TForm1 form;
        form.show();
        return app.exec();
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Wirebench", e.what());
        return 1;
    }
}
