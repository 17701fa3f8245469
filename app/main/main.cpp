// The program's entry point.
#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::fputs("Pelkora: the main window is not built yet.\n", stderr);
    return 1;
}
