#include "core/host/dev/devhost.h"

int main(int argc, char** argv) { return quarn::host::dev::run(argc, argv, quarn::command_table()); }
