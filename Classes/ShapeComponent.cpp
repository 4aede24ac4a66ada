#include "ShapeComponent.h"
