#include "audio/sound.h"

#include "engine/core/gameobject.h"

// Named so content files and the console can refer to the record by type.
LS_RECORD(Sound);
