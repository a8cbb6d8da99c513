#include "shell/Motrix3Start.h"

int main(int argc, char** argv) {
    return RunMotrix3(argc, argv);
}
