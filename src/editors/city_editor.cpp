#include "editors/city_editor.h"

namespace savedit {

void EditCities() {}

}  // namespace savedit
