#include "PositionComponent.h"
