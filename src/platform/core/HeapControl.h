// Lets the headless backend make the host heap fail.
#pragma once

// Allocations after the next `after` fail; -1 means none ever fails.
void HostSetAllocationFailure(int after);
