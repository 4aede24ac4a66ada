#include "StateComponent.h"
