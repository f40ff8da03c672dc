// fabrello: the configurator's window program.
#include "ui/Program.h"

int main(int argc, char** argv)
{
    return fabrello::ui::Run_Program(argc, argv);
}
