// The eight cities, one faith a page: building levels and training, the city
// level and the five follower counts, all written back by one confirmed save.
#pragma once

namespace savedit {

void EditCities();

}  // namespace savedit
