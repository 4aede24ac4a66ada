#pragma once

#include <string>

#include "GameCodes.h"
#include "MyComponent.h"

namespace Lumo {

// Kind 256: state code, layer and kind key of the entity.
class StateComponent : public MyComponent {
public:
    int state = kStateIdle;
    int layer = kLayerPiece;
    int reserved = 0;
    std::string key;
    bool flag = false;
    int resourceType = 0;
    int transferId = 0;
};

}  // namespace Lumo
