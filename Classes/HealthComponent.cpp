#include "HealthComponent.h"
