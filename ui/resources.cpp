#include "resources.h"

#include <QtGlobal>

void InitVelmoraResources()
{
    Q_INIT_RESOURCE(velmora);
}
