/*
 * Pops devices from the end until none remain; each pop destroys one.
 */
#include "enocean/EnOceanModel.h"

namespace fabrello::enocean {

void Cancel_Devices_List(TDevList& DevList)
{
    while (!DevList.empty())
        DevList.pop_back();
}

} // namespace fabrello::enocean
