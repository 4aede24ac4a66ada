#include "System.h"
