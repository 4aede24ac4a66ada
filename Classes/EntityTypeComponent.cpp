#include "EntityTypeComponent.h"
