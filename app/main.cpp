// Starts Hoofmark: one window, closed to end the program.
#include <QApplication>

#include "Form1.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    hoofmark::Form1 window;
    window.show();
    return app.exec();
}
