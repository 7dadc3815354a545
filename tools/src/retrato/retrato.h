#pragma once
// The pictures of retrato: each function builds what it shows offscreen, with no clip files
// so that nothing waits, and saves one PNG into the folder; false when it could not.

#include <QString>

// The table mid-round: a four-player deal, a chain turning the first corner of both paths and a
// focused tile in the human's hand. Saves mesa.png (630 x 430).
bool retratamesa(const QString& pasta);
