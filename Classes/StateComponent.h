#pragma once

#include <string>

#include "BoardChanges.h"
#include "GameCodes.h"
#include "MyComponent.h"

namespace Lumo {

// Kind 256: state code, layer and kind key of the entity. What the board rules read is tracked (a write
// that changes it is a change of the board).
class StateComponent : public MyComponent {
public:
    Tracked<int> state{this, kStateIdle};
    Tracked<int> layer{this, kLayerPiece};
    int reserved = 0;
    TrackedText key{this};
    Tracked<bool> flag{this, false};
    int resourceType = 0;
    Tracked<int> transferId{this, 0};
};

}  // namespace Lumo
