#include "editors/map_reveal.h"

namespace savedit {

void MapReveal() {}

}  // namespace savedit
