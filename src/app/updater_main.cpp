// Ethernet_Update: the updater that the configurator's update step starts.
#include "ui/UpdaterProgram.h"

int main(int argc, char** argv)
{
    return fabrello::ui::Run_Updater(argc, argv);
}
