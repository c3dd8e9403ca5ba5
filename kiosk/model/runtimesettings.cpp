/*
 * Hands every caller the same settings object, created on first use.
 */
#include "model/runtimesettings.h"

RuntimeSettings &runtimeSettings()
{
    static RuntimeSettings state;
    return state;
}
