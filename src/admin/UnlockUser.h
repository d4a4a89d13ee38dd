// Unlock: clears the user ID a failed workstation left in its record.
#pragma once

// Offers the serial numbers in use in a pick list and frees the one chosen,
// unless another workstation has changed its record since the list was read.
void UnlockUser();
