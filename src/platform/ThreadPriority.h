#pragma once

// Long background work (a backup that compresses on every core) runs below the user-interface
// thread's priority, so that the window keeps its beat on a machine whose cores are all busy.
void lowerCurrentThreadPriority();
