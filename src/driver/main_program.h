// The whole run: listing, choosing, checking, the main menu and its editors.
#pragma once

namespace savedit {

void MainProgram();

}  // namespace savedit
