#include "VelocityComponent.h"
