// Platform sits below Core: this include must not compile in a target that links only Platform.
#include "VeltripCore/Foundation/Date.h"
