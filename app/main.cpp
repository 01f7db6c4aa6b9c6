/*
 * Hands the command line to RunApp and returns its status unchanged.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    return plinkstone::RunApp(argc, argv);
}
