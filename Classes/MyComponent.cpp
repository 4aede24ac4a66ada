#include "MyComponent.h"
